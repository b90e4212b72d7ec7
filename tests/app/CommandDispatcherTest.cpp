/*
 * Checks how CommandDispatcher routes a command along a chain of targets: from the focused widget
 * through its parent widgets up to the window, then the document attached to that window, then the
 * application target. Chain builds one such widget tree out of fake targets that write each
 * command they perform to a shared log. The tests drive chain walks, validation, perform, actions
 * and shortcuts through the dispatcher, and read the log to see which target acted.
 */
#include "commands/CommandDispatcher.h"

#include <gtest/gtest.h>

#include "commands/Command.h"
#include "commands/CommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <map>

namespace {

// A target with a fixed table of commands: each knows whether it is enabled and what it checks.
struct FakeTarget : CommandTarget {
    // enabled is what validation reports; checked, when set, computes the checked state from the
    // command's argument, so one command can check only the action whose argument matches.
    struct Entry {
        bool enabled = true;
        std::function<std::optional<bool>(const QVariant &)> checked;
    };
    QString name;
    std::map<QString, Entry> commands;
    // Shared log that performCommand appends "name:command:argument" to; left null, performing
    // records nothing.
    QStringList *log = nullptr;

    bool respondsToCommand(const QString &command) const override { return commands.count(command) > 0; }
    void validateCommand(const QString &command, const QVariant &argument, CommandState &state) const override
    {
        // at() throws for a command missing from the table, so this is only sound for commands
        // respondsToCommand has accepted.
        const Entry &entry = commands.at(command);
        state.enabled = entry.enabled;
        if (entry.checked)
            state.checked = entry.checked(argument);
    }
    void performCommand(const QString &command, const QVariant &argument) override
    {
        if (log)
            log->append(name + QLatin1Char(':') + command + QLatin1Char(':') + argument.toString());
    }
};

// Mixes a Qt widget type with FakeTarget so the dispatcher can find a target while walking widget
// parents; the inherited constructors keep the parent argument.
template<typename Base> struct TargetWidget : Base, FakeTarget {
    using Base::Base;
};

// Builds the widget tree window, panel, plain, field, where plain is an ordinary QWidget that is
// not a target; the children belong to their Qt parents and are deleted with window.
struct Chain {
    QStringList log;
    TargetWidget<QWidget> window;
    TargetWidget<QWidget> *panel = new TargetWidget<QWidget>(&window);
    QWidget *plain = new QWidget(panel);
    TargetWidget<QLineEdit> *field = new TargetWidget<QLineEdit>(plain);
    FakeTarget document;
    FakeTarget application;
    // Declared last, so it is destroyed first, before the targets it refers to.
    CommandDispatcher dispatcher;

    Chain()
    {
        for (auto [target, name] : {std::pair<FakeTarget *, const char *> {&window, "window"},
                 {panel, "panel"}, {field, "field"}, {&document, "document"}, {&application, "app"}}) {
            target->name = QLatin1String(name);
            target->log = &log;
        }
        // Attaching the document to the window makes any walk that reaches the window go on to the
        // document.
        dispatcher.attach(&window, &document);
        dispatcher.setApplicationTarget(&application);
    }
};

} // namespace

TEST(CommandDispatcher, walksFromTheFocusedWidgetThroughItsParentsToTheDocumentAndTheApplication)
{
    Chain chain;
    const QList<CommandTarget *> expected {
        chain.field, chain.panel, &chain.window, &chain.document, &chain.application};
    // The full chain from the field: field, panel, the window where the widget walk ends, then the
    // document and the application.
    EXPECT_EQ(chain.dispatcher.chainFrom(chain.field), expected);
    // A widget that is no target adds nothing, and the walk stops at the window.
    EXPECT_EQ(chain.dispatcher.chainFrom(chain.plain), expected.mid(1));
    // After detaching, a walk that reaches the window no longer goes on to its document.
    chain.dispatcher.detach(&chain.window, &chain.document);
    EXPECT_FALSE(chain.dispatcher.chainFrom(chain.field).contains(&chain.document));
}

