#pragma once

#include "TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

/// A fenced code block's delimiter line: the run of three or more backticks or tildes that opens
/// or closes it. The editor asks it, on every shortcut candidate, whether a position lies inside
/// fenced code, where Markdown shortcuts must not apply; it reads the text directly and never
/// parses the document.
class MarkdownFence {
public:
    /// A fence for a marker of three or more backticks, or three or more tildes, and nothing else.
    static std::optional<MarkdownFence> fromMarker(QStringView marker);

    /// The fence that this paragraph opens (with no fence open) or closes (with closing given).
    static std::optional<MarkdownFence> delimiter(
        QStringView text, TextRange paragraph, const std::optional<MarkdownFence> &closing = std::nullopt);

    /// Whether position lies on a line of a fenced code block: its opening line, its body or its
    /// closing line. A position at the very end of the text is literal while a fence is open.
    static bool isLiteral(QStringView text, qsizetype position);

    QString marker() const { return QString(m_length, QChar(m_character)); }
    QChar character() const { return QChar(m_character); }
    qsizetype length() const { return m_length; }

    friend bool operator==(const MarkdownFence &, const MarkdownFence &) = default;

private:
    MarkdownFence(char16_t character, qsizetype length)
        : m_character(character)
        , m_length(length)
    {
    }

    static std::optional<MarkdownFence> delimiterLine(
        const char16_t *p, const char16_t *end, const std::optional<MarkdownFence> &closing);

    char16_t m_character;
    qsizetype m_length;
};
