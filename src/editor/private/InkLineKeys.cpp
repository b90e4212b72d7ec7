#include "InkLineKeys.h"

#include "MarkdownFence.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

std::optional<MarkdownLinePrefix::Edit> InkLineKeys::returnEdit(const QTextCursor &caret)
{
    if (caret.hasSelection())
        return std::nullopt;
    const QTextBlock block = caret.block();
    const int start = block.position();
    std::optional<MarkdownLinePrefix::Edit> edit
        = MarkdownLinePrefix::returnEdit(block.text(), caret.position() - start);
    if (!edit || inFencedCode(caret))
        return std::nullopt;
    edit->from += start;
    edit->to += start;
    return edit;
}

std::optional<int> InkLineKeys::homeTarget(const QTextCursor &caret)
{
    const QTextBlock block = caret.block();
    const int inBlock = caret.position() - block.position();
    // Only the block's first line begins with syntax; on a wrapped line Home keeps its own way.
    const QTextLayout *layout = block.layout();
    if (layout && layout->lineCount() > 1) {
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid() && line.lineNumber() > 0)
            return std::nullopt;
    }
    const QString text = block.text();
    if (!MarkdownLinePrefix::read(text).hasSyntax() || inFencedCode(caret))
        return std::nullopt;
    return block.position() + MarkdownLinePrefix::homeTarget(text, inBlock);
}

bool InkLineKeys::inFencedCode(const QTextCursor &caret)
{
    QTextDocument *document = caret.document();
    if (!document)
        return false;
    // Only the text above and the caret's own line decide, so the rest of a long document is
    // not read. It is read as toPlainText() gives it: line and paragraph breaks as line feeds,
    // non-breaking spaces as spaces.
    const QTextBlock block = caret.block();
    QTextCursor above(document);
    above.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    QString text = above.selectedText();
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0xfdd0: // a frame's start and end
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return MarkdownFence::isLiteral(text, caret.position());
}
