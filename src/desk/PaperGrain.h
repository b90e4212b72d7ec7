#pragma once

#include <QImage>
#include <QString>

/// The classic paper's grain: a tileable value-noise tile of 512 × 512 pixels at device pixel
/// ratio 2. The application draws the copy compiled into its resources ("paper-grain"), which
/// `generate()` made; a missing or unreadable resource gives no grain, and the paper is drawn
/// untextured.
class PaperGrain {
public:
    static inline const QString resourcePath = QStringLiteral(":/desk/paper-grain.png");

    /// The resource, loaded once per process; null when it is missing.
    static const QImage &tile();
    /// Loads a grain tile from `path`; null when there is none.
    static QImage load(const QString &path);
    /// The grain as the generator draws it.
    static QImage generate();
};
