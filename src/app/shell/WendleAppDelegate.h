#pragma once

#include "commands/CommandTarget.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CommandDispatcher;
class QAction;
class DocumentController;
class QMenu;
class QMenuBar;
class QWidget;
class WendlePreferences;

/// The application-wide end of the command chain: the main menu every document window shows,
/// About, the Settings window, the appearance toggle, new and open, recent files and quitting.
class WendleAppDelegate : public QObject, public CommandTarget {
    Q_OBJECT
public:
    /// Builds the content of the Settings window; `close` closes the window.
    using SettingsViewFactory
        = std::function<QWidget *(WendlePreferences &preferences, std::function<void()> close)>;

    WendleAppDelegate(WendlePreferences *preferences, DocumentController *controller,
        CommandDispatcher &dispatcher, QObject *parent = nullptr);
    ~WendleAppDelegate() override;

    static void setSettingsViewFactory(SettingsViewFactory factory);

    /// Creates the command actions and the menus; done once, before the first window.
    void makeMainMenu();
    /// Puts the main menu into a window's menu bar.
    void installMainMenu(QMenuBar *bar) const;
    QList<QMenu *> menus() const { return m_menus; }
    QWidget *preferencesWindow() const { return m_preferencesWindow; }

    void showAbout();
    void showSettings();
    void toggleDarkMode();

    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

private:
    QMenu *menu(const QString &title);
    void rebuildRecentMenu();
    void rebuildWindowList();

    WendlePreferences *m_preferences;
    DocumentController *m_controller;
    CommandDispatcher &m_dispatcher;
    QList<QMenu *> m_menus;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QPointer<QWidget> m_preferencesWindow;
};
