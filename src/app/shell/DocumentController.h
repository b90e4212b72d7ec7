#pragma once

#include "window/DocumentWindowHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class CommandDispatcher;
class DocumentError;
class DocumentWindow;
class DraftStore;
class MarkdownDocument;
class RecentDocuments;
class WendlePreferences;

/// Opens, creates and closes documents and their windows: from the command line, the Open
/// dialog, the recent files and drafts left by a session that ended without saving them. A file
/// that is already open raises its window instead of opening twice. Closing a window keeps the
/// text safe or asks; quitting saves everything without asking and leaves untitled work as
/// drafts that come back at the next launch.
class DocumentController : public QObject, public DocumentWindowHost {
    Q_OBJECT
public:
    enum class CloseChoice { save, discard, cancel };
    /// What opening does with a path where no file is: report it (Open, Open Recent), or, as
    /// editors do for a path given on the command line, open an empty document for it.
    enum class MissingFiles { report, create };
    /// Asks what to do with a document whose text is not safely in its file.
    using ClosePrompt = std::function<CloseChoice(MarkdownDocument *document, QWidget *window)>;
    /// Shows why something could not be opened, over `window` when there is one.
    using ErrorPresenter = std::function<void(const DocumentError &error, QWidget *window)>;

    DocumentController(WendlePreferences *preferences, const DraftStore *drafts, RecentDocuments *recents,
        CommandDispatcher &dispatcher, QObject *parent = nullptr);
    ~DocumentController() override;

    /// Called for every new window before it shows (the application installs its menus).
    void setWindowSetup(std::function<void(DocumentWindow *)> setup) { m_windowSetup = std::move(setup); }
    void setClosePrompt(ClosePrompt prompt) { m_closePrompt = std::move(prompt); }
    void setErrorPresenter(ErrorPresenter presenter) { m_errorPresenter = std::move(presenter); }
    /// Autosave delays given to new documents (tests shorten them).
    void setAutosaveDelays(int pauseMs, int longestMs);

    QList<DocumentWindow *> windows() const;
    DocumentWindow *windowForFile(const QString &path) const;
    RecentDocuments *recents() const { return m_recents; }

    /// Drafts of an ended session, then the files (created on the first save where there are
    /// none yet); an untitled document when nothing opened.
    void launch(const QStringList &paths);
    DocumentWindow *newDocument();
    /// Opens each file, or raises its window when it is open already; reports each failure.
    QList<DocumentWindow *> openFiles(const QStringList &paths, MissingFiles missing = MissingFiles::report);
    void openWithDialog();
    /// Where the Open dialog starts: the folder of the active document's file, or a default one.
    QString openDialogFolder() const;
    QList<DocumentWindow *> restoreDrafts();
    void duplicate(MarkdownDocument *document) override;

    /// Whether `document` may close now; saves it, or asks when that is not enough.
    bool shouldClose(MarkdownDocument *document, DocumentWindow *window) override;
    void windowClosed(DocumentWindow *window) override;
    /// Saves every document (drafts where files cannot take the text), closes every window
    /// without asking, and ends the event loop.
    void terminate();
    bool isTerminating() const { return m_terminating; }

Q_SIGNALS:
    void windowsChanged();

private:
    DocumentWindow *show(MarkdownDocument *document);
    MarkdownDocument *makeDocument();
    void fileMoved(const QString &path, const QString &previousPath);
    QString nextUntitledName() const;
    void present(const DocumentError &error);
    CloseChoice ask(MarkdownDocument *document, QWidget *window);
    /// Commits the window's edit in progress, or asks whether to drop one that cannot be written.
    bool finishEditing(DocumentWindow *window);

    WendlePreferences *m_preferences;
    const DraftStore *m_drafts;
    RecentDocuments *m_recents;
    CommandDispatcher &m_dispatcher;
    QList<QPointer<DocumentWindow>> m_windows;
    std::function<void(DocumentWindow *)> m_windowSetup;
    ClosePrompt m_closePrompt;
    ErrorPresenter m_errorPresenter;
    int m_autosavePauseMs = -1;
    int m_autosaveLongestMs = -1;
    bool m_terminating = false;
};
