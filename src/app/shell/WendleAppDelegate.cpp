/*
 * Builds the application menus and acts as the dispatcher's application target, answering the
 * commands that need no document: About, Settings, dark mode, spelling, new, open, recent files,
 * arranging windows and quitting. makeMainMenu creates the command actions through the
 * CommandDispatcher and collects the top-level menus in m_menus; installMainMenu then adds those
 * same QMenu objects to each window's menu bar, so every window shares them. Before a top-level
 * menu opens the dispatcher revalidates, and validateCommand supplies the enabled and checked
 * states for the commands answered here. The recent-files submenu is rebuilt whenever the recents
 * change, and the window list each time the Window menu opens.
 */
#include "shell/WendleAppDelegate.h"

#include "SpellChecker.h"
#include "WritingFontLookup.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "document/MarkdownDocument.h"
#include "document/RecentDocuments.h"
#include "settings/WendlePreferences.h"
#include "shell/DocumentController.h"
#include "window/DocumentWindow.h"
#include "window/ToolbarIcons.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// One factory for the whole process, held in a function-local static so it exists on first use. It
// stays empty until setSettingsViewFactory is called, and while it is empty Settings is disabled
// and showSettings does nothing.
WendleAppDelegate::SettingsViewFactory &settingsViewFactory()
{
    static WendleAppDelegate::SettingsViewFactory factory;
    return factory;
}

// Every key is spelled out rather than taken from the desktop's standard bindings: those differ
// between desktops (Full Screen is nothing on plain X11, Ctrl+F11 on GNOME, and on KDE also
// Ctrl+Shift+F, which Focus Mode uses), and a key two commands claim triggers neither.
QList<QKeySequence> keys(std::initializer_list<QKeySequence> sequences)
{
    return QList<QKeySequence>(sequences);
}

} // namespace

