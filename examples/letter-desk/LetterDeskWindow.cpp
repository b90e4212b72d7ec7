/*
 * Shows a letter library, with the repository's pages held in m_letters, listed at the side, and
 * the current one loaded into the editor on the stage. Each edit is copied from the editor into
 * its page and marks it dirty. saveNow writes only the current page, and it runs when the save
 * timer fires, on switching letters, on starting a new letter, before moving the library and on
 * close. Preference changes arrive through LetterDeskPreferences and are pushed to the stage, the
 * desk backdrop and the editor. m_current indexes m_letters and must match the list's row, so the
 * code changes the list only with its signals blocked.
 */
#include "LetterDeskWindow.h"

#include "DeskBackdrop.h"
#include "LetterBlockStyler.h"
#include "LetterDeskPreferences.h"
#include "LibraryLocation.h"
#include "PaperEditor.h"
#include "PaperStage.h"
#include "RapworthAudio.h"
#include "StudioSettingsView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Each edit restarts the timer, so steady typing defers the write until a pause this long.
constexpr int saveDelayMs = 800;

PaperEditorContent contentOf(const Page &page, const WritingPreferences &preferences)
{
    PaperEditorContent content;
    content.pageID = page.id();
    content.text = page.text();
    content.formatting = page.formatting();
    content.preferences = preferences;
    // Letters are edited as formatted text, with formatting kept apart from the text, not as
    // Markdown source.
    content.usesMarkdownSource = false;
    return content;
}

} // namespace

