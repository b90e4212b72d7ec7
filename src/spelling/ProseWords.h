#pragma once

#include "TextRange.h"

#include <QList>
#include <QStringView>

class MarkdownPaperMarkup;

/// Which words of Markdown source are prose to check for spelling. Skipped: syntax characters,
/// code spans and code blocks, URLs, e-mail addresses and autolinks, link destinations and
/// reference labels, HTML tags and entities, footnote labels, tables and pictures (drawn as
/// elements, not as text), words with digits or underscores, all-capitals words (acronyms), and
/// tokens joined by dots or slashes (file names, domains, "e.g.").
///
/// What the paper's markup knows is passed in; the rest is found in the text of one block, so that
/// the raw-source look checks the same prose.
namespace ProseWords {

/// The words to check in `text`, one block of the source, as ranges within it. `notProse` are
/// ranges within the block that the markup marks as not prose.
QList<TextRange> inBlock(QStringView text, const QList<TextRange> &notProse = {});

/// The ranges of the source in `span` that `markup` knows are not prose (syntax characters, code,
/// tables, pictures, task boxes), clipped to `span` and counted from its start.
QList<TextRange> notProse(const MarkdownPaperMarkup &markup, TextRange span);

} // namespace ProseWords
