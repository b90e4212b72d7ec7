/*
 * Tests of the Edit ▸ Spelling menu that WendleAppDelegate builds over the SpellChecker installed
 * as the shared one. The fixture creates settings in a temporary directory, preferences, a checker
 * over the given languages with its word list in the same directory, and the menus. titles() and
 * item() find entries by text with the mnemonic ampersands removed. With no languages the menu
 * holds a disabled toggle and a disabled notice. With two, it lists one checkable item per
 * language, and both choices are stored through WendlePreferences and read back by a second
 * instance over the same file.
 */
#include <gtest/gtest.h>

#include "FakeAppearance.h"
#include "SpellChecker.h"
#include "SpellingLanguages.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "settings/WendlePreferences.h"
#include "shell/WendleAppDelegate.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

/// The Edit ▸ Spelling menu over a process checker offering `languages`.
struct SpellingMenu {
    // Declared before settings and checker, which take paths inside it; the checker is still built
    // after the preferences because it is declared after them.
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat};
    FakeAppearance appearance;
    WendlePreferences preferences {&settings, &appearance};
    SpellChecker checker;
    CommandDispatcher dispatcher;
    // No document controller is given; only the menus and preferences are exercised.
    WendleAppDelegate delegate {&preferences, nullptr, dispatcher};

    explicit SpellingMenu(const QList<SpellingLanguage> &languages)
        : checker(languages, dir.filePath(QStringLiteral("words.txt")))
    {
        // The checker becomes the shared one before the menus are made, so the menu reflects its
        // languages. The destructor clears it again, since the checker dies with the fixture.
        SpellChecker::setShared(&checker);
        delegate.makeMainMenu();
        // Sets the enabled and checked states of the new actions before any test reads them.
        dispatcher.revalidate();
    }
    ~SpellingMenu() { SpellChecker::setShared(nullptr); }

    QMenu *menu() const
    {
        // Searches every top-level menu for a submenu titled Spelling. Ampersands are removed
        // first, so a title with a mnemonic such as "&Spelling" still matches. Gives null if none
        // is found.
        for (QMenu *top : delegate.menus()) {
            for (QAction *action : top->actions()) {
                if (action->menu() && action->text().remove(u'&') == u"Spelling")
                    return action->menu();
            }
        }
        return nullptr;
    }
    QStringList titles() const
    {
        QStringList result;
        for (const QAction *action : menu()->actions()) {
            // Separators are skipped, so the list holds only the named entries in menu order.
            if (!action->isSeparator())
                result.append(action->text().remove(u'&'));
        }
        return result;
    }
    QAction *item(const QString &title) const
    {
        // The first action whose plain title matches is returned, or null if none does.
        for (QAction *action : menu()->actions()) {
            if (action->text().remove(u'&') == title)
                return action;
        }
        return nullptr;
    }
};

QList<SpellingLanguage> twoEnglishes()
{
    // Loading is not needed to offer them; the files need not be read.
    return {{QStringLiteral("en_GB"), QStringLiteral("/nonexistent/en_GB.aff")},
        {QStringLiteral("en_US"), QStringLiteral("/nonexistent/en_US.aff")}};
}

} // namespace

TEST(SpellingMenu, withoutADictionaryCheckingIsOffAndTheMenuSaysSo)
{
    SpellingMenu spelling({});
    ASSERT_TRUE(spelling.menu());
    EXPECT_EQ(spelling.titles(),
        (QStringList {
            QStringLiteral("Check Spelling While Typing"), QStringLiteral("No dictionaries found")}));
    EXPECT_FALSE(spelling.item(QStringLiteral("No dictionaries found"))->isEnabled());
    QAction *toggle = spelling.item(QStringLiteral("Check Spelling While Typing"));
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    // With no dictionary the checker itself reports inactive, not just the menu.
    EXPECT_FALSE(spelling.checker.active());
}

TEST(SpellingMenu, offersTheDictionariesFoundAndStoresTheChoices)
{
    SpellingMenu spelling(twoEnglishes());
    spelling.checker.setLanguage(QStringLiteral("en_GB"));
    // Revalidated after choosing the language so the British item shows the check mark.
    spelling.dispatcher.revalidate();
    EXPECT_EQ(spelling.titles(),
        (QStringList {QStringLiteral("Check Spelling While Typing"),
            QStringLiteral("English (United Kingdom)"), QStringLiteral("English (United States)")}));
    QAction *toggle = spelling.item(QStringLiteral("Check Spelling While Typing"));
    QAction *british = spelling.item(QStringLiteral("English (United Kingdom)"));
    QAction *american = spelling.item(QStringLiteral("English (United States)"));
    // On by default.
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(british->isChecked());
    EXPECT_FALSE(american->isChecked());

    // Created after the initial state is read, so only the two triggers are counted: one for
    // switching checking off and one for choosing en_US.
    QSignalSpy changed(&spelling.preferences, &WendlePreferences::spellingChanged);
    toggle->trigger();
    american->trigger();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(spelling.preferences.checksSpelling());
    EXPECT_EQ(spelling.preferences.spellingLanguage(), QStringLiteral("en_US"));

    // A later launch reads both back.
    spelling.settings.sync();
    QSettings stored(spelling.settings.fileName(), QSettings::IniFormat);
    const WendlePreferences restarted(&stored, &spelling.appearance);
    EXPECT_FALSE(restarted.checksSpelling());
    EXPECT_EQ(restarted.spellingLanguage(), QStringLiteral("en_US"));
}
