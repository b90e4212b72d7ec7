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
    const QTextDocument *document = caret.document();
    return document && MarkdownFence::isLiteral(document->toPlainText(), caret.position());
}
