/*
 * Tests SpellChecker against the system en_US Hunspell dictionary, together with PersonalWordList,
 * which keeps added words in a file, and SpellingLanguages, which finds dictionaries and picks one
 * for a locale. The fixture's checker() builds a checker, selects en_US and waits for the
 * dictionary to load; each test gets a fresh temporary folder for the word list. Tests that need
 * the system dictionaries are skipped when none are installed.
 */
#include "SpellChecker.h"

#include <gtest/gtest.h>

#include "PersonalWordList.h"
#include "SpellingLanguages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The system's American English dictionary, which scripts/setup installs.
QList<SpellingLanguage> systemEnglish()
{
    // Only en_US is kept, so results do not depend on which other dictionaries are present.
    QList<SpellingLanguage> found;
    for (const SpellingLanguage &language :
        SpellingLanguages::inFolders({QStringLiteral("/usr/share/hunspell")})) {
        if (language.code == u"en_US")
            found.append(language);
    }
    return found;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // ASSERT needs a void function; a failed open aborts the current test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SpellCheckerTest : public testing::Test {
protected:
    void SetUp() override
    {
        languages = systemEnglish();
        if (languages.isEmpty())
            GTEST_SKIP() << "no en_US Hunspell dictionary; run scripts/setup";
        // The list sits in a subfolder that does not exist yet, so writing the list has to create
        // the folder.
        wordsPath = folder.filePath(QStringLiteral("Wendle/personal-words.txt"));
    }

    std::unique_ptr<SpellChecker> checker()
    {
        auto made = std::make_unique<SpellChecker>(languages, wordsPath);
        made->setLanguage(QStringLiteral("en_US"));
        // Blocks until the dictionary is read, so the first check already uses it.
        made->waitForDictionary();
        return made;
    }

    QTemporaryDir folder;
    QList<SpellingLanguage> languages;
    QString wordsPath;
};

TEST_F(SpellCheckerTest, TellsMisspeltWordsAndSuggestsAtMostSix)
{
    const auto spelling = checker();
    ASSERT_TRUE(spelling->active());
    EXPECT_TRUE(spelling->isMisspelt(QStringLiteral("Ths")));
    EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("This")));
    // A typographic apostrophe is the dictionary's plain one.
    EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("don\u2019t")));
    const QStringList suggestions = spelling->suggestions(QStringLiteral("wrold"));
    EXPECT_LE(suggestions.size(), 6);
    EXPECT_TRUE(suggestions.contains(QStringLiteral("world"))) << suggestions.join(u',').toStdString();
    // The answer is cached: asking again does not add a word.
    const qsizetype cached = spelling->cachedWords();
    EXPECT_TRUE(spelling->isMisspelt(QStringLiteral("Ths")));
    EXPECT_EQ(spelling->cachedWords(), cached);
}

TEST_F(SpellCheckerTest, PersonalWordsSurviveARestartAndIgnoredOnesDoNot)
{
    {
        const auto spelling = checker();
        QSignalSpy changed(spelling.get(), &SpellChecker::changed);
        ASSERT_TRUE(spelling->isMisspelt(QStringLiteral("Wendle")));
        ASSERT_TRUE(spelling->isMisspelt(QStringLiteral("Rapworth")));
        EXPECT_TRUE(spelling->addToDictionary(QStringLiteral("Wendle")));
        spelling->ignore(QStringLiteral("Rapworth"));
        // One change signal each for the add and the ignore.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("Wendle")));
        EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("Rapworth")));
    }
    // The checker is gone by now, and the file holds only the added word, since ignored words are
    // kept in memory only.
    EXPECT_EQ(readFile(wordsPath), QByteArray("Wendle\n"));
    const auto restarted = checker();
    EXPECT_FALSE(restarted->isMisspelt(QStringLiteral("Wendle")));
    EXPECT_TRUE(restarted->isMisspelt(QStringLiteral("Rapworth")));
}

TEST_F(SpellCheckerTest, LowerCaseWordsAreRightCapitalisedButNotTheOtherWay)
{
    const auto spelling = checker();
    spelling->addToDictionary(QStringLiteral("wendling"));
    spelling->addToDictionary(QStringLiteral("Quillby"));
    // A lower-case entry accepts its capitalised form, but a capitalised entry does not accept the
    // lower-case one.
    EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("Wendling")));
    EXPECT_TRUE(spelling->isMisspelt(QStringLiteral("quillby")));
}

TEST_F(SpellCheckerTest, ADamagedWordListLosesOnlyItsBadLines)
{
    QDir().mkpath(QFileInfo(wordsPath).path());
    // Valid words are mixed with a Windows line ending, an empty line, invalid bytes, a line with
    // a space, an indented line, a 300-character line, a duplicate and a control character.
    writeFile(wordsPath,
        QByteArray("Wendle\r\n\n\xff\xfe\x80"
                   "broken\ntwo words\n\tindented\n")
            + QByteArray(300, 'a') + QByteArray("\nRapworth\nWendle\n\x01\n"));
    const PersonalWordList list(wordsPath);
    // Only the two well-formed distinct words survive, in file order, with the duplicate
    // collapsed.
    EXPECT_EQ(list.words(), (QStringList {QStringLiteral("Wendle"), QStringLiteral("Rapworth")}));
    EXPECT_EQ(list.droppedLines(), 5);

    const auto spelling = checker();
    EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("Rapworth")));
    // Adding writes the list again, whole and clean.
    EXPECT_TRUE(spelling->addToDictionary(QStringLiteral("Quillby")));
    // The rewrite leaves out the bad lines and the duplicate and appends the new word.
    EXPECT_EQ(readFile(wordsPath), QByteArray("Wendle\nRapworth\nQuillby\n"));
}

