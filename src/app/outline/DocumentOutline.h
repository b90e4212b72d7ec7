#pragma once

#include "commands/CommandTarget.h"

#include <QObject>
#include <QPointer>

class MarkdownDocument;
class OutlinePopoverView;
class QWidget;

/// The outline command of a document window: opens the popover of the document's headings under
/// the toolbar's outline button (or at the top of the window when the toolbar is hidden), closes
/// it when asked again, and reveals the chosen heading in the editor and the preview.
class DocumentOutline : public QObject, public CommandTarget {
    Q_OBJECT
public:
    /// `content` is the window's content, where the popover hangs without its button.
    DocumentOutline(MarkdownDocument *document, QWidget *content, QObject *parent = nullptr);
    ~DocumentOutline() override;

    /// The control the popover hangs from while it is shown in the same window.
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }
    void toggle();
    bool isShown() const;
    OutlinePopoverView *popover() const;

    // CommandTarget
    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

private:
    bool hasSheet() const;
    void close();

    MarkdownDocument *m_document;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_anchor;
    QPointer<OutlinePopoverView> m_popover;
};
