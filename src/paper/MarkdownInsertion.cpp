/*
 * Maps each insertion kind to its menu identifier and title through a lookup table, and turns an
 * insertion, the document text and the selection into one edit. Block kinds build a fixed Markdown
 * snippet and leave placement to MarkdownInsertionEdit::block, naming the placeholder word to
 * select. Links and images instead replace the selection in place, escape it as the label and
 * select the destination. Headings have no row in the table: their identifier and title are built
 * from the level.
 */
#include "MarkdownInsertion.h"

namespace {

// One row of the lookup table: a kind with the identifier menu items carry and its menu title,
// both as UTF-16 literals.
struct Named {
    MarkdownInsertion::Kind kind;
    const char16_t *rawValue;
    const char16_t *title;
};

// Nine rows, one for each kind but heading; rawValue() and title() use find()'s result without a
// null check, so every kind other than heading needs a row here.
constexpr Named named[] {
    {MarkdownInsertion::bulletList, u"bulletList", u"Bulleted List"},
    {MarkdownInsertion::numberedList, u"numberedList", u"Numbered List"},
    {MarkdownInsertion::taskList, u"taskList", u"Task List"},
    {MarkdownInsertion::quote, u"quote", u"Block Quote"},
    {MarkdownInsertion::codeBlock, u"codeBlock", u"Code Block"},
    {MarkdownInsertion::divider, u"divider", u"Divider"},
    {MarkdownInsertion::footnote, u"footnote", u"Footnote"},
    {MarkdownInsertion::link, u"link", u"Link"},
    {MarkdownInsertion::image, u"image", u"Image"},
};

// Linear search over the rows; it answers null for heading, which callers handle before calling
// it.
const Named *find(MarkdownInsertion::Kind kind)
{
    for (const Named &entry : named) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

// A label inside link brackets: backslashes first, so the ones added for brackets stay single.
QString escapedLabel(QString label)
{
    // Example: `a]b\` becomes `a]b\\` here and `a\]b\\` after the bracket steps.
    label.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    label.replace(QLatin1Char('['), QStringLiteral("\\["));
    label.replace(QLatin1Char(']'), QStringLiteral("\\]"));
    return label;
}

} // namespace

QList<MarkdownInsertion> MarkdownInsertion::blocks()
{
    return {bulletList, numberedList, taskList, quote, codeBlock, divider, footnote};
}

QList<MarkdownInsertion> MarkdownInsertion::inlines()
{
    return {link, image};
}

std::optional<MarkdownInsertion> MarkdownInsertion::fromRawValue(QStringView rawValue)
{
    // "heading" is seven characters, so an eight-character value has exactly one level character:
    // "heading3" gives level 3, while "heading0", "heading7" and "headingx" (digitValue -1) give
    // nothing rather than a clamped heading.
    if (rawValue.size() == 8 && rawValue.startsWith(u"heading")) {
        const int level = rawValue.at(7).digitValue();
        if (level >= 1 && level <= 6)
            return MarkdownInsertion(heading, level);
        return std::nullopt;
    }
    // Any other identifier must match a row exactly, case included.
    for (const Named &entry : named) {
        if (rawValue == QStringView(entry.rawValue))
            return MarkdownInsertion(entry.kind);
    }
    return std::nullopt;
}

QString MarkdownInsertion::rawValue() const
{
    // Level 2 gives "heading2", which fromRawValue reads back to the same insertion.
    if (m_kind == heading)
        return QStringLiteral("heading%1").arg(m_level);
    return QString::fromUtf16(find(m_kind)->rawValue);
}

QString MarkdownInsertion::title() const
{
    if (m_kind == heading)
        return QStringLiteral("Heading %1").arg(m_level);
    return QString::fromUtf16(find(m_kind)->title);
}

QString MarkdownInsertion::undoName() const
{
    return QStringLiteral("Insert ") + title();
}

QString MarkdownInsertion::linkPlaceholder()
{
    return QStringLiteral("https://example.com");
}

MarkdownInsertionEdit MarkdownInsertion::edit(const QString &text, TextRange selection) const
{
    // The selection's end is the caret that blocks are placed near, clamped so a selection past
    // the text cannot index outside it.
    const qsizetype end = std::clamp<qsizetype>(selection.end(), 0, text.size());
    switch (m_kind) {
    case heading: {
        const QString name = title();
        // Level 2 gives "## Heading 2" with "Heading 2" selected; block() finds the title after
        // the hashes.
        return MarkdownInsertionEdit::block(QString(m_level, u'#') + u' ' + name, text, end, name);
    }
    case bulletList:
        return MarkdownInsertionEdit::block(QStringLiteral("- Item"), text, end, QStringLiteral("Item"));
    case numberedList:
        return MarkdownInsertionEdit::block(QStringLiteral("1. Item"), text, end, QStringLiteral("Item"));
    case taskList:
        return MarkdownInsertionEdit::block(QStringLiteral("- [ ] Item"), text, end, QStringLiteral("Item"));
    case quote:
        return MarkdownInsertionEdit::block(QStringLiteral("> Quote"), text, end, QStringLiteral("Quote"));
    case codeBlock:
        return MarkdownInsertionEdit::block(
            QStringLiteral("```\ncode\n```"), text, end, QStringLiteral("code"));
    case divider:
        // No placeholder to select, so the caret lands after the divider.
        return MarkdownInsertionEdit::block(QStringLiteral("---"), text, end);
    case footnote: {
        // Takes the lowest number whose reference is absent from the text: with "[^1]" and "[^2]"
        // present, the new note is "[^3]".
        int number = 1;
        while (text.contains(QStringLiteral("[^%1]").arg(number)))
            ++number;
        const QString reference = QStringLiteral("[^%1]").arg(number);
        const QString note = QStringLiteral("Footnote text");
        return MarkdownInsertionEdit::block(
            reference + QStringLiteral("\n\n") + reference + QStringLiteral(": ") + note, text, end, note);
    }
    case link:
    case image: {
        // Start is clamped into [0, end], so a location past the end yields an empty label, never
        // a negative length.
        const qsizetype start = std::clamp<qsizetype>(selection.location, 0, end);
        QString label = text.mid(start, end - start);
        if (label.isEmpty())
            label = m_kind == link ? QStringLiteral("Link text") : QStringLiteral("Image description");
        const QString destination = m_kind == link ? linkPlaceholder() : QStringLiteral("image.png");
        const QString opening = (m_kind == link ? QStringLiteral("[") : QStringLiteral("!["))
            + escapedLabel(label) + QStringLiteral("](");
        MarkdownInsertionEdit edit;
        edit.range = {start, end - start};
        edit.replacement = opening + destination + u')';
        edit.selection = {start + opening.size(), destination.size()};
        return edit;
    }
    }
    // Reached only by a value outside the enumeration; the edit is empty.
    return {};
}
