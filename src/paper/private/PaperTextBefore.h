#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>

/// The text before an edit, told by the text after it and what the edit replaced, so that a long
/// document is neither copied nor compared whole for every key.
class PaperTextBefore {
public:
    PaperTextBefore(const QString &now, qsizetype editStart, qsizetype editEnd, QStringView replaced)
        : m_now(now)
        , m_editStart(editStart)
        , m_replacedEnd(editStart + replaced.size())
        , m_delta(editEnd - m_replacedEnd)
        , m_replaced(replaced)
    {
    }

    qsizetype size() const { return m_now.size() - m_delta; }
    bool startsWithByteOrderMark() const { return size() > 0 && at(0) == QChar(0xFEFF); }

    // Appends [from, from + length) of the text before to `out`.
    void appendTo(QString &out, qsizetype from, qsizetype length) const
    {
        const qsizetype end = from + length;
        if (from < m_editStart)
            out += QStringView(m_now).mid(from, std::min(end, m_editStart) - from);
        const qsizetype inFrom = std::max(from, m_editStart);
        const qsizetype inTo = std::min(end, m_replacedEnd);
        if (inFrom < inTo)
            out += m_replaced.mid(inFrom - m_editStart, inTo - inFrom);
        const qsizetype tail = std::max(from, m_replacedEnd);
        if (tail < end)
            out += QStringView(m_now).mid(tail + m_delta, end - tail);
    }
    QString mid(qsizetype from, qsizetype length) const
    {
        QString out;
        out.reserve(length);
        appendTo(out, from, length);
        return out;
    }

private:
    QChar at(qsizetype i) const
    {
        if (i < m_editStart)
            return m_now[i];
        if (i < m_replacedEnd)
            return m_replaced[i - m_editStart];
        return m_now[i + m_delta];
    }

    const QString &m_now;
    const qsizetype m_editStart;
    const qsizetype m_replacedEnd;
    const qsizetype m_delta; // how much longer the text after is
    const QStringView m_replaced;
};
