/*
 * Tests of the Settings window, built on the application's real preferences, document controller
 * and delegate rather than on the view alone. Host keeps settings in a temporary directory and can
 * seed them first. It builds the menus and opens the window by triggering the showSettings
 * command, as a menu or the toolbar gear would. The tests check the window's size against the
 * screen and that opening and browsing it writes nothing. They also check that choices reach the
 * stored settings and every open document, and that closing the window stops the sound preview.
 * The settings-view factory is a static on WendleAppDelegate, so Host sets it on construction and
 * clears it on destruction.
 */
#include <gtest/gtest.h>

#include "FakeAppearance.h"
#include "SettingsSegmentedControl.h"
#include "SettingsSliderRow.h"
#include "StudioSettingsView.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "content/EditorHost.h"
#include "document/DraftStore.h"
#include "document/RecentDocuments.h"
#include "settings/PreferencesSettingsBindings.h"
#include "settings/WendlePreferences.h"
#include "shell/DocumentController.h"
#include "shell/WendleAppDelegate.h"
#include "window/DocumentToolbar.h"
#include "window/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The application's Settings window over private settings, with documents to show changes in.
struct Host {
    // Declared first because path, drafts and recents call dir.filePath in their initialisers, and
    // members are built in declaration order.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Wendle.conf"));
    // These are held by pointer so the constructor can create them in order, after any seeding.
    // They are destroyed in reverse declaration order, so the delegate goes before the controller
    // and the controller before the preferences and settings they point to.
    std::unique_ptr<QSettings> settings;
    FakeAppearance appearance;
    std::unique_ptr<WendlePreferences> preferences;
    DraftStore drafts {dir.filePath(QStringLiteral("Autosave"))};
    RecentDocuments recents {dir.filePath(QStringLiteral("recent.json"))};
    CommandDispatcher dispatcher;
    std::unique_ptr<DocumentController> controller;
    std::unique_ptr<WendleAppDelegate> delegate;

    // The optional callback writes through a short-lived QSettings on the same file. That object
    // is destroyed at the end of the if block, which flushes it to disk, so the long-lived
    // settings opened next read the seeded values as a later launch would.
    explicit Host(const std::function<void(QSettings &)> &stored = {})
    {
        if (stored) {
            QSettings before(path, QSettings::IniFormat);
            stored(before);
        }
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        preferences = std::make_unique<WendlePreferences>(settings.get(), &appearance);
        controller = std::make_unique<DocumentController>(preferences.get(), &drafts, &recents, dispatcher);
        delegate = std::make_unique<WendleAppDelegate>(preferences.get(), controller.get(), dispatcher);
        // The factory is static, so every Host installs the real view here; one test later swaps
        // in its own widget after construction.
        WendleAppDelegate::setSettingsViewFactory(&PreferencesSettingsBindings::makeSettingsView);
        delegate->makeMainMenu();
    }
    ~Host()
    {
        // Document windows are closed while the controller and preferences they were made with
        // still exist.
        for (DocumentWindow *window : controller->windows())
            window->closeQuietly();
        // Clearing the static factory keeps a replacement installed by one test from reaching the
        // next.
        WendleAppDelegate::setSettingsViewFactory({});
    }

