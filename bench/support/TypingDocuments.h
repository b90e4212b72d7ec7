#pragma once

#include <QString>
#include <QStringList>

/// The Markdown the typing benchmark types into, each kind the same for the same size on every
/// run: "bench" (headings, paragraphs, lists, quotes, fenced code and tables in proportions of
/// ordinary notes), "novel" (chapters as headings, long paragraphs with footnotes and link
/// references, a few quotes, footnotes after each chapter and the link definitions at the end) and
/// "notes" (nested and task lists, quotes, fenced code, tables, references listed at the end).
class TypingDocuments {
public:
    static QStringList kinds()
    {
        return {QStringLiteral("bench"), QStringLiteral("novel"), QStringLiteral("notes")};
    }
    /// About `bytes` of the kind; empty for a kind not known.
    static QString make(const QString &kind, qsizetype bytes);

    static QString bench(qsizetype bytes);
    static QString novel(qsizetype bytes);
    static QString notes(qsizetype bytes);
};
