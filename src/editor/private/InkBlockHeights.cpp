#include "InkBlockHeights.h"

#include <algorithm>

void InkBlockHeights::splice(int first, int removed, int inserted, double estimate)
{
    first = std::clamp(first, 0, count());
    removed = std::clamp(removed, 0, count() - first);
    inserted = std::max(inserted, 0);
    const auto at = m_heights.begin() + first;
    m_heights.erase(at, at + removed);
    m_heights.insert(m_heights.begin() + first, std::size_t(inserted), estimate);
    const auto exactAt = m_exact.begin() + first;
    m_exact.erase(exactAt, exactAt + removed);
    m_exact.insert(m_exact.begin() + first, std::size_t(inserted), std::uint8_t(0));
    m_tops.resize(m_heights.size() + 1);
    invalidateFrom(first);
}

void InkBlockHeights::reset(int count, double estimate)
{
    m_heights.assign(std::size_t(std::max(count, 0)), estimate);
    m_exact.assign(m_heights.size(), 0);
    m_tops.assign(m_heights.size() + 1, 0.0);
    m_validTops = 0;
}

bool InkBlockHeights::setHeight(int block, double height, bool exact)
{
    m_exact[block] = exact ? 1 : 0;
    if (m_heights[block] == height)
        return false;
    m_heights[block] = height;
    invalidateFrom(block);
    return true;
}

void InkBlockHeights::markAllInexact()
{
    std::fill(m_exact.begin(), m_exact.end(), std::uint8_t(0));
}

int InkBlockHeights::nextInexact(int from) const
{
    const auto it = std::find(m_exact.begin() + std::clamp(from, 0, count()), m_exact.end(), 0);
    return it == m_exact.end() ? -1 : int(it - m_exact.begin());
}

double InkBlockHeights::top(int block) const
{
    block = std::clamp(block, 0, count());
    validateTops(block);
    return m_tops[block];
}

int InkBlockHeights::blockAt(double y) const
{
    if (m_heights.empty())
        return -1;
    validateTops(count());
    // The last block whose top is at or above y.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.begin() + count(), y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, count() - 1);
}

void InkBlockHeights::validateTops(int upTo) const
{
    for (int i = m_validTops; i < upTo; ++i)
        m_tops[i + 1] = m_tops[i] + m_heights[i];
    m_validTops = std::max(m_validTops, upTo);
}

void InkBlockHeights::invalidateFrom(int block)
{
    m_validTops = std::min(m_validTops, block);
}
