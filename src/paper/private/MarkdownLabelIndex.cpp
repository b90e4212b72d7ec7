#include "MarkdownLabelIndex.h"

#include <algorithm>
#include <limits>

namespace {

// Moves kept before every entry is brought up to date: a question applies at most this many to
// each entry it reads, and settling walks all entries this seldom.
constexpr qsizetype movesKept = 64;

} // namespace

void MarkdownLabelIndex::restart()
{
    m_built = true;
    m_settled.clear();
    m_recent.clear();
    m_recentSorted = 0;
    m_moves.clear();
}

void MarkdownLabelIndex::add(qsizetype start, const MarkdownReferenceLabels &labels)
{
    if (!m_built || labels.isEmpty())
        return;
    const int moves = int(m_moves.size());
    for (const quint64 key : labels.definedKeys)
        m_recent.append({key, start, moves, Kind::defines});
    for (const quint64 key : labels.usedKeys)
        m_recent.append({key, start, moves, Kind::uses});
    if (labels.unsure)
        m_recent.append({0, start, moves, Kind::unsure});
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

void MarkdownLabelIndex::sortRecent() const
{
    if (m_recentSorted == m_recent.size())
        return;
    // What an edit added, a few entries, merged into what was sorted before it.
    std::sort(m_recent.begin() + m_recentSorted, m_recent.end());
    std::inplace_merge(m_recent.begin(), m_recent.begin() + m_recentSorted, m_recent.end());
    m_recentSorted = m_recent.size();
}

void MarkdownLabelIndex::settle()
{
    // The moves made one map of the settled entries' starts: stretches of the text as it was
    // then, each gone or moved by one offset, so that each entry is looked up once rather than
    // moved by every move.
    struct Stretch {
        qsizetype from = 0;
        qsizetype offset = 0;
        bool gone = false;
    };
    constexpr qsizetype beyond = std::numeric_limits<qsizetype>::max();
    QList<Stretch> map {{0, 0, false}};
    for (const Move &move : std::as_const(m_moves)) {
        QList<Stretch> next;
        const auto append = [&next](Stretch stretch, qsizetype to) {
            if (stretch.from >= to)
                return;
            if (!next.isEmpty() && next.back().gone == stretch.gone
                && (stretch.gone || next.back().offset == stretch.offset))
                return;
            next.append(stretch);
        };
        for (qsizetype i = 0; i < map.size(); ++i) {
            const Stretch stretch = map[i];
            const qsizetype to = i + 1 < map.size() ? map[i + 1].from : beyond;
            if (stretch.gone) {
                append(stretch, to);
                continue;
            }
            // Where the move's bounds fall in the old text.
            const qsizetype goneFrom = std::clamp(move.from - stretch.offset, stretch.from, to);
            const qsizetype goneTo
                = move.oldEnd == beyond ? to : std::clamp(move.oldEnd - stretch.offset, goneFrom, to);
            append({stretch.from, stretch.offset, false}, goneFrom);
            append({goneFrom, 0, true}, goneTo);
            append({goneTo, stretch.offset + move.delta, false}, to);
        }
        map = std::move(next);
    }
    const auto settledStart = [&map](qsizetype start) -> std::optional<qsizetype> {
        const auto at = std::partition_point(
            map.cbegin(), map.cend(), [start](const Stretch &stretch) { return stretch.from <= start; });
        if (at == map.cbegin() || (at - 1)->gone)
            return std::nullopt;
        return start + (at - 1)->offset;
    };

    const auto moved = [&](QList<Entry> &entries, bool settled) {
        qsizetype kept = 0;
        for (const Entry &entry : std::as_const(entries)) {
            if (const std::optional<qsizetype> start = settled ? settledStart(entry.start) : now(entry)) {
                Entry &to = entries[kept++];
                to = entry;
                to.start = *start;
                to.moves = 0;
            }
        }
        entries.resize(kept);
    };
    // Moves keep the order of what they leave, so the settled entries stay sorted; the recent
    // ones, moved by different numbers of moves, are sorted again.
    moved(m_settled, true);
    moved(m_recent, false);
    std::sort(m_recent.begin(), m_recent.end());
    QList<Entry> merged;
    merged.reserve(m_settled.size() + m_recent.size());
    std::merge(
        m_settled.cbegin(), m_settled.cend(), m_recent.cbegin(), m_recent.cend(), std::back_inserter(merged));
    // A block labelled again without moving is listed twice.
    merged.erase(std::unique(merged.begin(), merged.end(),
                     [](const Entry &a, const Entry &b) {
                         return a.kind == b.kind && a.key == b.key && a.start == b.start;
                     }),
        merged.end());
    m_settled = std::move(merged);
    m_recent.clear();
    m_recentSorted = 0;
    m_moves.clear();
}

QList<qsizetype> MarkdownLabelIndex::find(const QList<quint64> &defined, const QList<quint64> &used) const
{
    sortRecent();
    QList<qsizetype> found;
    const auto collect = [&](Kind kind, quint64 key) {
        const QList<Entry> *lists[] = {&m_settled, &m_recent};
        for (const QList<Entry> *entries : lists) {
            const auto from = std::lower_bound(entries->cbegin(), entries->cend(), Entry {key, 0, 0, kind},
                [](const Entry &a, const Entry &b) {
                    return std::tie(a.kind, a.key) < std::tie(b.kind, b.key);
                });
            for (auto it = from; it != entries->cend() && it->kind == kind && it->key == key; ++it) {
                if (const std::optional<qsizetype> start = now(*it))
                    found.append(*start);
            }
        }
    };
    for (const quint64 key : defined)
        collect(Kind::defines, key);
    for (const quint64 key : used)
        collect(Kind::uses, key);
    collect(Kind::unsure, 0);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}