// Registering as the application target right away lets commands reach this delegate as soon as it
// exists, even before makeMainMenu.
WendleAppDelegate::WendleAppDelegate(WendlePreferences *preferences, DocumentController *controller,
    CommandDispatcher &dispatcher, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_controller(controller)
    , m_dispatcher(dispatcher)
{
    m_dispatcher.setApplicationTarget(this);
}

// Unregistering comes first so the dispatcher keeps no pointer to a delegate being destroyed. The
// top-level menus were made without a parent and menu bars do not take ownership of them, so they
// are deleted here; submenus made with addMenu are their children and go with them. The Settings
// window has no parent either; its QPointer is null if the window is already gone, and deleting
// null does nothing.
WendleAppDelegate::~WendleAppDelegate()
{
    m_dispatcher.setApplicationTarget(nullptr);
    qDeleteAll(m_menus);
    delete m_preferencesWindow;
}

// Replaces the factory used by every delegate. showSettings builds its window only once, so a
// factory set after that first build does not change the window already made.
void WendleAppDelegate::setSettingsViewFactory(SettingsViewFactory factory)
{
    settingsViewFactory() = std::move(factory);
}

// Makes a parentless top-level menu owned through m_menus, connected so the dispatcher revalidates
// just before it opens. Submenus made with addMenu do not get this connection unless it is made
// explicitly, as it is for Spelling.
QMenu *WendleAppDelegate::menu(const QString &title)
{
    auto *menu = new QMenu(title);
    connect(menu, &QMenu::aboutToShow, &m_dispatcher, &CommandDispatcher::revalidate);
    m_menus.append(menu);
    return menu;
}

// The order of the menu() calls here is the order of the menus in every menu bar. Each action is
// made with a command name, an optional argument and its keys; makeAction returns it so it can be
// put in a menu or, as for the toolbar controls further down, left out of every menu.
void WendleAppDelegate::makeMainMenu()
{
    CommandDispatcher &d = m_dispatcher;
    using FindAction = Command::FindAction;

    QMenu *file = menu(QStringLiteral("&File"));
    file->addAction(d.makeAction(
        QStringLiteral("&New"), Command::newDocument, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_N)})));
    file->addAction(d.makeAction(
        QStringLiteral("&Open…"), Command::openDocument, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_O)})));
    // Left empty here; rebuildRecentMenu fills it at the end of this method, and only if the
    // controller has a recents list.
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    file->addSeparator();
    file->addAction(d.makeAction(
        QStringLiteral("&Close"), Command::performClose, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_W)})));
    file->addAction(d.makeAction(
        QStringLiteral("&Save"), Command::saveDocument, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_S)})));
    file->addAction(d.makeAction(QStringLiteral("Save &As…"), Command::saveDocumentAs, {},
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)})));
    file->addAction(d.makeAction(QStringLiteral("&Duplicate"), Command::duplicateDocument));
    file->addAction(d.makeAction(QStringLiteral("Rena&me…"), Command::renameFromHeader));
    file->addAction(d.makeAction(QStringLiteral("Re&vert To Saved"), Command::revertDocumentToSaved));
    file->addSeparator();
    QMenu *exports = file->addMenu(QStringLiteral("&Export"));
    exports->addAction(d.makeAction(QStringLiteral("PDF…"), Command::exportPDF));
    exports->addAction(d.makeAction(QStringLiteral("Standalone HTML…"), Command::exportHTML));
    exports->addAction(d.makeAction(QStringLiteral("RTF…"), Command::exportRTF));
    exports->addAction(d.makeAction(QStringLiteral("OpenDocument Text…"), Command::exportODT));
    file->addSeparator();
    file->addAction(d.makeAction(
        QStringLiteral("&Print…"), Command::printDocument, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_P)})));
    file->addSeparator();
    file->addAction(d.makeAction(
        QStringLiteral("&Quit Wendle"), Command::terminate, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_Q)})));

    QMenu *edit = menu(QStringLiteral("&Edit"));
    edit->addAction(
        d.makeAction(QStringLiteral("&Undo"), Command::undo, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_Z)})));
    edit->addAction(d.makeAction(QStringLiteral("&Redo"), Command::redo, {},
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})));
    edit->addSeparator();
    edit->addAction(
        d.makeAction(QStringLiteral("Cu&t"), Command::cut, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_X)})));
    edit->addAction(
        d.makeAction(QStringLiteral("&Copy"), Command::copy, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_C)})));
    edit->addAction(d.makeAction(
        QStringLiteral("&Paste"), Command::paste, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_V)})));
    edit->addAction(d.makeAction(
        QStringLiteral("Select &All"), Command::selectAll, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_A)})));
    edit->addSeparator();
    // The four find items share one command and differ only in the FindAction passed as an int
    // argument.
    edit->addAction(d.makeAction(QStringLiteral("&Find…"), Command::performTextFinderAction,
        int(FindAction::showFindInterface), keys({QKeySequence(Qt::CTRL | Qt::Key_F)})));
    edit->addAction(d.makeAction(QStringLiteral("Find and &Replace…"), Command::performTextFinderAction,
        int(FindAction::showReplaceInterface), keys({QKeySequence(Qt::CTRL | Qt::Key_H)})));
    edit->addAction(d.makeAction(QStringLiteral("Find &Next"), Command::performTextFinderAction,
        int(FindAction::nextMatch), keys({QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::Key_F3)})));
    edit->addAction(d.makeAction(QStringLiteral("Find Pre&vious"), Command::performTextFinderAction,
        int(FindAction::previousMatch),
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), QKeySequence(Qt::SHIFT | Qt::Key_F3)})));
    edit->addSeparator();
    QMenu *spelling = edit->addMenu(QStringLiteral("Spellin&g"));
    spelling->addAction(
        d.makeAction(QStringLiteral("Check Spelling While &Typing"), Command::toggleSpellChecking));
    spelling->addSeparator();
    // The dictionary list is read once, when the menu is built. Each language becomes an item
    // whose argument is its code, which validateCommand compares with the checker's current
    // language to tick one item.
    const SpellChecker *checker = SpellChecker::shared();
    if (!checker || checker->languages().isEmpty()) {
        // With no checker or no dictionaries, a single disabled placeholder stands in for the
        // languages.
        spelling->addAction(QStringLiteral("No dictionaries found"))->setEnabled(false);
    } else {
        for (const SpellingLanguage &language : checker->languages())
            spelling->addAction(
                d.makeAction(language.displayName(), Command::selectSpellingLanguage, language.code));
    }
    // Spelling comes from addMenu rather than menu(), so it needs its own connection for its ticks
    // to be refreshed before it opens.
    connect(spelling, &QMenu::aboutToShow, &m_dispatcher, &CommandDispatcher::revalidate);
    edit->addSeparator();
    edit->addAction(d.makeAction(QStringLiteral("Se&ttings…"), Command::showSettings, {},
        keys({QKeySequence(Qt::CTRL | Qt::Key_Comma)})));

    QMenu *format = menu(QStringLiteral("F&ormat"));
    format->addAction(d.makeAction(
        QStringLiteral("&Bold"), Command::applyMarkdownBold, {}, keys({QKeySequence(Qt::CTRL | Qt::Key_B)})));
    format->addAction(d.makeAction(QStringLiteral("&Italic"), Command::applyMarkdownItalic, {},
        keys({QKeySequence(Qt::CTRL | Qt::Key_I)})));
    format->addAction(d.makeAction(QStringLiteral("&Strikethrough"), Command::applyMarkdownStrikethrough));
    format->addAction(d.makeAction(QStringLiteral("Inline &Code"), Command::applyMarkdownCode));

    QMenu *insert = menu(QStringLiteral("&Insert"));
    insert->addAction(d.makeAction(QStringLiteral("Insert &Table…"), Command::insertTable));
    insert->addSeparator();
    QMenu *headings = insert->addMenu(QStringLiteral("&Heading"));
    // Produces the arguments "heading1" through "heading6" for insertMarkdown; level 3, for
    // example, gives the item "Heading 3" with the argument "heading3".
    for (int level = 1; level <= 6; ++level) {
        headings->addAction(d.makeAction(QStringLiteral("Heading %1").arg(level), Command::insertMarkdown,
            QStringLiteral("heading%1").arg(level)));
    }
    // Each pair is the insertMarkdown argument followed by the item's title.
    const std::pair<const char *, const char *> blocks[] = {
        {"bulletList", "Bulleted List"},
        {"numberedList", "Numbered List"},
        {"taskList", "Task List"},
        {"quote", "Block Quote"},
        {"codeBlock", "Code Block"},
        {"divider", "Divider"},
        {"footnote", "Footnote"},
    };
    for (const auto &[name, title] : blocks)
        insert->addAction(
            d.makeAction(QString::fromUtf8(title), Command::insertMarkdown, QString::fromUtf8(name)));
    insert->addSeparator();
    insert->addAction(d.makeAction(QStringLiteral("Link"), Command::insertMarkdown, QStringLiteral("link")));
    insert->addAction(
        d.makeAction(QStringLiteral("Image"), Command::insertMarkdown, QStringLiteral("image")));

    QMenu *view = menu(QStringLiteral("&View"));
    view->addAction(d.makeAction(QStringLiteral("Toggle Markdown &Preview"), Command::togglePreview, {},
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)})));
    view->addAction(d.makeAction(QStringLiteral("&Split Preview"), Command::toggleSplitPreview, {},
        keys({QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P)})));
    view->addAction(d.makeAction(QStringLiteral("Show Markdown So&urce"), Command::toggleMarkdownSource, {},
        keys({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)})));
    view->addAction(d.makeAction(QStringLiteral("Show &Outline…"), Command::toggleOutline, {},
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)})));
    view->addAction(d.makeAction(QStringLiteral("Show &Word Count"), Command::toggleWordCount));
    view->addAction(d.makeAction(QStringLiteral("Allow &Local Images…"), Command::allowLocalImages));
    view->addAction(d.makeAction(QStringLiteral("Toggle &Focus Mode"), Command::toggleFocusMode, {},
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)})));
    view->addAction(d.makeAction(QStringLiteral("Toggle &Dark Mode"), Command::toggleDarkMode, {},
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)})));
    view->addAction(d.makeAction(QStringLiteral("Toggle &Mechanical Sounds"), Command::toggleMechanicalSounds,
        {}, keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)})));
    view->addSeparator();
    view->addAction(d.makeAction(QStringLiteral("Enter F&ull Screen"), Command::toggleFullScreen, {},
        keys({QKeySequence(Qt::Key_F11)})));

    QMenu *window = menu(QStringLiteral("&Window"));
    window->addAction(d.makeAction(QStringLiteral("&Minimize"), Command::performMiniaturize, {},
        keys({QKeySequence(Qt::CTRL | Qt::Key_M)})));
    window->addAction(d.makeAction(QStringLiteral("&Zoom"), Command::performZoom));
    window->addSeparator();
    window->addAction(d.makeAction(QStringLiteral("&Bring All to Front"), Command::arrangeInFront));
    // Kept so rebuildWindowList can append the open windows below the fixed items each time this
    // menu opens.
    m_windowMenu = window;
    connect(window, &QMenu::aboutToShow, this, &WendleAppDelegate::rebuildWindowList);

    QMenu *help = menu(QStringLiteral("&Help"));
    help->addAction(d.makeAction(QStringLiteral("&About Wendle"), Command::showAbout));

    // Toolbar controls without a menu item of their own.
    for (int mode = 0; mode < 3; ++mode) {
        // The titles are indexed by mode, so modes 0, 1 and 2 become Edit, Split and Preview;
        // these actions, like the ones made just below, are created but put in no menu.
        static const char *const titles[] = {"Edit", "Split", "Preview"};
        d.makeAction(QString::fromUtf8(titles[mode]), Command::selectDocumentMode, mode);
    }
    d.makeAction(QStringLiteral("Document options"), Command::showDocumentOptions);
    for (const WritingFont font :
        {WritingFont::courier, WritingFont::americanTypewriter, WritingFont::ibmPlexMono}) {
        // The font's raw value is the command argument, and the action carries that font's face at
        // size 15, so wherever it is shown its label is drawn in the typeface it selects.
        QAction *action = d.makeAction(label(font), Command::selectWritingFont, rawValue(font));
        QFont face = WritingFontLookup::font(font, 15);
        action->setFont(face);
    }

    // The recents list is optional; without it Open Recent is never filled. rebuildRecentMenu
    // reads recents() without checking it, so it is connected and called only once recents are
    // known to exist.
    if (m_controller && m_controller->recents()) {
        connect(
            m_controller->recents(), &RecentDocuments::changed, this, &WendleAppDelegate::rebuildRecentMenu);
        rebuildRecentMenu();
    }
    // One pass after all actions exist gives them their initial states before any window shows
    // them.
    d.revalidate();
}

