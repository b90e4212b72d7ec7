#pragma once

#include <QCache>
#include <QImage>
#include <QPointF>
#include <QSet>
#include <QtGlobal>

/// Pictures of laid-out lines, so that a repaint of lines that did not change costs one image
/// blend each instead of shaping, inking and rasterising every letter again. A line is known by
/// its revision (new whenever it is laid out differently) and the fraction of a pixel its origin
/// lies at (glyphs are rasterised at sub-pixel positions, so a picture is only reused where it
/// would come out the same). Everything else a picture depends on (ink, default colour and font, pixel
/// ratio) is the basis: a new basis forgets every picture.
class InkLineCache {
public:
    struct Key {
        quint64 revision = 0;
        int fractionX = 0; // 1/64 pixel
        int fractionY = 0;

        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.revision, key.fractionX, key.fractionY);
        }
    };

    /// A picture of a line and where its top-left corner goes, in the painter's coordinates
    /// relative to the line's whole-pixel origin.
    struct Picture {
        QImage image;
        QPointF offset;
    };

    explicit InkLineCache(qsizetype maxBytes = 24 * 1024 * 1024);

    /// Forgets every picture when `basis` differs from the last one given.
    void setBasis(quint64 basis);
    const Picture *find(const Key &key) const { return m_pictures.object(key); }
    /// Whether a line is worth a picture: only once it is drawn a second time unchanged. Lines
    /// laid out anew (the one being typed in, syntax just revealed) are drawn directly the first
    /// time, which costs less than making a picture that may never be used.
    bool wanted(const Key &key);
    const Picture *insert(const Key &key, Picture picture);
    void clear()
    {
        m_pictures.clear();
        m_seen.clear();
    }
    qsizetype count() const { return m_pictures.count(); }

private:
    QCache<Key, Picture> m_pictures;
    QSet<Key> m_seen;
    quint64 m_basis = 0;
};
