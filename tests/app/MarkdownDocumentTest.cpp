/*
 * Tests MarkdownDocument: reading a file, saving in the file's own encoding and line endings,
 * autosave after a pause, drafts for text no file holds, watching the file for other programs'
 * changes and renames, and renaming. Other tests cover how DocumentCommands validates and performs
 * document commands. Each Fixture gives a test its own temporary folder with a draft store, a
 * scripted FakeDocumentHost and short autosave delays. Saves and reactions to the file happen from
 * the event loop, which is why many checks poll with waitUntil. setPreviewAvailable is shared by
 * every document, so the tests that set it to true set it back to false at their end.
 */
#include "document/MarkdownDocument.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeDocumentHost.h"
#include "commands/Command.h"
#include "document/DocumentError.h"
#include "document/DraftStore.h"
#include "settings/WendlePreferences.h"
#include "support/NotificationBus.h"
#include "window/DocumentCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Writes two leading mark bytes, then each UTF-16 unit of the QString with the high byte first. A
// character outside the BMP is already two surrogate units in a QString, so it becomes four bytes.
QByteArray utf16be(const QString &text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// toUcs4 yields whole code points, each written as four bytes with the low byte first after a
// four-byte mark. A letter therefore costs four bytes, which the file-size test depends on.
QByteArray utf32le(const QString &text)
{
    QByteArray bytes("\xFF\xFE\x00\x00", 4);
    for (const uint c : text.toUcs4()) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((c >> shift) & 0xFF));
    }
    return bytes;
}

// A document over a folder of its own, with a draft store and fast autosave.
struct Fixture {
    // Members are built in declaration order: the draft store needs dir, the document needs the
    // store and the commands need the document. Reordering them would pass an unbuilt member.
    QTemporaryDir dir;
    DraftStore drafts {dir.filePath(QStringLiteral("Autosave"))};
    FakeDocumentHost host;
    MarkdownDocument document {&drafts};
    // The fixture's commands have no preferences; the validation test builds its own commands that
    // have some.
    DocumentCommands commands {&document, nullptr};

    Fixture()
    {
        document.setHost(&host);
        // Short delays let waitUntil see an autosave quickly. The first is the pause after typing,
        // and the second bounds how long steady typing can put off a save.
        document.setAutosaveDelays(30, 200);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Writes the bytes and reads them in. readFromFile throws DocumentError on text it cannot
    // read, which fails the calling test.
    QString open(const char *name, const QByteArray &bytes)
    {
        writeBytes(path(name), bytes);
        document.readFromFile(path(name));
        return path(name);
    }
    // Drafts are stored under the page id; an empty result means the store holds no draft for this
    // page.
    std::optional<Draft> draft() const { return drafts.load(document.page().id()); }
};

// Writes as another program would: a new file renamed over the old one.
void replaceFromOutside(const QString &path, const QByteArray &bytes)
{
    // A new file renamed over the old one means the path now names a different file than the one
    // the document opened.
    const QString temporary = path + QStringLiteral(".other~");
    writeBytes(temporary, bytes);
    ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
}

} // namespace

TEST(MarkdownDocument, aFileReadAndSavedUneditedComesBackByteForByte)
{
    Fixture f;
    // The text ends in a lone CR and uses CR LF elsewhere. An unedited save must write back the
    // same bytes, mark included.
    const QByteArray original = utf16be(QStringLiteral("# Title\r\nLine ✓\r"));
    const QString path = f.open("notes.md", original);
    EXPECT_EQ(f.document.text(), QStringLiteral("# Title\r\nLine ✓\r"));
    EXPECT_EQ(f.document.page().text(), f.document.text());
    EXPECT_FALSE(f.document.isEdited());
    EXPECT_TRUE(f.document.save());
    EXPECT_EQ(readBytes(path), original);
}

TEST(MarkdownDocument, editsAreSavedInPlaceInTheFilesEncodingOnceTypingPauses)
{
    Fixture f;
    const QString path = f.open("notes.md", utf16be(QStringLiteral("Hello")));
    ::chmod(QFile::encodeName(path).constData(), 0640);

    // Passing the text the document already has is no edit and leaves nothing to write.
    f.document.textEdited(QStringLiteral("Hello"));
    EXPECT_FALSE(f.document.hasUnwrittenChanges()); // the same text is no edit
    f.document.textEdited(QStringLiteral("Hello, world"));
    EXPECT_TRUE(f.document.hasUnwrittenChanges());
    EXPECT_EQ(f.document.page().text(), QStringLiteral("Hello, world"));
    // Right after the edit, the file still holds the old text until the autosave pause passes.
    EXPECT_EQ(readBytes(path), utf16be(QStringLiteral("Hello")));

    ASSERT_TRUE(waitUntil([&] { return readBytes(path) == utf16be(QStringLiteral("Hello, world")); }));
    EXPECT_FALSE(f.document.hasUnwrittenChanges());
    EXPECT_TRUE(f.document.isEdited()); // still differs from the opened state: revert can go back
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The 0640 mode set before the save survives it, so the save kept the file's permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_FALSE(f.draft()); // a file that took the text needs no draft
    EXPECT_TRUE(f.host.errors.isEmpty());
}

