#include "MarkdownLabelIndex.h"

#include <algorithm>

namespace {

// Moves kept before every entry is brought up to date: a question applies at most this many to
// each entry it reads, and settling costs a walk over all entries this seldom.
constexpr qsizetype movesKept = 64;

} // namespace

void MarkdownLabelIndex::restart()
{
    m_built = true;
    m_defined.clear();
    m_used.clear();
    m_unsure.clear();
    m_moves.clear();
}

void MarkdownLabelIndex::add(qsizetype start, const MarkdownReferenceLabels &labels)
{
    if (!m_built || labels.isEmpty())
        return;
    const Entry entry {start, int(m_moves.size())};
    for (const quint64 key : labels.definedKeys)
        m_defined[key].append(entry);
    for (const quint64 key : labels.usedKeys)
        m_used[key].append(entry);
    if (labels.unsure)
        m_unsure.append(entry);
}

void MarkdownLabelIndex::replaced(qsizetype from, qsizetype oldEnd, qsizetype delta)
{
    if (!m_built)
        return;
    m_moves.append({from, oldEnd, delta});
    if (m_moves.size() >= movesKept)
        settle();
}

std::optional<qsizetype> MarkdownLabelIndex::now(const Entry &entry) const
{
    qsizetype start = entry.start;
    for (qsizetype i = entry.moves; i < m_moves.size(); ++i) {
        const Move &move = m_moves[i];
        if (start >= move.oldEnd)
            start += move.delta;
        else if (start >= move.from)
            return std::nullopt;
    }
    return start;
}

void MarkdownLabelIndex::settle()
{
    const auto update = [this](QList<Entry> &entries) {
        qsizetype kept = 0;
        for (const Entry &entry : std::as_const(entries)) {
            if (const std::optional<qsizetype> start = now(entry))
                entries[kept++] = {*start, 0};
        }
        entries.resize(kept);
        // A block labelled again without moving is listed twice.
        std::sort(entries.begin(), entries.end(), [](Entry a, Entry b) { return a.start < b.start; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                          [](Entry a, Entry b) { return a.start == b.start; }),
            entries.end());
    };
    for (QHash<quint64, QList<Entry>> *byKey : {&m_defined, &m_used}) {
        for (auto it = byKey->begin(); it != byKey->end();) {
            update(*it);
            it = it->isEmpty() ? byKey->erase(it) : std::next(it);
        }
    }
    update(m_unsure);
    m_moves.clear();
}

QList<qsizetype> MarkdownLabelIndex::find(const QList<quint64> &defined, const QList<quint64> &used) const
{
    QList<qsizetype> found;
    const auto collect = [&](const QList<Entry> &entries) {
        for (const Entry &entry : entries) {
            if (const std::optional<qsizetype> start = now(entry))
                found.append(*start);
        }
    };
    for (const quint64 key : defined) {
        const auto it = m_defined.constFind(key);
        if (it != m_defined.cend())
            collect(*it);
    }
    for (const quint64 key : used) {
        const auto it = m_used.constFind(key);
        if (it != m_used.cend())
            collect(*it);
    }
    collect(m_unsure);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