LetterDeskWindow::LetterDeskWindow(const QString &libraryFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_repository(libraryFolder)
    , m_preferences(new LetterDeskPreferences(this))
{
    setWindowTitle(QStringLiteral("Letters — Wendle"));
    // Load warnings are printed but do not stop the window; the page list may be empty.
    const PageRepository::LoadReport report = m_repository.load();
    for (const QString &warning : report.warnings)
        std::fprintf(stderr, "letter-desk: %s\n", qPrintable(warning));
    m_letters = report.pages;

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { saveNow(); });

    // The letters at the side, the desk beside them.
    auto *side = new QWidget;
    m_side = side;
    auto *sideLayout = new QVBoxLayout(side);
    auto *newButton = new QPushButton(QStringLiteral("New Letter"));
    m_list = new QListWidget;
    m_list->setAccessibleName(QStringLiteral("Letters"));
    sideLayout->addWidget(newButton);
    sideLayout->addWidget(m_list, 1);
    connect(newButton, &QPushButton::clicked, this, &LetterDeskWindow::newLetter);

    m_backdrop = new DeskBackdrop;
    // With no stored letters a fresh page is made so the editor can be built; it joins m_letters
    // once the list is wired up.
    const Page first = m_letters.isEmpty() ? Page(QUuid::createUuid(), QDateTime::currentDateTimeUtc())
                                           : m_letters.first();
    m_editor = new PaperEditor(contentOf(first, m_preferences->preferences()));
    m_editor->setStyler(std::make_unique<LetterBlockStyler>());
    m_stage = new PaperStage(m_editor);
    // The backdrop widget's current look is read at paint time, so setLook shows on the next
    // repaint.
    m_stage->setBackdrop([this](QPainter &painter, const QRectF &rect) {
        DeskBackdrop::paint(painter, rect, m_backdrop->look());
    });
    m_stage->postNotification = [this](const QString &name, const QVariant &object, const QVariantMap &info) {
        m_editor->handleNotification(name, object, info);
    };
    // Changes made on the stage go through the preferences object, which stores them and emits
    // changed, which in turn reaches applyPreferences.
    m_stage->onPreferencesChange
        = [this](const WritingPreferences &preferences) { m_preferences->setPreferences(preferences); };
    m_stage->onFocusModeChange = [this](bool focusMode) { focusModeChanged(focusMode); };
    // The recorded key sounds, key down and key up, rather than the stage's sound per stroke.
    m_stage->onKeyEvent = [this](const InkKeyEvent &event) {
        // The preferences are read on every key event, so muting or a volume change takes effect
        // at the next keystroke.
        const WritingPreferences &writing = m_preferences->preferences();
        if (writing.soundEnabled && writing.soundVolume > 0)
            RapworthAudio::shared().play(event, writing.typewriterSound, writing.soundVolume);
    };
    m_stage->setShowsControls(true);
    m_stage->setRowActions([this] { exportLetter(); }, [this] { openSettings(); });
    // Lets eventFilter see the stage's resizes and re-place the desk.
    m_stage->installEventFilter(this);
    auto *deskLayout = new QVBoxLayout(m_backdrop);
    deskLayout->setContentsMargins(0, 0, 0, 0);
    deskLayout->addWidget(m_stage);

    auto *splitter = new QSplitter;
    splitter->addWidget(side);
    splitter->addWidget(m_backdrop);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 1000});
    setCentralWidget(splitter);

    m_tools = addToolBar(QStringLiteral("Letters"));
    m_tools->setMovable(false);
    // The actions belong to the window as well, so that their shortcuts work with the toolbar
    // hidden in focus mode.
    const auto action = [this](const QString &text, const QKeySequence &shortcut, auto slot, bool onToolbar) {
        auto *item = new QAction(text, this);
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, slot);
        addAction(item);
        if (onToolbar)
            m_tools->addAction(item);
    };
    action(
        QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openSettings(); },
        true);
    action(
        QStringLiteral("New Letter"), QKeySequence::New, [this] { newLetter(); }, true);
    action(
        QStringLiteral("Export Text…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
        [this] { exportLetter(); }, true);
    action(
        QStringLiteral("Mute Sounds"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
        [this] { m_stage->toggleSound(); }, false);
    action(
        QStringLiteral("Focus Mode"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
        [this] { m_stage->toggleFocusMode(); }, false);
    action(
        QStringLiteral("Night Writing"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
        [this] { m_stage->clickCapsule(); }, false);
    // The row's emphasis buttons from the keyboard: the selection, or what is typed next.
    const auto emphasisKey = [&](const QString &text, const QKeySequence &shortcut, TextEmphasis emphasis) {
        action(
            text, shortcut,
            [this, emphasis] {
                // The emphasis goes to the editor as a toggle notification carrying its raw value.
                m_editor->handleNotification(PaperEditor::toggleEmphasisNotification,
                    QVariant::fromValue(qlonglong(emphasis.rawValue)), {});
            },
            false);
    };
    emphasisKey(QStringLiteral("Bold"), QKeySequence::Bold, TextEmphasis::bold);
    emphasisKey(QStringLiteral("Italic"), QKeySequence::Italic, TextEmphasis::italic);
    emphasisKey(QStringLiteral("Underline"), QKeySequence::Underline, TextEmphasis::underline);

    connect(m_editor, &PaperEditor::edited, this, &LetterDeskWindow::letterEdited);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, as from clearing the list, is ignored, and so is reselecting the letter already
        // shown.
        if (row >= 0 && row != m_current)
            showLetter(row);
    });
    connect(m_preferences, &StudioSettingsBindings::changed, this, &LetterDeskWindow::applyPreferences);
    m_preferences->onChangeStorageLocation = [this] { changeLibraryLocation(); };
    m_preferences->onShowStorageFolder
        = [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_repository.rootPath())); };
    // Gives the Settings view a path and availability before it is first opened.
    reportStorage(std::nullopt);

    if (m_letters.isEmpty())
        m_letters.append(first);
    // Set before refreshList so that row 0 is selected.
    m_current = 0;
    refreshList();
    // m_applied starts empty, so this first call always applies.
    applyPreferences();
    // Opens on a new letter, or on the top one if it is empty. With letters A and B where A has
    // text, a new page is prepended and the list shows three rows.
    newLetter();
}

LetterDeskWindow::~LetterDeskWindow() = default;

void LetterDeskWindow::newLetter()
{
    // Writes the current letter before indices shift or the editor is reloaded.
    saveNow();
    // An untouched new letter at the top is reused rather than piling up empty ones.
    if (!m_letters.isEmpty() && m_letters.first().text().isEmpty()) {
        showLetter(0);
        return;
    }
    m_letters.prepend(Page(QUuid::createUuid(), QDateTime::currentDateTimeUtc()));
    // The prepend moved every letter down one place, so the old index would name the wrong page;
    // -1 keeps refreshList from selecting a row and letterEdited from writing into a page until
    // showLetter sets the index.
    m_current = -1;
    refreshList();
    showLetter(0);
}