TEST(MarkdownDocument, steadyTypingIsSavedWithoutWaitingForAPause)
{
    Fixture f;
    // Edits come every 40 ms, so a 150 pause never passes. A save during the 1200 ms loop can only
    // be forced by the 400 bound.
    f.document.setAutosaveDelays(150, 400);
    const QString path = f.open("notes.md", "a");
    QString text = QStringLiteral("a");
    QDeadlineTimer typing(1200);
    bool savedWhileTyping = false;
    while (!typing.hasExpired()) {
        text += QLatin1Char('b');
        f.document.textEdited(text);
        pumpEvents(40); // faster than the pause
        // The file started as one byte, so more than three bytes can only come from a save during
        // the loop.
        savedWhileTyping = savedWhileTyping || readBytes(path).size() > 3;
    }
    EXPECT_TRUE(savedWhileTyping);
}

TEST(MarkdownDocument, untitledTextLivesInADraftUntilItIsEmptiedOrDiscarded)
{
    Fixture f;
    EXPECT_FALSE(f.document.hasFile());
    f.document.textEdited(QStringLiteral("First thoughts"));
    // An untitled document keeps its text in a draft named "Untitled" and counts as needing a
    // save.
    ASSERT_TRUE(waitUntil([&] { return f.draft().has_value(); }));
    EXPECT_EQ(f.draft()->text, QStringLiteral("First thoughts"));
    EXPECT_EQ(f.draft()->displayName, QStringLiteral("Untitled"));
    EXPECT_TRUE(f.document.needsSaving());

    // Emptying the text removes the draft, and nothing is left to save.
    f.document.textEdited(QString());
    ASSERT_TRUE(waitUntil([&] { return !f.draft(); }));
    EXPECT_FALSE(f.document.needsSaving());

    f.document.textEdited(QStringLiteral("Again"));
    // autosave writes the draft at once and returns true. discardDraft deletes it, leaving no file
    // in the store's folder.
    EXPECT_TRUE(f.document.autosave());
    ASSERT_TRUE(f.draft());
    f.document.discardDraft();
    EXPECT_FALSE(f.draft());
    EXPECT_TRUE(QDir(f.drafts.directory()).entryList(QDir::Files).isEmpty());
}

TEST(MarkdownDocument, aFailedSaveIsReportedOnceKeptInTheDraftAndRetried)
{
    Fixture f;
    // A UTF-32 file takes four bytes a letter, its UTF-8 draft one: a file-size limit between the
    // two makes the file write fail like a full disk while the draft still fits.
    const QString original = QStringLiteral("start\n");
    // The file is 4 mark bytes plus 6 letters × 4 = 28 bytes. Adding 600 letters makes it 4 + 606
    // × 4 = 2428 bytes, past the 1500-byte limit, while about 606 bytes of UTF-8 draft stay under
    // it.
    const QString path = f.open("notes.md", utf32le(original));
    const QString edited = original + QString(600, QLatin1Char('x'));
    QList<DocumentError> failures;
    QObject::connect(&f.document, &MarkdownDocument::saveFailed,
        [&](const DocumentError &error) { failures.append(error); });

    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limits are kept so they can be restored before the retry; only the soft limit is
    // lowered.
    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 1500;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    f.document.textEdited(edited);
    // Both saves fail on the file, but the test counts a single saveFailed. The first autosave
    // still returns true because the draft holds the text.
    const bool firstSave = f.document.autosave();
    f.document.textEdited(edited + QStringLiteral("!"));
    f.document.autosave();
    ::setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_TRUE(firstSave); // safe in the draft
    EXPECT_EQ(failures.count(), 1);
    ASSERT_EQ(failures.count(), 1);
    const DocumentError &error = failures.first();
    EXPECT_EQ(error.kind(), DocumentError::Kind::writeFailed);
    EXPECT_EQ(error.message(), QStringLiteral("The document “notes.md” could not be saved."));
    EXPECT_FALSE(error.reason().isEmpty());
    EXPECT_TRUE(f.document.saveIsFailing());
    EXPECT_TRUE(f.document.hasUnwrittenChanges());
    // The failed write left the old file whole. The draft holds the latest text and remembers the
    // file path it belongs to.
    EXPECT_EQ(readBytes(path), utf32le(original)); // the old version is intact
    ASSERT_TRUE(f.draft());
    EXPECT_EQ(f.draft()->text, edited + QStringLiteral("!"));
    EXPECT_EQ(f.draft()->filePath, path);
    EXPECT_EQ(f.document.text(), edited + QStringLiteral("!"));

    // The next save goes through and the draft goes.
    EXPECT_TRUE(f.document.autosave());
    EXPECT_EQ(readBytes(path), utf32le(edited + QStringLiteral("!")));
    EXPECT_FALSE(f.document.saveIsFailing());
    EXPECT_FALSE(f.draft());
}

