#pragma once

#include "CommandTarget.h"
#include "EditorHost.h"

class QTextEdit;

/// A plain text editor standing in for the typewriter paper: the page's Markdown as text in the
/// writing font, wired to the document and the notifications the way the paper is.
class EditorArea : public EditorHost, public CommandTarget {
    Q_OBJECT
public:
    explicit EditorArea(QWidget *parent = nullptr);

    void setPage(const QUuid &pageId, const QString &text) override;
    QUuid pageId() const override { return m_pageId; }
    QString text() const override;
    void setWritingPreferences(const WritingPreferences &preferences) override;
    void setShowsRawMarkdown(bool shows) override;
    bool finishEditing() override;
    QTextEdit *textView() const override { return m_text; }

    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

    /// The line ending a text mostly uses: "\r\n", "\r" or "\n".
    static QString dominantLineEnding(const QString &text);

private:
    QString shownText() const;
    void notified(const QString &name, const QVariant &object, const QVariantMap &userInfo);
    void reportScroll();

    QTextEdit *m_text;
    QUuid m_pageId;
    /// The text widget knows only "\n"; edits are reported with the page's own line ending.
    QString m_lineEnding = QStringLiteral("\n");
    bool m_settingText = false;
};
