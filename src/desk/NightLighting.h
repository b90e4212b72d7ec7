#pragma once

#include <QImage>
#include <QSize>

/// The dark around the lamp at night: black at opacity 0.8 over the whole paper with the lamp's
/// footprint around the typing head cut out of it. One image, kept until its size, head, rail,
/// warmth or intensity changes, since moving the capsule along a line changes none of them more
/// than a few times a second.
class NightLighting {
public:
    struct Key {
        QSize size;
        int headX = 0;
        int railY = 0;
        double warmth = 0;
        double intensity = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };

    /// The image for `key`, made again only when the key differs from the last one.
    const QImage &image(const Key &key);
    /// How many images were made, for tests.
    int builds() const { return m_builds; }

    static QImage build(const Key &key);

private:
    Key m_key;
    QImage m_image;
    int m_builds = 0;
};