TEST(MarkdownDocument, anExplicitSaveThatFailsPresentsTheReason)
{
    Fixture f;
    const QString path = f.open("notes.md", "text");
    QDir(f.dir.path()).rename(QStringLiteral("notes.md"), QStringLiteral("moved.md"));
    // A folder now sits where the file was, so writing to the path fails.
    QDir().mkdir(path); // the name is now a folder: nothing can be written there
    f.document.textEdited(QStringLiteral("text and more"));
    // An explicit save that fails shows the error through the host's presentError, and the text is
    // kept in the draft.
    EXPECT_FALSE(f.document.save());
    ASSERT_EQ(f.host.errors.size(), 1);
    EXPECT_EQ(f.host.errors.first().kind(), DocumentError::Kind::writeFailed);
    ASSERT_TRUE(f.draft());
    EXPECT_EQ(f.draft()->text, QStringLiteral("text and more"));
}

TEST(MarkdownDocument, takesInChangesFromOtherProgramsWhenNothingIsUnsaved)
{
    Fixture f;
    // The file starts with a UTF-8 mark. Text read from it is compared without the mark, and the
    // mark is still in what the document writes back.
    const QString path = f.open("notes.md", "\xEF\xBB\xBFmine");
    QSignalSpy replaced(&f.document, &MarkdownDocument::textReplaced);

    replaceFromOutside(path, "\xEF\xBB\xBFtheirs");
    // With nothing unsaved, the outside change is read in silently: one textReplaced, no question,
    // and the new text becomes the revert point.
    ASSERT_TRUE(waitUntil([&] { return f.document.text() == QStringLiteral("theirs"); }));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(f.host.reloadQuestions, 0);
    EXPECT_FALSE(f.document.isEdited()); // the new text is the state to revert to

    // And it keeps watching the file that replaced the first one.
    writeBytes(path, "\xEF\xBB\xBFtheirs again");
    ASSERT_TRUE(waitUntil([&] { return f.document.text() == QStringLiteral("theirs again"); }));

    // Our own saves are not mistaken for someone else's.
    f.document.textEdited(QStringLiteral("ours"));
    ASSERT_TRUE(f.document.autosave());
    // After our own save, the watch must not read the file in again or ask about it.
    pumpEvents(400);
    EXPECT_EQ(f.document.text(), QStringLiteral("ours"));
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBFours");
    EXPECT_EQ(f.host.reloadQuestions, 0);
}

TEST(MarkdownDocument, asksWhenTheFileChangesUnderUnsavedEdits)
{
    for (const bool reload : {true, false}) {
        Fixture f;
        // Long delays keep the edit unwritten when the outside change arrives.
        f.document.setAutosaveDelays(60000, 60000);
        f.host.reloadAnswer = reload;
        const QString path = f.open("notes.md", "base");
        f.document.textEdited(QStringLiteral("base plus my edit"));
        replaceFromOutside(path, "their version");
        ASSERT_TRUE(waitUntil([&] { return f.host.reloadQuestions > 0; })) << reload;
        // Exactly one question is asked. Yes takes their version; no writes ours over theirs.
        // Either way nothing is left unwritten.
        EXPECT_EQ(f.host.reloadQuestions, 1);
        if (reload) {
            EXPECT_EQ(f.document.text(), QStringLiteral("their version"));
            EXPECT_EQ(readBytes(path), "their version");
        } else {
            EXPECT_EQ(f.document.text(), QStringLiteral("base plus my edit"));
            EXPECT_EQ(readBytes(path), "base plus my edit");
        }
        EXPECT_FALSE(f.document.hasUnwrittenChanges());
    }
}

