#pragma once

#include "MarkdownInsertionEdit.h"

#include <QList>
#include <QString>

#include <optional>

/// One of the ready-made pieces of Markdown the Insert menu puts into a document: a heading of a
/// level, a list, a quote, a code block, a divider, a footnote, a link or an image. Each becomes a
/// single text edit from the document text and the selection, with its placeholder selected.
class MarkdownInsertion {
public:
    enum Kind {
        heading,
        bulletList,
        numberedList,
        taskList,
        quote,
        codeBlock,
        divider,
        link,
        image,
        footnote
    };

    /// A heading's level is clamped to 1…6; other kinds ignore it.
    constexpr MarkdownInsertion(Kind kind, int level = 1)
        : m_kind(kind)
        , m_level(kind == heading ? (level < 1 ? 1
                          : level > 6          ? 6
                                               : level)
                                  : 0)
    {
    }

    /// The block insertions in menu order, after the headings.
    static QList<MarkdownInsertion> blocks();
    /// The insertions that replace the selection in place.
    static QList<MarkdownInsertion> inlines();
    /// The insertion a menu item carries ("heading2", "bulletList", …), if `rawValue` names one.
    static std::optional<MarkdownInsertion> fromRawValue(QStringView rawValue);

    constexpr Kind kind() const { return m_kind; }
    constexpr int level() const { return m_level; }
    QString rawValue() const;
    /// The menu title: "Heading 2", "Bulleted List", "Block Quote", …
    QString title() const;
    /// The name of its undo step: "Insert " and the title.
    QString undoName() const;
    bool isInline() const { return m_kind == link || m_kind == image; }

    /// The edit that inserts this into `text` with `selection` selected (UTF-16 offsets).
    MarkdownInsertionEdit edit(const QString &text, TextRange selection) const;

    /// The destination a new link starts with, selected for the writer to type over.
    static QString linkPlaceholder();

    friend constexpr bool operator==(MarkdownInsertion, MarkdownInsertion) = default;

private:
    Kind m_kind;
    int m_level;
};
