#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

/// The reference labels a stretch of Markdown names, read from its text alone: what stands
/// before "]:" may define a link reference or a footnote, and any other bracketed text may use
/// one ("[x]", "[text][x]", "[^1]"). Labels are folded as the parser compares them (case and
/// runs of blanks), a footnote's keeping its "^". The reading is generous: code and escapes are
/// not told apart, so a label listed may be no label at all, but one the parser sees is listed
/// (a footnote reference closed on a later line lists each label it may be read as).
class MarkdownReferenceLabels {
public:
    /// A bit per key among 256: lists whose bits do not meet share no label. Wide enough that a
    /// block with a few labels seldom seems to meet a region's, so that few are compared.
    struct Bits {
        std::array<quint64, 4> words {};
        explicit operator bool() const { return (words[0] | words[1] | words[2] | words[3]) != 0; }
        friend Bits operator&(const Bits &a, const Bits &b)
        {
            return {{a.words[0] & b.words[0], a.words[1] & b.words[1], a.words[2] & b.words[2],
                a.words[3] & b.words[3]}};
        }
        friend Bits operator|(const Bits &a, const Bits &b)
        {
            return {{a.words[0] | b.words[0], a.words[1] | b.words[1], a.words[2] | b.words[2],
                a.words[3] | b.words[3]}};
        }
        friend bool operator==(const Bits &, const Bits &) = default;
    };

    MarkdownReferenceLabels() = default;
    explicit MarkdownReferenceLabels(QStringView text);

    QStringList defined; // sorted, each once
    QStringList used; // sorted, each once
    /// A label with letters beyond ASCII, which the parser may fold otherwise than Qt does, or a
    /// footnote reference closed on a later line whose first word is too long to list cut by cut.
    bool unsure = false;
    /// Each list's labels as sorted keys (`keys()`), and a bit per key (`Bits`), so that a long document's
    /// blocks, all asked at every key, are told apart by comparing numbers rather than labels.
    QList<quint64> definedKeys;
    QList<quint64> usedKeys;
    Bits definedBits;
    Bits usedBits;

    bool isEmpty() const { return defined.isEmpty() && used.isEmpty() && !unsure; }
    /// Whether two lists of keys share one. Equal labels have equal keys; two labels sharing a key
    /// are so rare that the few blocks it would scan needlessly do not matter.
    static bool meets(const QList<quint64> &a, const QList<quint64> &b);
    /// A label's key: a hash of it, its lowest bit set for a footnote's.
    static quint64 key(const QString &label);
    static QList<quint64> keys(const QStringList &labels);
    /// Those of `keys` that are footnotes'.
    static QList<quint64> footnoteKeys(const QList<quint64> &keys);
    static Bits bits(const QList<quint64> &keys);
    static QString fold(QStringView label);
    /// Whether a folded label is a footnote's (it keeps its "^").
    static bool isFootnote(const QString &label) { return label.startsWith(u'^'); }

    friend bool operator==(const MarkdownReferenceLabels &, const MarkdownReferenceLabels &) = default;

private:
    void addCutFootnotes(QStringView afterCaret);
};