TEST(MarkdownDocument, asksWhenTheFileChangesWhileAnEditorHoldsADraft)
{
    // No edit has reached the text yet: the draft lives in a table cell being typed into.
    Fixture f;
    f.host.reloadAnswer = false;
    const QString path = f.open("notes.md", "base");
    // A draft in an editor counts as unsaved even though the document's text is unchanged, so the
    // outside change leads to a question.
    f.document.setEditorDraft(true);
    replaceFromOutside(path, "their version");
    ASSERT_TRUE(waitUntil([&] { return f.host.reloadQuestions > 0; }));
    EXPECT_EQ(f.document.text(), QStringLiteral("base"));

    // Once the draft is gone, the next outside change is read in without asking, so the count
    // stays 1.
    f.document.setEditorDraft(false);
    replaceFromOutside(path, "their second version");
    ASSERT_TRUE(waitUntil([&] { return f.document.text() == QStringLiteral("their second version"); }));
    EXPECT_EQ(f.host.reloadQuestions, 1) << "without a draft it reloads as before";
}

TEST(MarkdownDocument, aFileDeletedUnderneathIsNotRecreatedBehindTheUsersBack)
{
    Fixture f;
    const QString path = f.open("notes.md", "keep me");
    f.document.textEdited(QStringLiteral("keep me safe"));
    ASSERT_TRUE(waitUntil([&] { return readBytes(path) == "keep me safe"; }));
    QFile::remove(path);
    ASSERT_TRUE(waitUntil([&] { return f.document.fileIsMissing(); }));

    f.document.textEdited(QStringLiteral("keep me safe, still"));
    // Autosave succeeds into the draft but does not create the deleted file again; the document
    // still needs saving.
    EXPECT_TRUE(f.document.autosave());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(f.document.needsSaving());
    ASSERT_TRUE(f.draft());
    EXPECT_EQ(f.draft()->text, QStringLiteral("keep me safe, still"));

    // Saving on purpose brings the file back.
    EXPECT_TRUE(f.document.save());
    EXPECT_EQ(readBytes(path), "keep me safe, still");
    EXPECT_FALSE(f.document.fileIsMissing());
    EXPECT_FALSE(f.draft());
}

TEST(MarkdownDocument, savingAnUntitledDocumentAsksWhereAndMakesThatItsFile)
{
    Fixture f;
    f.document.textEdited(QStringLiteral("Zoë’s first page\n"));
    ASSERT_TRUE(f.document.autosave());
    ASSERT_TRUE(f.draft());

    // Cancelling the save panel makes save return false and keeps the document untitled with its
    // draft.
    f.host.savePath.reset(); // cancelled: still untitled, the draft stays
    EXPECT_FALSE(f.document.save());
    EXPECT_FALSE(f.document.hasFile());
    EXPECT_TRUE(f.draft());

    f.host.savePath = f.path("first.md");
    EXPECT_TRUE(f.document.save());
    EXPECT_EQ(f.document.filePath(), f.path("first.md"));
    EXPECT_EQ(f.document.headerName(), QStringLiteral("first"));
    // A new file is written as UTF-8 with no mark. Its header name is the file name without ".md".
    EXPECT_EQ(readBytes(f.path("first.md")), QStringLiteral("Zoë’s first page\n").toUtf8()); // UTF-8, no mark
    EXPECT_FALSE(f.draft());
    EXPECT_FALSE(f.document.isEdited());

    // Save As moves the document on to the new file; the old one stays as it was.
    f.document.textEdited(QStringLiteral("second page\n"));
    f.host.savePath = f.path("second.md");
    // Save As moves the document to second.md; later autosaves go there and first.md keeps what it
    // had.
    f.commands.performCommand(Command::saveDocumentAs, {});
    EXPECT_EQ(f.document.filePath(), f.path("second.md"));
    EXPECT_EQ(readBytes(f.path("second.md")), "second page\n");
    f.document.textEdited(QStringLiteral("second page, edited\n"));
    ASSERT_TRUE(f.document.autosave());
    EXPECT_EQ(readBytes(f.path("second.md")), "second page, edited\n");
    EXPECT_EQ(readBytes(f.path("first.md")), QStringLiteral("Zoë’s first page\n").toUtf8());
}

TEST(MarkdownDocument, revertGoesBackToTheLastOpenedOrSavedText)
{
    Fixture f;
    const QString path = f.open("notes.md", "opened");
    f.document.textEdited(QStringLiteral("opened, then typed"));
    ASSERT_TRUE(f.document.autosave());
    // Reverting after an autosave goes back to the text as opened and writes that text to the
    // file.
    f.commands.performCommand(Command::revertDocumentToSaved, {});
    EXPECT_EQ(f.document.text(), QStringLiteral("opened"));
    EXPECT_EQ(readBytes(path), "opened");
    EXPECT_FALSE(f.document.isEdited());

    f.document.textEdited(QStringLiteral("saved on purpose"));
    // An explicit save moves the revert point to what was saved.
    ASSERT_TRUE(f.document.save());
    f.document.textEdited(QStringLiteral("saved on purpose, and more"));
    f.host.revertConfirmed = false;
    // When the host refuses the revert, the text is kept.
    f.commands.performCommand(Command::revertDocumentToSaved, {});
    EXPECT_EQ(f.document.text(), QStringLiteral("saved on purpose, and more"));
    f.host.revertConfirmed = true;
    f.commands.performCommand(Command::revertDocumentToSaved, {});
    EXPECT_EQ(f.document.text(), QStringLiteral("saved on purpose"));
}

