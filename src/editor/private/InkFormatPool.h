#pragma once

#include <QHash>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

/// Equal character formats made apart, shared: the styling of a long document repeats a few
/// dozen formats over every block, and each copy made on its own holds its own properties, most
/// of what a styled block costs in memory.
class InkFormatPool {
public:
    /// The pool's copy of a format equal to `format`, which becomes it when there is none.
    QTextCharFormat shared(const QTextCharFormat &format);
    /// Replaces every range's format by the pool's copy.
    void share(QList<QTextLayout::FormatRange> &ranges);
    qsizetype size() const { return m_count; }

private:
    QHash<quint64, QList<QTextCharFormat>> m_formats;
    qsizetype m_count = 0;
};
