#pragma once

#include "LetterStrikeAnimator.h"
#include "LetterStrikeDirection.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

class QTextEdit;

/// The letter strike overlay: a transparent widget laid over a text view's viewport that, each
/// time a letter is typed, draws a copy of it flying in from above or below its place and
/// striking the paper, in a little under half a second. It never changes the text, takes no
/// mouse events and animates with one frame timer that runs only while a strike lives.
///
/// The text view creates one overlay on its viewport and, for each insertion:
///   1. before inserting, asks `letter(inserted, typing, composing)` which letter to strike;
///   2. after inserting, when a letter came back and no text is marked, calls
///      `showAfterInsertion(letter, textView)`.
/// A table cell editor passes its own text edit to the overlay of the paper view, so the strike
/// is not clipped to the small cell. A host that already knows where the glyph stands can call
/// `strike()` directly.
class WendleLetterStrike : public QWidget {
    Q_OBJECT

public:
    /// Lays the overlay over `viewport` and keeps it covering it. `clock` (monotonic seconds)
    /// replaces the real clock, for tests.
    explicit WendleLetterStrike(QWidget *viewport, LetterStrikeAnimator::Clock clock = {});
    ~WendleLetterStrike() override;

    /// The letter to strike for text being inserted, or none. `typing`: the insertion comes from
    /// a plain key press; `composing`: text was marked by an input method before the insertion.
    /// Whitespace never strikes; a longer insertion strikes only when it commits a composition,
    /// and then its last character (a whole grapheme cluster).
    static std::optional<QString> letter(const QString &inserted, bool typing, bool composing);

    /// The whole user-perceived character (grapheme cluster) of `text` that holds `index`, as
    /// [start, end) in UTF-16 units; an empty range when `index` is outside the text.
    static std::pair<qsizetype, qsizetype> characterRange(const QString &text, qsizetype index);

    /// Which way letters fly in; `below` until the host says otherwise.
    void setDirection(LetterStrikeDirection direction);
    LetterStrikeDirection direction() const { return m_direction; }

    /// With reduced motion a strike neither moves nor scales: the letter only shows and fades.
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }

    /// Strikes the character just before `textView`'s caret once the current event has been
    /// handled, so the insertion and its layout are complete. Nothing happens when the caret is
    /// at the start, when the character there no longer equals `letter`, when it is laid out
    /// with no width (hidden Markdown syntax), when it is outside the visible area, or when the
    /// text view is gone by then. Its font and ink are the ones the text is drawn with.
    void showAfterInsertion(const QString &letter, QTextEdit *textView);

    /// Strikes `letter` drawn in `font` and `ink` (its alpha is ignored), whose baseline starts
    /// at `baselineOrigin` (the left end of its advance) in the viewport's coordinates. Returns
    /// whether a strike was started: nothing starts while the overlay is hidden or when the point
    /// lies outside the viewport.
    bool strike(const QString &letter, const QFont &font, const QColor &ink, QPointF baselineOrigin);

    /// Removes every strike at once (for instance when the document is replaced).
    void clear();

    int liveStrikeCount() const { return int(m_animator.strikes().size()); }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A letter filled and outlined once, at the largest size it flies at, in device pixels. The
    // outline is its own image: faded, it darkens the fill it overlaps, as drawn over it.
    struct Picture {
        QImage fill; // null for glyphs without outlines (colour emoji)
        QImage outline;
        QRectF rect; // where both images lie around the baseline's centre, in the letter's units
    };

    struct Glyph {
        QString text;
        QFont font;
        QColor ink;
        Picture picture;
        qreal halfWidth = 0;
        QPointF baseline;
        QRectF bounds;
    };

    Picture picture(
        const QString &letter, const QFont &face, const QColor &ink, qreal halfWidth, qreal emSize);

    void strikeCharacter(const QString &letter, int start, int length, QTextEdit *textView);
    void tick();
    void forget(const std::vector<LetterStrikeAnimator::Strike> &strikes);
    void invalidate(const QRectF &bounds);
    void coverViewport();

    LetterStrikeAnimator m_animator;
    QHash<quint64, Glyph> m_glyphs;
    QHash<QString, Picture> m_pictures; // by letter, face, ink and pixel ratio
    qsizetype m_pictureBytes = 0;
    QTimer m_timer;
    LetterStrikeDirection m_direction = LetterStrikeDirection::below;
    bool m_reduceMotion = false;
};