TEST(MarkdownDocument, renamingKeepsTheExtensionAndNeverReplacesAnotherFile)
{
    Fixture f;
    const QString path = f.open("notes.md", "mine");
    // The name is trimmed of spaces and the newline, and the ".md" extension is kept.
    f.document.renameFile(QStringLiteral("  Draft \n"));
    EXPECT_EQ(f.document.filePath(), f.path("Draft.md"));
    EXPECT_EQ(f.document.headerName(), QStringLiteral("Draft"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readBytes(f.path("Draft.md")), "mine");

    writeBytes(f.path("Taken.md"), "theirs");
    try {
        // Renaming onto an existing file throws fileExists and changes neither file nor the
        // document's path.
        f.document.renameFile(QStringLiteral("Taken"));
        FAIL() << "renamed over an existing file";
    } catch (const DocumentError &error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::fileExists);
    }
    EXPECT_EQ(f.document.filePath(), f.path("Draft.md"));
    EXPECT_EQ(readBytes(f.path("Draft.md")), "mine");
    EXPECT_EQ(readBytes(f.path("Taken.md")), "theirs");

    // Edits after the rename go to the renamed file.
    f.document.textEdited(QStringLiteral("mine, renamed"));
    ASSERT_TRUE(f.document.autosave());
    EXPECT_EQ(readBytes(f.path("Draft.md")), "mine, renamed");

    // A name containing a slash is refused with a DocumentError.
    EXPECT_THROW(f.document.renameFile(QStringLiteral("a/b")), DocumentError);
    // Renaming to the current name changes nothing.
    f.document.renameFile(QStringLiteral("Draft")); // the current name: nothing happens
    EXPECT_EQ(f.document.filePath(), f.path("Draft.md"));
}

TEST(MarkdownDocument, renamingAnUntitledDocumentOnlyChangesItsName)
{
    Fixture f;
    f.document.textEdited(QStringLiteral("text"));
    f.document.renameFile(QStringLiteral("Letter"));
    EXPECT_EQ(f.document.displayName(), QStringLiteral("Letter"));
    EXPECT_FALSE(f.document.hasFile());
    ASSERT_TRUE(f.draft());
    EXPECT_EQ(f.draft()->displayName, QStringLiteral("Letter"));
    // Renaming an untitled document renames its draft and creates no file. QDir::Files leaves out
    // the store's subfolder.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
}

TEST(MarkdownDocument, aRecoveredDraftBecomesUnsavedEditsOfItsFile)
{
    Fixture f;
    writeBytes(f.path("notes.md"), "\xEF\xBB\xBFon disk");
    Draft draft;
    draft.id = QUuid::createUuid();
    draft.displayName = QStringLiteral("notes.md");
    draft.filePath = f.path("notes.md");
    draft.text = QStringLiteral("on disk, and edits the crash kept");

    // The restored draft brings its own page id, and its text counts as unwritten changes to the
    // file on disk.
    f.document.restoreDraft(draft);
    EXPECT_EQ(f.document.page().id(), draft.id);
    EXPECT_EQ(f.document.text(), draft.text);
    EXPECT_TRUE(f.document.hasUnwrittenChanges());
    // Autosave writes the recovered text into the file, keeping the file's mark, and then removes
    // the draft.
    ASSERT_TRUE(waitUntil(
        [&] { return readBytes(f.path("notes.md")) == "\xEF\xBB\xBFon disk, and edits the crash kept"; }));
    EXPECT_FALSE(f.draft());

    // When its file is gone, the text comes back as an untitled document of that name.
    MarkdownDocument orphan(&f.drafts);
    draft.filePath = f.path("gone.md");
    draft.displayName = QStringLiteral("gone.md");
    // When the draft's file is gone, the text opens as an untitled document under the draft's
    // display name.
    orphan.restoreDraft(draft);
    EXPECT_FALSE(orphan.hasFile());
    EXPECT_EQ(orphan.displayName(), QStringLiteral("gone.md"));
    EXPECT_EQ(orphan.text(), draft.text);
}