// Menu bars do not take ownership of added menus, so the same menus can go into every window's bar
// while the delegate keeps them.
void WendleAppDelegate::installMainMenu(QMenuBar *bar) const
{
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
}

void WendleAppDelegate::rebuildRecentMenu()
{
    if (!m_recentMenu)
        return;
    m_recentMenu->clear();
    const QStringList paths = m_controller->recents()->paths();
    for (const QString &path : paths) {
        QAction *action = m_recentMenu->addAction(QFileInfo(path).fileName());
        action->setToolTip(path);
        action->setStatusTip(path);
        // The path is captured by value, so each item keeps its own file and opens it through the
        // dispatcher rather than calling the controller directly.
        connect(action, &QAction::triggered, this,
            [this, path] { m_dispatcher.perform(Command::openRecentDocument, path); });
    }
    if (!paths.isEmpty())
        m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(QStringLiteral("Clear Menu"));
    // Clear Menu stays present but disabled when there are no recent files, so the submenu is
    // never empty.
    clear->setEnabled(!paths.isEmpty());
    connect(
        clear, &QAction::triggered, this, [this] { m_dispatcher.perform(Command::clearRecentDocuments); });
    m_recentMenu->setEnabled(true);
}

// Runs each time the Window menu is about to show, so the list matches the windows open at that
// moment. The actions from the previous showing, including the separator, are removed and deleted
// first, since removeAction alone would leave them alive.
void WendleAppDelegate::rebuildWindowList()
{
    for (QAction *action : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(action);
        delete action;
    }
    m_windowListActions.clear();
    if (!m_controller)
        return;
    const QList<DocumentWindow *> windows = m_controller->windows();
    if (!windows.isEmpty())
        m_windowListActions.append(m_windowMenu->addSeparator());
    for (DocumentWindow *window : windows) {
        QAction *action = m_windowMenu->addAction(window->document()->displayName());
        action->setCheckable(true);
        // Only the active window is ticked.
        action->setChecked(window->isActiveWindow());
        // The window is the connection's context, so the item does nothing once that window is
        // destroyed; showNormal first brings a minimized window back before it is raised and
        // activated.
        connect(action, &QAction::triggered, window, [window] {
            window->showNormal();
            window->raise();
            window->activateWindow();
        });
        m_windowListActions.append(action);
    }
}

