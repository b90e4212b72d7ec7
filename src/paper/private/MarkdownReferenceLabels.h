#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// The reference labels a stretch of Markdown names, read from its text alone: what stands
/// before "]:" may define a link reference or a footnote, and any other bracketed text may use
/// one ("[x]", "[text][x]", "[^1]"). Labels are folded as the parser compares them (case and
/// runs of blanks), a footnote's keeping its "^". The reading is generous: code and escapes are
/// not told apart, so a label listed may be no label at all, but one the parser sees is listed
/// (a footnote reference closed on a later line lists each label it may be read as).
class MarkdownReferenceLabels {
public:
    MarkdownReferenceLabels() = default;
    explicit MarkdownReferenceLabels(QStringView text);

    QStringList defined; // sorted, each once
    QStringList used; // sorted, each once
    /// A label with letters beyond ASCII, which the parser may fold otherwise than Qt does, or a
    /// footnote reference closed on a later line whose first word is too long to list cut by cut.
    bool unsure = false;
    /// A bit per label of each list (`bits()`), so that lists that cannot meet are told apart
    /// without comparing their labels: a long document's blocks are all asked at every key.
    quint64 definedBits = 0;
    quint64 usedBits = 0;

    bool isEmpty() const { return defined.isEmpty() && used.isEmpty() && !unsure; }
    static bool meets(const QStringList &a, const QStringList &b);
    static quint64 bits(const QStringList &labels);
    static QString fold(QStringView label);

    friend bool operator==(const MarkdownReferenceLabels &, const MarkdownReferenceLabels &) = default;

private:
    void addCutFootnotes(QStringView afterCaret);
};
