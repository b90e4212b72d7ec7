#pragma once

#include "Page.h"
#include "PageRepository.h"
#include "WritingPreferences.h"

#include <QMainWindow>
#include <QTimer>

#include <optional>

class DeskBackdrop;
class LetterDeskPreferences;
class PaperEditor;
class PaperStage;
class QListWidget;
class QToolBar;

/// A window on a letter library: the letters in a list at the side, the chosen one in letter
/// mode on the desk, and every edit saved through the repository shortly after typing pauses,
/// when another letter is chosen and on quit.
class LetterDeskWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit LetterDeskWindow(const QString &libraryFolder, QWidget *parent = nullptr);

    /// Where a library chosen in Settings is remembered, for launches that name no folder.
    static inline const QString libraryFolderKey = QStringLiteral("letters-folder");
    ~LetterDeskWindow() override;

    /// Starts a new letter, puts it at the top of the list and gives it the caret.
    void newLetter();
    /// Writes the letter being edited if it changed; false when the write failed (reported).
    bool saveNow();
    PaperEditor *editor() const { return m_editor; }
    PaperStage *stage() const { return m_stage; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLetter(int index);
    void refreshList();
    void letterEdited();
    void applyPreferences();
    /// The desk's lamps and objects stand beside the paper as wide as it is now.
    void placeDesk();
    void openSettings();
    /// Copies the library to a folder the writer picks and saves there from then on.
    void changeLibraryLocation();
    /// Tells the Settings window where the letters are and whether that folder is still there.
    void reportStorage(const std::optional<QString> &message);
    /// Writes the letter to a file the writer picks: Markdown, or plain text for a ".txt" name.
    void exportLetter();
    /// The letters' list and the toolbar make way for the paper in focus mode.
    void focusModeChanged(bool focusMode);

    PageRepository m_repository;
    QList<Page> m_letters;
    int m_current = -1;
    bool m_dirty = false;
    QTimer m_saveTimer;
    LetterDeskPreferences *m_preferences;
    QListWidget *m_list;
    QWidget *m_side;
    QToolBar *m_tools;
    DeskBackdrop *m_backdrop;
    PaperEditor *m_editor;
    PaperStage *m_stage;
    QWidget *m_settingsWindow = nullptr;
    std::optional<QString> m_storageMessage;
    std::optional<WritingPreferences> m_applied;
};
