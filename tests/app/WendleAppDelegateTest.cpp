/*
 * Tests of the menus WendleAppDelegate registers with a CommandDispatcher. Across all actions,
 * every shortcut must be a single key combination claimed by one action only. A fixed set of
 * commands must carry exactly its listed shortcut. The dark-mode toggle's check mark must follow
 * whether the paper is dark, each time the dispatcher revalidates. PrintTo lets gtest show key
 * sequences as text when a comparison fails.
 */
#include "shell/WendleAppDelegate.h"

#include <gtest/gtest.h>

#include "FakeAppearance.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "settings/WendlePreferences.h"

#include <QAction>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

// gtest calls this overload to print QKeySequence values in failure messages.
inline void PrintTo(const QKeySequence &sequence, std::ostream *out)
{
    *out << sequence.toString().toStdString();
}

namespace {

QString describe(const QAction *action)
{
    // Ampersands are removed so messages show the plain menu title.
    return action->text().remove(QLatin1Char('&'));
}

} // namespace

TEST(WendleAppDelegate, everyShortcutOfTheMenusBelongsToOneCommandWhateverTheDesktop)
{
    CommandDispatcher dispatcher;
    // Built without preferences or a controller; the first test looks only at the menu structure
    // and its shortcuts.
    WendleAppDelegate delegate(nullptr, nullptr, dispatcher);
    delegate.makeMainMenu();

    // Maps each key sequence to the title of the first action that claimed it, so a second claim
    // can name both actions.
    QHash<QKeySequence, QString> owners;
    for (const QAction *action : dispatcher.actions()) {
        for (const QKeySequence &sequence : action->shortcuts()) {
            // A chord of several keys would wait for its second key and swallow the first.
            EXPECT_EQ(sequence.count(), 1) << qPrintable(describe(action));
            const auto owner = owners.constFind(sequence);
            EXPECT_TRUE(owner == owners.constEnd())
                << qPrintable(sequence.toString()) << " is claimed by " << qPrintable(describe(action))
                << " and by " << qPrintable(owner.value());
            owners.insert(sequence, describe(action));
        }
    }

    // The keys a writer is told about are the same on every desktop, whatever its own bindings.
    const struct {
        QString command;
        QKeySequence key;
    } pinned[] = {
        {Command::toggleFullScreen, QKeySequence(Qt::Key_F11)},
        {Command::toggleFocusMode, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {Command::performClose, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {Command::saveDocument, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Command::terminate, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto &p : pinned) {
        const QAction *action = dispatcher.action(p.command);
        ASSERT_TRUE(action) << qPrintable(p.command);
        // The action must carry this shortcut alone. An extra binding taken from the desktop's
        // standard keys would fail the comparison.
        EXPECT_EQ(action->shortcuts(), QList<QKeySequence> {p.key}) << qPrintable(p.command);
    }
}

TEST(WendleAppDelegate, toggleDarkModeCarriesACheckMarkWhileThePaperIsDark)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat);
    FakeAppearance appearance;
    WendlePreferences preferences(&settings, &appearance);
    CommandDispatcher dispatcher;
    WendleAppDelegate delegate(&preferences, nullptr, dispatcher);
    delegate.makeMainMenu();
    QAction *toggle = dispatcher.action(Command::toggleDarkMode);
    ASSERT_TRUE(toggle);

    // The check mark is updated only on revalidate, so the test revalidates after every change
    // before reading it.
    dispatcher.revalidate();
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_FALSE(toggle->isChecked());

    toggle->trigger();
    dispatcher.revalidate();
    ASSERT_TRUE(preferences.writing().nightMode);
    EXPECT_TRUE(toggle->isChecked());

    // Dark because the desktop is: still checked.
    preferences.setAppearance(WendleAppearance::system);
    // The desktop turns dark under "system" and the paper follows it, so the mark stays on; when
    // the desktop turns light again the mark clears.
    appearance.switchDesktop(true);
    preferences.refreshPaperAppearance();
    dispatcher.revalidate();
    EXPECT_TRUE(toggle->isChecked());
    appearance.switchDesktop(false);
    preferences.refreshPaperAppearance();
    dispatcher.revalidate();
    EXPECT_FALSE(toggle->isChecked());
}