void LetterDeskWindow::showLetter(int index)
{
    if (index < 0 || index >= m_letters.size())
        return;
    // Reloading the same letter needs no save.
    if (index != m_current)
        saveNow();
    m_current = index;
    // letterEdited copies every edit into m_letters, so this is the text as last typed.
    m_editor->load(contentOf(m_letters[index], m_preferences->preferences()));
    m_stage->setPageDate(m_letters[index].createdAt().toLocalTime().date());
    // Keeps setCurrentRow from coming back through currentRowChanged.
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(index);
    m_editor->setFocus(Qt::OtherFocusReason);
}

void LetterDeskWindow::refreshList()
{
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const Page &page : m_letters)
        m_list->addItem(page.title());
    // With m_current at -1 no row is selected.
    m_list->setCurrentRow(m_current);
}

void LetterDeskWindow::letterEdited()
{
    if (m_current < 0 || m_current >= m_letters.size())
        return;
    Page &page = m_letters[m_current];
    page.setText(m_editor->text());
    page.setFormatting(m_editor->formatting());
    page.setModifiedAt(QDateTime::currentDateTimeUtc());
    m_dirty = true;
    // The item's text is set only when the title changed, not on every keystroke.
    if (QListWidgetItem *item = m_list->item(m_current); item && item->text() != page.title())
        item->setText(page.title());
    m_saveTimer.start();
}

