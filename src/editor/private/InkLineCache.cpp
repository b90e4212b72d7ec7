#include "InkLineCache.h"

InkLineCache::InkLineCache(qsizetype maxBytes)
    : m_pictures(maxBytes)
{
}

void InkLineCache::setBasis(quint64 basis)
{
    if (basis != m_basis) {
        m_pictures.clear();
        m_seen.clear();
        m_basis = basis;
    }
}

const InkLineCache::Picture *InkLineCache::insert(const Key &key, Picture picture)
{
    const qsizetype cost = std::max<qsizetype>(picture.image.sizeInBytes(), 1);
    if (cost > m_pictures.maxCost())
        return nullptr;
    auto *stored = new Picture(std::move(picture));
    // QCache deletes what it cannot keep.
    if (!m_pictures.insert(key, stored, cost))
        return nullptr;
    return stored;
}

bool InkLineCache::wanted(const Key &key)
{
    if (m_seen.remove(key))
        return true;
    // Keys of lines long gone pile up otherwise; forgetting them costs a second direct draw.
    if (m_seen.size() >= 4096)
        m_seen.clear();
    m_seen.insert(key);
    return false;
}