// A modal box on the stack, parented to the active window, which may be null; exec returns once
// the box is dismissed.
void WendleAppDelegate::showAbout()
{
    QWidget *parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("About Wendle"));
    box.setIconPixmap(ToolbarIcons::application().pixmap(96, 96));
    box.setText(QStringLiteral("<h3>Wendle</h3><p>Version %1</p>").arg(QStringLiteral(WENDLE_VERSION)));
    box.setInformativeText(QStringLiteral("Markdown, typed on the paper of a typewriter."));
    box.exec();
}

// Builds the Settings window on the first call only and afterwards just shows, raises and
// activates the same one, in the state it was left. Without a factory or preferences nothing
// happens, matching the disabled state validateCommand reports.
void WendleAppDelegate::showSettings()
{
    if (!settingsViewFactory() || !m_preferences)
        return;
    if (!m_preferencesWindow) {
        auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window->setWindowTitle(QStringLiteral("Wendle Settings"));
        // Closing hides it; the same window comes back next time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The close callback holds a QPointer, so calling it after the window is gone does nothing
        // instead of touching a deleted widget.
        QPointer<QWidget> guard(window);
        layout->addWidget(settingsViewFactory()(*m_preferences, [guard] {
            if (guard)
                guard->close();
        }));
        window->adjustSize();
        QSize size = window->sizeHint();
        const QScreen *screen = QApplication::primaryScreen();
        if (screen) {
            // The designed height and a title bar overflow a 768-pixel screen; the content
            // scrolls, so the window may be shorter.
            const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 40);
            // With an available height of 728 and a title bar metric of 30, the metric is raised
            // to 40 and a hint of 800 becomes 688; a hint of 600 stays 600.
            size.setHeight(std::min(size.height(), screen->availableGeometry().height() - titleBar));
        }
        // A fixed size means the window cannot be resized; the clamped height is what keeps it on
        // a small screen.
        window->setFixedSize(size);
        if (screen) {
            // Centers the window on the primary screen's available area; with no screen it is left
            // where the window system puts it.
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        m_preferencesWindow = window;
    }
    m_preferencesWindow->show();
    m_preferencesWindow->raise();
    m_preferencesWindow->activateWindow();
}

