#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cmark-gfm.h>

#include <optional>

/// Keeps cmark-gfm 0.29.0.gfm.6 from a quadratic walk: every link it closes walks back over all
/// emphasis delimiters still pending in the same paragraph, so one long paragraph packed with
/// emphasis and links takes minutes. Before parsing, the walk's cost is estimated per paragraph;
/// when the text's total passes a budget that grows with its size, the link brackets of the
/// costliest paragraphs are swapped for a control byte the text does not contain (one byte for
/// one, so every position stays), and after parsing the byte is turned back into "[" wherever
/// the tree holds text. Those paragraphs then show their links as written instead of as links.
class MarkdownBracketGuard {
public:
    struct Masked {
        QByteArray text;
        char placeholder;
    };

    /// The text to parse instead of `utf8`, or nothing when it is affordable as it is.
    static std::optional<Masked> mask(QByteArrayView utf8);
    /// Turns the placeholder back into "[" in every text, code, HTML, link and image of the tree.
    static void restore(cmark_node *root, char placeholder);

    /// The estimated walk of the whole text (for tests).
    static qint64 cost(QByteArrayView utf8);
};