bool LetterDeskWindow::saveNow()
{
    // Stopped first so that a pending timeout does not save again after an explicit save.
    m_saveTimer.stop();
    // Nothing to write counts as success, so closing, switching and moving go ahead.
    if (!m_dirty || m_current < 0 || m_current >= m_letters.size())
        return true;
    try {
        m_repository.save(m_letters[m_current]);
        m_dirty = false;
        return true;
    } catch (const std::exception &error) {
        QMessageBox::warning(this, QStringLiteral("Letters"),
            QStringLiteral("The letter could not be saved: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

void LetterDeskWindow::applyPreferences()
{
    const WritingPreferences &writing = m_preferences->preferences();
    // The bindings also report news of the letters folder; that leaves the paper as it is.
    if (m_applied == writing)
        return;
    m_applied = writing;
    m_stage->setPreferences(writing);
    placeDesk();
    if (m_current >= 0 && m_current < m_letters.size()) {
        // The editor's content is the letter as it was loaded; what has been typed since lives
        // in the editor alone, and loading the old text would put it back.
        PaperEditorContent content = m_editor->content();
        content.text = m_editor->text();
        content.formatting = m_editor->formatting();
        content.preferences = writing;
        m_editor->load(content);
    }
    m_stage->update();
}

void LetterDeskWindow::placeDesk()
{
    const WritingPreferences &writing = m_preferences->preferences();
    DeskBackdrop::Look look;
    look.finish = writing.deskFinish;
    look.accent = writing.deskAccent;
    // Paper width and focus mode are read from the stage, so this must run after the stage has
    // laid itself out.
    look.paperWidth = m_stage->paperRect().width();
    look.focusMode = m_stage->focusMode();
    look.nightMode = writing.nightMode;
    look.lampWarmth = writing.lampWarmth;
    look.lampIntensity = writing.lampIntensity;
    // The paired lamps light the paper's edges by night as well as the desk.
    m_stage->setDeskScene(DeskBackdrop::scene(m_stage->rect(), look));
    // The backdrop is repainted only when its look differs.
    if (look == m_backdrop->look())
        return;
    m_backdrop->setLook(look);
    m_stage->update();
}

bool LetterDeskWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Event filters run before the stage handles the event, so a zero-delay call lets the stage
    // take the new size before paperRect is read.
    if (watched == m_stage && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &LetterDeskWindow::placeDesk);
    // The base result is returned, so the resize still reaches the stage.
    return QMainWindow::eventFilter(watched, event);
}

void LetterDeskWindow::openSettings()
{
    // The Settings window is made once; its close callback only hides it, and later calls show it
    // again.
    if (!m_settingsWindow) {
        m_settingsWindow = new QWidget(this, Qt::Window);
        m_settingsWindow->setWindowTitle(QStringLiteral("Settings"));
        StudioSettingsOptions options;
        options.usesWendleLayout = false;
        options.showsStorage = true;
        auto *view = new StudioSettingsView(m_preferences, options, [this] { m_settingsWindow->hide(); });
        auto *layout = new QVBoxLayout(m_settingsWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        m_settingsWindow->setFixedSize(StudioSettingsView::designSize);
    }
    // Reporting again on each opening rechecks whether the folder still exists.
    reportStorage(m_storageMessage);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void LetterDeskWindow::changeLibraryLocation()
{
    const QString source = m_repository.rootPath();
    QDir start(source);
    // The dialog starts in the folder that holds the current library.
    start.cdUp();
    // Parented to the Settings window when it exists, so that it opens over it.
    const QString chosen = QFileDialog::getExistingDirectory(m_settingsWindow ? m_settingsWindow : this,
        QStringLiteral("Choose a New or Empty Folder for Your Letters"), start.path());
    if (chosen.isEmpty())
        return;
    // The copy must hold the letter as it stands now.
    if (!saveNow())
        return;
    try {
        PageRepository moved = LibraryLocation::copyLibrary(source, QDir(chosen).absolutePath());
        // The repository is replaced only after the copy succeeds; on an exception the old
        // repository and the remembered folder stay, and the error text is shown in the Storage
        // section.
        m_repository = std::move(moved);
        // main reads this on a later launch that names no folder.
        QSettings().setValue(libraryFolderKey, m_repository.rootPath());
        reportStorage(QStringLiteral("Your letters now live in %1. The previous folder stays as it was.")
                          .arg(m_repository.rootPath()));
    } catch (const std::exception &error) {
        reportStorage(QString::fromUtf8(error.what()));
    }
}

void LetterDeskWindow::reportStorage(const std::optional<QString> &message)
{
    m_storageMessage = message;
    bool available = true;
    try {
        // Any exception from the check marks the folder unavailable.
        LibraryLocation::validateExistingLibrary(m_repository.rootPath(), *m_repository.fileManager());
    } catch (const std::exception &) {
        available = false;
    }
    // setStorage announces a change only when something differs, and applyPreferences then returns
    // early because the preferences are unchanged.
    m_preferences->setStorage(m_repository.rootPath(), available, message);
}

void LetterDeskWindow::focusModeChanged(bool focusMode)
{
    m_side->setVisible(!focusMode);
    m_tools->setVisible(!focusMode);
    // placeDesk reads the stage's new focus mode into the desk's look.
    placeDesk();
}

void LetterDeskWindow::exportLetter()
{
    if (m_current < 0 || m_current >= m_letters.size())
        return;
    const Page &page = m_letters[m_current];
    // Characters that file names on common systems reject become '-'; for example "Re: Plans?"
    // gives "Re- Plans-".
    QString name = page.title().simplified();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    // An empty or all-blank title gives "Letter".
    if (name.isEmpty())
        name = QStringLiteral("Letter");
    // The documents folder, or home where there is none (the dialog would open wherever the
    // program was started).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Text"),
        QDir(folder).filePath(name + QStringLiteral(".md")),
        QStringLiteral("Markdown (*.md);;Plain text (*.txt)"));
    if (path.isEmpty())
        return;
    // Markdown keeps the letter's emphasis as marks; plain text is the letters alone.
    const QString text
        = path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? page.text() : page.markdownText();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // file survives a failed write.
    QSaveFile file(path);
    // The checks stop at the first failing step, so errorString describes that step.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        QMessageBox::warning(this, QStringLiteral("Export Text"),
            QStringLiteral("The letter could not be exported to %1: %2").arg(path, file.errorString()));
    }
}

void LetterDeskWindow::closeEvent(QCloseEvent *event)
{
    // The window stays open while the current letter cannot be saved; saveNow has already shown
    // the warning.
    if (!saveNow()) {
        event->ignore();
        return;
    }
    event->accept();
}