TEST(MarkdownDocument, openingInvalidTextFailsAndLeavesTheDocumentAsItWas)
{
    Fixture f;
    f.open("good.md", "good");
    // These bytes are ill-formed UTF-8.
    writeBytes(f.path("bad.md"), "caf\xC3(");
    try {
        f.document.readFromFile(f.path("bad.md"));
        FAIL() << "read ill-formed UTF-8";
    } catch (const DocumentError &error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::invalidText);
        EXPECT_EQ(error.message(), QStringLiteral("The document “bad.md” could not be opened."));
    }
    // The failed read leaves the document on its previous file and text.
    EXPECT_EQ(f.document.filePath(), f.path("good.md"));
    EXPECT_EQ(f.document.text(), QStringLiteral("good"));
}

// ---- Commands

TEST(MarkdownDocument, validatesItsCommandsByViewModeSheetAndPreferences)
{
    Fixture f;
    QTemporaryDir settingsDir;
    // A settings file in the temporary folder gives the preferences their defaults and keeps the
    // test away from the user's settings.
    QSettings settings(settingsDir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
    WendlePreferences preferences(&settings, nullptr);
    // A separate document is used so that its commands can be built with preferences.
    MarkdownDocument document(&f.drafts);
    document.setHost(&f.host);
    DocumentCommands commands(&document, &preferences);
    // The state starts enabled; validateCommand only lowers it or fills it in. Each command must
    // also say it responds.
    const auto state = [&](const QString &command, const QVariant &argument = {}) {
        CommandState s;
        s.enabled = true;
        EXPECT_TRUE(commands.respondsToCommand(command)) << qPrintable(command);
        commands.validateCommand(command, argument, s);
        return s;
    };
    // The middle value is the check state, empty for commands that show none.
    const CommandState on {true, std::nullopt, {}};
    const CommandState off {false, std::nullopt, {}};

    MarkdownDocument::setPreviewAvailable(false);
    // Without preview, the preview toggle is disabled and unchecked. Mode 0 is enabled and
    // checked, and mode 2 is disabled.
    EXPECT_EQ(state(Command::togglePreview), (CommandState {false, false, {}}));
    EXPECT_EQ(state(Command::selectDocumentMode, 0), (CommandState {true, true, {}}));
    EXPECT_EQ(state(Command::selectDocumentMode, 2), (CommandState {false, false, {}}));
    MarkdownDocument::setPreviewAvailable(true);
    EXPECT_EQ(state(Command::togglePreview), (CommandState {true, false, {}}));
    EXPECT_EQ(state(Command::selectDocumentMode, 3).enabled, false);

    // Untitled: nothing to revert, no folder for local images.
    EXPECT_EQ(state(Command::revertDocumentToSaved), off);
    EXPECT_EQ(state(Command::allowLocalImages), off);
    EXPECT_EQ(state(Command::saveDocument), on);

    writeBytes(f.path("notes.md"), "text");
    document.readFromFile(f.path("notes.md"));
    EXPECT_EQ(state(Command::allowLocalImages), on);
    EXPECT_EQ(state(Command::revertDocumentToSaved), off);
    document.textEdited(QStringLiteral("text!"));
    EXPECT_EQ(state(Command::revertDocumentToSaved), on);

    f.host.sheet = true;
    // While a sheet is up, every command that touches the file is disabled, but focus mode is not.
    for (const QString &command : {Command::saveDocument, Command::saveDocumentAs, Command::duplicateDocument,
             Command::revertDocumentToSaved, Command::renameFromHeader, Command::allowLocalImages})
        EXPECT_FALSE(state(command).enabled) << qPrintable(command);
    EXPECT_TRUE(state(Command::toggleFocusMode).enabled);
    f.host.sheet = false;

    EXPECT_EQ(state(Command::toggleWordCount), (CommandState {true, true, {}}));
    EXPECT_EQ(state(Command::toggleMechanicalSounds), (CommandState {true, true, {}}));
    EXPECT_EQ(state(Command::selectWritingFont, QStringLiteral("courier")), (CommandState {true, true, {}}));
    EXPECT_EQ(
        state(Command::selectWritingFont, QStringLiteral("ibmPlexMono")), (CommandState {true, false, {}}));

    commands.performCommand(Command::toggleWordCount, {});
    commands.performCommand(Command::toggleMechanicalSounds, {});
    commands.performCommand(Command::selectWritingFont, QStringLiteral("ibmPlexMono"));
    // An unknown font name changes nothing, so the font chosen just before stays.
    commands.performCommand(Command::selectWritingFont, QStringLiteral("noSuchFont"));
    EXPECT_FALSE(preferences.showsWordCount());
    EXPECT_FALSE(preferences.writing().soundEnabled);
    EXPECT_EQ(preferences.writing().writingFont, WritingFont::ibmPlexMono);
    EXPECT_EQ(
        state(Command::selectWritingFont, QStringLiteral("ibmPlexMono")), (CommandState {true, true, {}}));

    // The raw-source check mark is hidden while only the preview shows.
    commands.performCommand(Command::toggleMarkdownSource, {});
    EXPECT_EQ(state(Command::toggleMarkdownSource), (CommandState {true, true, {}}));
    document.setViewMode(DocumentViewMode::preview);
    // In preview the raw-source command stays enabled but shows as unchecked.
    EXPECT_EQ(state(Command::toggleMarkdownSource), (CommandState {true, false, {}}));
    // Resets the availability of preview, which all documents share, for the tests that follow.
    MarkdownDocument::setPreviewAvailable(false);
}

TEST(MarkdownDocument, viewModeTogglesGoBackToEditing)
{
    Fixture f;
    MarkdownDocument::setPreviewAvailable(true);
    const struct {
        DocumentViewMode from;
        QString command;
        DocumentViewMode to;
    } cases[] = {
        {DocumentViewMode::edit, Command::togglePreview, DocumentViewMode::preview},
        {DocumentViewMode::preview, Command::togglePreview, DocumentViewMode::edit},
        {DocumentViewMode::split, Command::togglePreview, DocumentViewMode::preview},
        {DocumentViewMode::preview, Command::toggleSplitPreview, DocumentViewMode::split},
        {DocumentViewMode::split, Command::toggleSplitPreview, DocumentViewMode::edit},
        {DocumentViewMode::edit, Command::toggleSplitPreview, DocumentViewMode::split},
    };
    for (const auto &c : cases) {
        f.document.setViewMode(c.from);
        f.commands.performCommand(c.command, {});
        EXPECT_EQ(f.document.viewMode(), c.to) << qPrintable(c.command) << " from " << int(c.from);
    }
    // Raw source in preview goes back to editing to show it.
    f.document.setViewMode(DocumentViewMode::preview);
    // Asking for raw source while in preview switches to edit so the source can be seen.
    f.commands.performCommand(Command::toggleMarkdownSource, {});
    EXPECT_EQ(f.document.viewMode(), DocumentViewMode::edit);
    EXPECT_TRUE(f.document.showsRawMarkdown());

    // A table cell that refuses to commit keeps the mode.
    f.host.editingFinishes = false;
    f.commands.performCommand(Command::togglePreview, {});
    EXPECT_EQ(f.document.viewMode(), DocumentViewMode::edit);
    MarkdownDocument::setPreviewAvailable(false);
}

TEST(MarkdownDocument, focusAndJumpRequestsGoWhereThePanesAre)
{
    Fixture f;
    QSignalSpy posted(&NotificationBus::shared(), &NotificationBus::posted);
    const QUuid id = f.document.page().id();

    // In edit mode both requests are posted on the bus with this page's id.
    f.document.focusEditor();
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(0).toString(), QStringLiteral("Tollaby.FocusEditor"));
    EXPECT_EQ(posted.at(0).at(1).value<QUuid>(), id);

    posted.clear();
    // The jump is posted as pageID plus a [location, length] range, the form the editor test
    // listens for.
    f.document.jumpToHeading(12, 5, QStringLiteral("intro"));
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(0).toString(), QStringLiteral("Wendle.jumpToRange"));
    const QVariantMap info = posted.at(0).at(2).toMap();
    EXPECT_EQ(info.value(QStringLiteral("pageID")).value<QUuid>(), id);
    EXPECT_EQ(info.value(QStringLiteral("range")).toList(), (QVariantList {12, 5}));
    EXPECT_FALSE(f.document.pendingPreviewSlug());

    MarkdownDocument::setPreviewAvailable(true);
    f.document.setViewMode(DocumentViewMode::preview);
    posted.clear();
    f.document.focusEditor();
    // In preview nothing is posted. The slug is kept for the preview, and each jump raises the
    // token, so two jumps to the same heading give 2.
    f.document.jumpToHeading(12, 5, QStringLiteral("intro"));
    f.document.jumpToHeading(12, 5, QStringLiteral("intro"));
    EXPECT_EQ(posted.count(), 0);
    EXPECT_EQ(f.document.pendingPreviewSlug(), QStringLiteral("intro"));
    EXPECT_EQ(f.document.pendingPreviewJumpToken(), 2); // the same heading twice is two jumps
    MarkdownDocument::setPreviewAvailable(false);
}