    // Revalidating first brings the command's enabled state up to date. A missing or disabled
    // command gives null, which each caller asserts on, instead of opening anything.
    StudioSettingsView *open()
    {
        dispatcher.revalidate();
        QAction *action = dispatcher.action(Command::showSettings);
        if (!action || !action->isEnabled())
            return nullptr;
        action->trigger();
        return delegate->preferencesWindow()->findChild<StudioSettingsView *>();
    }
    // sync flushes pending writes so the file shows every setValue made so far. An unreadable file
    // gives an empty array, which the byte-comparison test rejects before relying on it.
    QByteArray storedBytes()
    {
        settings->sync();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST(SettingsWindow, opensFromTheToolbarsGearAtItsDesignedSize)
{
    Host host;
    DocumentWindow *document = host.controller->newDocument();
    host.dispatcher.revalidate();
    QToolButton *gear = nullptr;
    // The gear is found by its accessible name; if several buttons carried it, the last one found
    // would be clicked.
    for (QToolButton *button : document->documentToolbar()->findChildren<QToolButton *>()) {
        if (button->accessibleName() == QStringLiteral("Settings"))
            gear = button;
    }
    ASSERT_TRUE(gear);
    ASSERT_TRUE(gear->isEnabled());
    gear->click();
    QWidget *window = host.delegate->preferencesWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->findChild<StudioSettingsView *>());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wendle Settings"));
    // The exact designed size is only expected on a screen at least 800 pixels tall; shorter
    // screens are covered by the next test.
    ASSERT_GE(window->screen()->availableGeometry().height(), 800);
    EXPECT_EQ(window->size(), StudioSettingsView::designSize);
}

TEST(SettingsWindow, aScreenShorterThanTheWindowCapsItsHeight)
{
    // Content taller than the screen, as the designed height is on a 768-pixel screen.
    class Tall : public QWidget {
    public:
        QSize sizeHint() const override { return QSize(680, 2000); }
    };
    Host host;
    // Installed after Host's own factory, so the window is built around a 680 by 2000 widget
    // instead of the settings view.
    WendleAppDelegate::setSettingsViewFactory(
        [](WendlePreferences &, std::function<void()>) { return new Tall; });
    host.dispatcher.action(Command::showSettings)->trigger();
    QWidget *window = host.delegate->preferencesWindow();
    ASSERT_TRUE(window);
    const QRect screen = window->screen()->availableGeometry();
    // frameGeometry includes the title bar, so the whole window must fit. With 740 available
    // pixels, for example, the height must be at most 740 and above 555, since 740 * 3 / 4 = 555
    // in integer arithmetic.
    EXPECT_LE(window->frameGeometry().height(), screen.height());
    EXPECT_GT(window->height(), screen.height() * 3 / 4);
    EXPECT_EQ(window->width(), 680);
}

TEST(SettingsWindow, openingAndClosingItChangesNoStoredByte)
{
    // Stored as an older launch left it: spaced JSON, values the application now forces.
    Host host([](QSettings &settings) {
        settings.setValue(WendlePreferences::appearanceKey, QStringLiteral("light"));
        settings.setValue(WendlePreferences::strikeDirectionKey, QStringLiteral("above"));
        settings.setValue(WendlePreferences::writingKey,
            QStringLiteral(
                "{ \"paperMotion\": \"roll\", \"typewriterSound\": \"office\", \"textureStrength\": "
                "0.555, \"fontSize\": 19.5, \"paperEmbossing\": \"sunburst\", \"wornInk\": false }"));
    });
    // The test visits every visible section, closes with Done, reopens and closes with close(), so
    // both ways of closing are covered. The file must then still match these bytes exactly, so
    // neither showing a page nor closing may write back normalised values.
    const QByteArray before = host.storedBytes();
    ASSERT_FALSE(before.isEmpty());
    StudioSettingsView *view = host.open();
    ASSERT_TRUE(view);
    for (int i = 0; i < view->visibleSections().size(); ++i)
        view->sectionPicker()->choose(i);
    view->doneButton()->click();
    EXPECT_FALSE(host.delegate->preferencesWindow()->isVisible());
    host.open();
    host.delegate->preferencesWindow()->close();
    EXPECT_EQ(host.storedBytes(), before);
}

TEST(SettingsWindow, choosingDarkIsStoredAndTurnsThePaperAndTheWindowToNight)
{
    Host host;
    StudioSettingsView *view = host.open();
    ASSERT_TRUE(view);
    view->setSection(StudioSection::light);
    auto *theme = view->currentPage()->findChild<SettingsSegmentedControl *>();
    ASSERT_TRUE(theme);
    theme->choose(2);
    EXPECT_EQ(host.settings->value(WendlePreferences::appearanceKey).toString(), QStringLiteral("dark"));
    EXPECT_TRUE(host.preferences->writing().nightMode);
    EXPECT_TRUE(view->nightStyling());
    // The window palette, not only the paper, switches to the night colours.
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(37, 39, 35));
}

TEST(SettingsWindow, aTypeSizeReachesEveryOpenDocumentAtOnce)
{
    Host host;
    // Two documents, so the test shows the size reaches each open window and not just the
    // frontmost one.
    QList<DocumentWindow *> windows {host.controller->newDocument(), host.controller->newDocument()};
    StudioSettingsView *view = host.open();
    ASSERT_TRUE(view);
    view->setSection(StudioSection::type);
    SettingsSliderRow *size = nullptr;
    // The row is found by object name; if several matched, the last would be used.
    for (SettingsSliderRow *row : view->currentPage()->findChildren<SettingsSliderRow *>()) {
        if (row->objectName() == QStringLiteral("Type size"))
            size = row;
    }
    ASSERT_TRUE(size);
    // Four presses move the slider four steps; the test expects the size to end at 24 and the
    // label to read "24pt".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(size->slider(), Qt::Key_Right);
    EXPECT_EQ(host.preferences->writing().fontSize, 24);
    EXPECT_EQ(size->valueText(), QStringLiteral("24pt"));
    // Lets any queued update reach the editors before their fonts are read.
    QCoreApplication::processEvents();
    for (DocumentWindow *window : windows) {
        QTextEdit *text = window->editor()->textView();
        // Converts the editor's point size to pixels: at a logical DPI of 96, a point size of 18
        // gives 18 * 96 / 72 = 24.
        const double pixels = text->document()->defaultFont().pointSizeF() * text->logicalDpiY() / 72.0;
        EXPECT_NEAR(pixels, 24, 0.01);
    }
}

TEST(SettingsWindow, hidingTheWindowStopsTheSoundPreview)
{
    Host host;
    StudioSettingsView *view = host.open();
    ASSERT_TRUE(view);
    // Both spies exist before the section changes, so the stop sent on leaving the paper section
    // is counted as the first.
    QSignalSpy stops(host.preferences.get(), &WendlePreferences::soundPreviewStopRequested);
    QSignalSpy previews(host.preferences.get(), &WendlePreferences::soundPreviewRequested);
    view->setSection(StudioSection::sound);
    ASSERT_EQ(stops.count(), 1); // leaving the paper
    view->currentPage()->findChild<QPushButton *>(QStringLiteral("Preview sound"))->click();
    EXPECT_EQ(previews.count(), 1);
    // Done must send a second stop request after the one preview.
    view->doneButton()->click();
    EXPECT_EQ(stops.count(), 2);
}