TEST_F(SpellCheckerTest, AWordListThatCannotBeWrittenStillKnowsTheWord)
{
    // A file where the list's folder should be: the folder cannot be made.
    writeFile(folder.filePath(QStringLiteral("Wendle")), "not a folder");
    const auto spelling = checker();
    QString error;
    // Writing fails with a message, yet the word still counts as known for this session.
    EXPECT_FALSE(spelling->addToDictionary(QStringLiteral("Wendle"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(spelling->isMisspelt(QStringLiteral("Wendle")));
}

TEST_F(SpellCheckerTest, ALanguageChosenAfterWaitingIsReadInFull)
{
    QList<SpellingLanguage> both = SpellingLanguages::inFolders({QStringLiteral("/usr/share/hunspell")});
    if (both.size() < 2)
        GTEST_SKIP() << "needs two Hunspell dictionaries; run scripts/setup";
    SpellChecker spelling(both, wordsPath);
    spelling.setLanguage(both[0].code);
    spelling.waitForDictionary();
    ASSERT_TRUE(spelling.active());
    // The first reader's own report arrives while the second reads.
    spelling.setLanguage(both[1].code);
    // Lets the first language's queued load report be delivered while the second load runs; the
    // checks below show it does not replace the second language.
    QCoreApplication::processEvents();
    spelling.waitForDictionary();
    EXPECT_EQ(spelling.language(), both[1].code);
    EXPECT_TRUE(spelling.active());
    // A flagged misspelling shows the second dictionary is loaded and in use.
    EXPECT_TRUE(spelling.isMisspelt(QStringLiteral("Ths")));
}

TEST(SpellCheckerWithoutDictionaryTest, ChecksNothing)
{
    QTemporaryDir folder;
    EXPECT_TRUE(SpellingLanguages::inFolders({folder.path()}).isEmpty());
    SpellChecker spelling({}, folder.filePath(QStringLiteral("words.txt")));
    spelling.setLanguage(QStringLiteral("en_US"));
    spelling.waitForDictionary();
    // The language stays empty rather than taking the requested code.
    EXPECT_TRUE(spelling.language().isEmpty());
    EXPECT_FALSE(spelling.active());
    EXPECT_FALSE(spelling.isMisspelt(QStringLiteral("Ths")));
    EXPECT_TRUE(spelling.suggestions(QStringLiteral("Ths")).isEmpty());
}

TEST(SpellCheckerWithoutDictionaryTest, ABrokenDictionaryLeavesCheckingOff)
{
    QTemporaryDir folder;
    // Damaged affix and word files for one language, plus a hyph_ file with no word list beside
    // it.
    writeFile(folder.filePath(QStringLiteral("xx_XX.aff")), "SET UTF-8\nFLAG long\nSFX\n");
    writeFile(folder.filePath(QStringLiteral("xx_XX.dic")), "not a count\n\xff\xff");
    writeFile(folder.filePath(QStringLiteral("hyph_xx.aff")), "no word list beside it");
    const QList<SpellingLanguage> found = SpellingLanguages::inFolders({folder.path()});
    // The hyph_ file is not listed, so only xx_XX is found.
    ASSERT_EQ(found.size(), 1);
    SpellChecker spelling(found, folder.filePath(QStringLiteral("words.txt")));
    spelling.setLanguage(QStringLiteral("xx_XX"));
    spelling.waitForDictionary();
    // Loading fails, so the checker stays inactive and flags nothing.
    EXPECT_FALSE(spelling.active());
    EXPECT_FALSE(spelling.isMisspelt(QStringLiteral("Ths")));
}

TEST(SpellingLanguagesTest, PrefersTheLocaleThenItsLanguage)
{
    // Builds entries whose path is the code plus ".aff".
    const auto languages = [](QStringList codes) {
        QList<SpellingLanguage> list;
        for (const QString &code : codes)
            list.append({code, code + QStringLiteral(".aff")});
        return list;
    };
    struct Case {
        QStringList codes;
        const char *locale;
        const char *expected;
    };
    // An exact locale match wins; otherwise a dictionary of the same language, here en_US over
    // en_AU and en_GB and de_DE over de_AT; with no language match, en_GB, the first listed, is
    // chosen; an empty list gives an empty code.
    const Case cases[] = {
        {{"en_GB", "en_US"}, "en_GB", "en_GB"},
        {{"en_AU", "en_GB", "en_US"}, "en_NZ", "en_US"},
        {{"de_AT", "de_DE", "en_US"}, "de_CH", "de_DE"},
        {{"en_GB", "en_US"}, "fr_FR", "en_GB"},
        {{}, "en_US", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SpellingLanguages::preferred(languages(c.codes), QLocale(QString::fromUtf8(c.locale))),
            QString::fromUtf8(c.expected))
            << c.locale;
    }
}

} // namespace