TEST(MarkdownDocument, theHeaderNameAndRenamingAgreeOnWhatTheExtensionIs)
{
    // Only the last extension is stripped from the header name, and only when the dot is neither
    // the first nor the last character. A rename keeps an extension only where the header name
    // dropped one.
    const struct {
        const char *file;
        const char *header;
        const char *renamed;
    } cases[] = {
        {"notes.md", "notes", "Plan.md"},
        {".notes", ".notes", "Plan"}, // a leading dot starts a hidden name, not an extension
        {".md", ".md", "Plan"},
        {"archive.tar.md", "archive.tar", "Plan.md"},
        {"notes.", "notes.", "Plan"},
        {"README", "README", "Plan"},
    };
    for (const auto &c : cases) {
        Fixture f;
        const QString path = f.open(c.file, "text");
        EXPECT_EQ(f.document.headerName(), QString::fromUtf8(c.header)) << c.file;
        // Renaming to the name the header already shows changes nothing.
        f.document.renameFile(QString::fromUtf8(c.header)); // the name shown: nothing to do
        EXPECT_EQ(f.document.filePath(), path) << c.file;
        f.document.renameFile(QStringLiteral("Plan"));
        EXPECT_EQ(QFileInfo(f.document.filePath()).fileName(), QString::fromUtf8(c.renamed)) << c.file;
        EXPECT_EQ(f.document.headerName(), QStringLiteral("Plan")) << c.file;
    }
}