TEST(CommandDispatcher, theFirstTargetThatRespondsDecidesEvenWhenItRefuses)
{
    Chain chain;
    chain.field->commands[Command::applyMarkdownBold] = {false, {}};
    chain.panel->commands[Command::applyMarkdownBold] = {true, {}};
    chain.document.commands[Command::saveDocument] = {true, {}};
    chain.application.commands[Command::saveDocument] = {true, {}};

    // The window is shown and made active so that chainStart begins at the focused field; the
    // assertions below stop the test if activation did not happen.
    chain.window.show();
    chain.field->setFocus();
    QApplication::setActiveWindow(&chain.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chain.window));
    ASSERT_EQ(chain.dispatcher.chainStart(), chain.field);

    // The cell editor refusing bold must not let bold fall through to the paper behind it.
    EXPECT_FALSE(chain.dispatcher.validate(Command::applyMarkdownBold).enabled);
    // The field responds and refuses, so perform returns false even though the panel behind it
    // would accept bold.
    EXPECT_FALSE(chain.dispatcher.perform(Command::applyMarkdownBold));
    // The document is the first to respond to saveDocument, so the application's entry never runs,
    // and the argument 7 reaches the log as text.
    EXPECT_TRUE(chain.dispatcher.perform(Command::saveDocument, 7));
    // No target responds to exportPDF, so perform returns false.
    EXPECT_FALSE(chain.dispatcher.perform(Command::exportPDF));
    // One line only: the refused bold performed nothing.
    EXPECT_EQ(chain.log, QStringList {QStringLiteral("document:saveDocument:7")});
}

TEST(CommandDispatcher, actionsFollowValidationWithTheirOwnArguments)
{
    Chain chain;
    // checked compares the action's argument with "ibmPlexMono", so of the two font actions only
    // Plex is checked.
    chain.document.commands[Command::selectWritingFont] = {
        true, [](const QVariant &argument) { return argument.toString() == QLatin1String("ibmPlexMono"); }};
    chain.window.show();
    QApplication::setActiveWindow(&chain.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chain.window));

    QAction *courier = chain.dispatcher.makeAction(
        QStringLiteral("Courier"), Command::selectWritingFont, QStringLiteral("courier"));
    QAction *plex = chain.dispatcher.makeAction(
        QStringLiteral("IBM Plex Mono"), Command::selectWritingFont, QStringLiteral("ibmPlexMono"));
    QAction *print = chain.dispatcher.makeAction(QStringLiteral("Print…"), Command::printDocument);
    // Actions take their enabled and checked state from this revalidate; the expectations below
    // read what it set.
    chain.dispatcher.revalidate();

    EXPECT_TRUE(courier->isEnabled());
    // Courier is checkable even though its checked value is false.
    EXPECT_TRUE(courier->isCheckable());
    EXPECT_FALSE(courier->isChecked());
    EXPECT_TRUE(plex->isChecked());
    // Nothing in the chain responds to printDocument, so its action is disabled.
    EXPECT_FALSE(print->isEnabled());
    // action() finds an action by its command together with its argument.
    EXPECT_EQ(chain.dispatcher.action(Command::selectWritingFont, QStringLiteral("ibmPlexMono")), plex);

    // Triggering an action performs its command with the action's own argument, which shows up in
    // the log.
    courier->trigger();
    EXPECT_EQ(chain.log, QStringList {QStringLiteral("document:selectWritingFont:courier")});
}

TEST(CommandDispatcher, aShortcutIsValidatedWhenItIsPressedNotWhenMenusWereLastShown)
{
    Chain chain;
    // The action carries Ctrl+B and is added to the window so a key press in the field can trigger
    // it.
    QAction *bold = chain.dispatcher.makeAction(
        QStringLiteral("Bold"), Command::applyMarkdownBold, {}, {QKeySequence(Qt::CTRL | Qt::Key_B)});
    chain.window.addAction(bold);
    chain.window.show();
    chain.field->setFocus();
    QApplication::setActiveWindow(&chain.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chain.window));
    chain.dispatcher.revalidate();
    // Nothing handles bold yet, so this validation leaves the action disabled.
    ASSERT_FALSE(bold->isEnabled());

    // The panel starts handling bold after the last validation; the key press must still reach it.
    chain.panel->commands[Command::applyMarkdownBold] = {true, {}};
    // The panel now handles bold and the press reaches it, even though the action was disabled at
    // the last revalidate.
    QTest::keyClick(chain.field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(chain.log, QStringList {QStringLiteral("panel:applyMarkdownBold:")});

    // And once nobody handles it, the key does nothing.
    chain.panel->commands.clear();
    QTest::keyClick(chain.field, Qt::Key_B, Qt::ControlModifier);
    // The log still holds only the panel's earlier line.
    EXPECT_EQ(chain.log.size(), 1);
}
