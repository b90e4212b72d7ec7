#pragma once

#include <QPointer>
#include <QToolBar>

class CommandDispatcher;
class QLineEdit;
class QToolButton;

/// The toolbar of a document window: the document's name (click to rename it in place, with a
/// menu of Save, Save As… and Rename… beside it), the application's logo, the outline, the view
/// mode, the writing font and the settings. Its controls send commands like the menus do.
class DocumentToolbar : public QToolBar {
    Q_OBJECT
public:
    DocumentToolbar(CommandDispatcher &dispatcher, QWidget *parent = nullptr);

    void setHeaderName(const QString &name);
    QString shownName() const;

    /// Shows the rename field holding `name`, all selected, remembering where the focus was.
    void beginRename(const QString &name);
    bool isRenaming() const;
    /// Hides the rename field; with `restoringFocus` the focus goes back where it was before.
    void closeNameField(bool restoringFocus);
    QLineEdit *nameField() const { return m_nameField; }
    QToolButton *nameButton() const { return m_nameButton; }
    QToolButton *optionsButton() const { return m_optionsButton; }
    QToolButton *outlineButton() const { return m_outlineButton; }

Q_SIGNALS:
    /// Return was pressed in the rename field.
    void renameRequested(const QString &name);
    /// The rename field closed, whether the rename goes ahead or not.
    void nameFieldClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void addItem(QWidget *control, const QString &label);
    QToolButton *commandButton(const QString &command, const QVariant &argument = {});
    void refreshIcons();
    void refreshModeSegments();

    CommandDispatcher &m_dispatcher;
    QToolButton *m_nameButton;
    QLineEdit *m_nameField;
    QToolButton *m_optionsButton;
    QToolButton *m_outlineButton = nullptr;
    QToolButton *m_fontButton = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QWidget *m_modes = nullptr;
    QPointer<QWidget> m_focusBeforeRename;
    QString m_headerName;
};