TEST(MarkdownDocument, followsItsFileWhenAnotherProgramRenamesIt)
{
    Fixture f;
    const QString path = f.open("draft.md", "start");
    QSignalSpy moves(&f.document, &MarkdownDocument::fileMoved);

    // Renamed while the writer types: the next save goes to the new name.
    ASSERT_EQ(
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(f.path("final.md")).constData()), 0);
    // The file was renamed before the edit, so the next autosave writes to the new name, updates
    // path and display name, and emits fileMoved once.
    f.document.textEdited(QStringLiteral("start, continued"));
    ASSERT_TRUE(f.document.autosave());
    EXPECT_EQ(readBytes(f.path("final.md")), "start, continued");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(f.document.filePath(), f.path("final.md"));
    EXPECT_EQ(f.document.displayName(), QStringLiteral("final.md"));
    EXPECT_FALSE(f.document.fileIsMissing());
    EXPECT_FALSE(f.document.hasUnwrittenChanges());
    EXPECT_FALSE(f.draft());
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toString(), f.path("final.md"));

    // Renamed while nothing is typed: the watch alone finds it.
    ASSERT_EQ(::rename(QFile::encodeName(f.path("final.md")).constData(),
                  QFile::encodeName(f.path("last.md")).constData()),
        0);
    // With nothing typed, the watch on the file finds the new name by itself.
    ASSERT_TRUE(waitUntil([&] { return f.document.filePath() == f.path("last.md"); }));
    EXPECT_FALSE(f.document.fileIsMissing());
    EXPECT_EQ(f.document.text(), QStringLiteral("start, continued"));

    // Another file put in its place is not taken for it: the document's file is gone.
    QFile::remove(f.path("last.md"));
    // A new file with the same text under another name is not taken for the document's file: the
    // document reports it missing and keeps its last path.
    writeBytes(f.path("other.md"), "start, continued");
    ASSERT_TRUE(waitUntil([&] { return f.document.fileIsMissing(); }));
    EXPECT_EQ(f.document.filePath(), f.path("last.md"));
}

TEST(MarkdownDocument, aPathWithNoFileYetOpensEmptyAndIsCreatedOnlyByTheFirstSave)
{
    Fixture f;
    const QString path = f.path("new-notes.md");
    // startFile on a path that does not exist opens empty, with nothing to save.
    f.document.startFile(path);
    EXPECT_EQ(f.document.filePath(), path);
    EXPECT_EQ(f.document.displayName(), QStringLiteral("new-notes.md"));
    EXPECT_TRUE(f.document.text().isEmpty());
    EXPECT_FALSE(f.document.needsSaving());
    EXPECT_TRUE(f.document.autosave());
    pumpEvents(300);
    // An autosave with nothing typed creates no file, and the file does not count as missing.
    EXPECT_FALSE(QFile::exists(path)); // nothing typed, nothing written
    EXPECT_FALSE(f.document.fileIsMissing());

    f.document.textEdited(QStringLiteral("first words"));
    EXPECT_TRUE(f.document.needsSaving());
    // The first edit makes the first autosave create the file, and no draft is needed.
    ASSERT_TRUE(f.document.autosave());
    EXPECT_EQ(readBytes(path), "first words");
    EXPECT_FALSE(f.document.hasUnwrittenChanges());
    EXPECT_FALSE(f.draft());
}