void WendleAppDelegate::toggleDarkMode()
{
    if (m_preferences)
        m_preferences->toggleDarkMode();
}

// Each command listed here has a branch in performCommand; the list is built once, on the first
// call.
bool WendleAppDelegate::respondsToCommand(const QString &command) const
{
    static const QStringList commands {
        Command::showAbout,
        Command::showSettings,
        Command::toggleDarkMode,
        Command::terminate,
        Command::newDocument,
        Command::openDocument,
        Command::openRecentDocument,
        Command::clearRecentDocuments,
        Command::arrangeInFront,
        Command::toggleSpellChecking,
        Command::selectSpellingLanguage,
    };
    return commands.contains(command);
}

// Commands without a case of their own fall into the last branch: new, open, open recent and quit
// are enabled only with a controller, while showAbout leaves the state as it was passed in.
void WendleAppDelegate::validateCommand(
    const QString &command, const QVariant &argument, CommandState &state) const
{
    if (command == Command::showSettings)
        state.enabled = bool(settingsViewFactory()) && m_preferences;
    else if (command == Command::toggleDarkMode) {
        state.enabled = m_preferences != nullptr;
        // Ticked only when preferences exist and night mode is on in their writing settings.
        state.checked = m_preferences && m_preferences->writing().nightMode;
    } else if (command == Command::clearRecentDocuments)
        state.enabled = m_controller && !m_controller->recents()->paths().isEmpty();
    else if (command == Command::arrangeInFront)
        state.enabled = m_controller && !m_controller->windows().isEmpty();
    else if (command == Command::toggleSpellChecking || command == Command::selectSpellingLanguage) {
        // Without a dictionary checking is off, and says so.
        const SpellChecker *checker = SpellChecker::shared();
        // Both spelling commands need preferences, a shared checker and at least one dictionary,
        // and a disabled item is never ticked.
        state.enabled = m_preferences && checker && !checker->languages().isEmpty();
        if (command == Command::toggleSpellChecking)
            state.checked = state.enabled && m_preferences->checksSpelling();
        else
            state.checked = state.enabled && checker->language() == argument.toString();
    } else if (command != Command::showAbout)
        state.enabled = m_controller != nullptr;
}

void WendleAppDelegate::performCommand(const QString &command, const QVariant &argument)
{
    if (command == Command::showAbout) {
        showAbout();
    } else if (command == Command::showSettings) {
        showSettings();
    } else if (command == Command::toggleDarkMode) {
        toggleDarkMode();
    } else if (command == Command::terminate) {
        m_controller->terminate();
    } else if (command == Command::newDocument) {
        m_controller->newDocument();
    } else if (command == Command::openDocument) {
        m_controller->openWithDialog();
    } else if (command == Command::openRecentDocument) {
        m_controller->openFiles({argument.toString()});
    } else if (command == Command::clearRecentDocuments) {
        m_controller->recents()->clear();
    } else if (command == Command::toggleSpellChecking) {
        m_preferences->setChecksSpelling(!m_preferences->checksSpelling());
    } else if (command == Command::selectSpellingLanguage) {
        m_preferences->setSpellingLanguage(argument.toString());
    } else if (command == Command::arrangeInFront) {
        // Raises every window that is not minimized, without activating any of them or restoring
        // minimized ones.
        for (DocumentWindow *window : m_controller->windows()) {
            if (!window->isMinimized())
                window->raise();
        }
    }
}
