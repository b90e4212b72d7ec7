/*
 * Lays out and draws fixed sample text with an InkLayoutManager installed as the layout of a
 * private QTextDocument. update(preferences) sets the font, ink colour, line spacing and worn-ink
 * options, reloads the text and lays it out at once. resizeEvent re-wraps the text at the new
 * width. paintEvent centres the laid-out block vertically and draws it in m_ink. The layout's
 * update signal repaints the widget.
 */
#include "InkSampleView.h"

#include "InkLayoutManager.h"
#include "SettingsStyling.h"
#include "WritingFontLookup.h"

#include <QPainter>
#include <QTextDocument>

InkSampleView::InkSampleView(QWidget *parent)
    : QWidget(parent)
    , m_storage(new QTextDocument(this))
    , m_inkLayout(new InkLayoutManager(m_storage))
{
    // Clicks pass through to whatever lies beneath the sample.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_storage->setDocumentMargin(0);
    m_storage->setUndoRedoEnabled(false);
    // Without its paint device the layout shapes text at 72 dpi.
    m_inkLayout->setPaintDevice(this);
    m_inkLayout->setLinePicturesEnabled(false);
    m_inkLayout->setTextInsets(0, 0);
    m_storage->setDocumentLayout(m_inkLayout);
    // The page is the widget's width, at least 1 pixel, and 1e6 high, so the text wraps only
    // horizontally.
    m_storage->setPageSize(QSizeF(std::max(width(), 1), 1e6));
    connect(m_inkLayout, &QAbstractTextDocumentLayout::update, this, [this] { QWidget::update(); });
}

InkSampleView::~InkSampleView() = default;

void InkSampleView::update(const WritingPreferences &preferences)
{
    // Sized in pixels, as the paper sizes its type.
    QFont font = WritingFontLookup::font(preferences.writingFont, preferences.fontSize);
    // Converts the pixel size to points: 16 px at 96 dpi gives 16 * 72 / 96 = 12 pt. The max
    // guards against a zero dpi.
    font.setPointSizeF(preferences.fontSize * 72.0 / std::max(logicalDpiY(), 1));
    // Letter spacing set at all keeps the shaper from joining letters into ligatures.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    m_ink = SettingsStyling::ribbonColor(preferences.ribbon);
    // Ink strength becomes the ink's alpha.
    m_ink.setAlphaF(float(preferences.inkStrength));
    m_storage->setDefaultFont(font);
    // Line spacing is 0.34 of the size: 16 px gives 5.44 px.
    m_inkLayout->setLineSpacing(preferences.fontSize * 0.34);
    m_inkLayout->setWornInk(preferences.wornInk);
    m_inkLayout->setInkBuildup(preferences.inkBuildup);
    // The text is reset after the font and layout options are set, and laid out at once so
    // usedHeight is current right after this call.
    m_storage->setPlainText(sampleText);
    m_inkLayout->ensureLaidOut();
    QWidget::update();
}

double InkSampleView::usedHeight() const
{
    return m_inkLayout->documentSize().height();
}

void InkSampleView::resizeEvent(QResizeEvent *)
{
    // The same width rule as the constructor; without it the text would keep wrapping at the old
    // width.
    m_storage->setPageSize(QSizeF(std::max(width(), 1), 1e6));
    m_inkLayout->ensureLaidOut();
}

void InkSampleView::paintEvent(QPaintEvent *)
{
    m_inkLayout->ensureLaidOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double used = usedHeight();
    // Centres the block vertically: height 84 with 50 used shifts it down 17; taller text starts
    // at 0 and runs past the bottom.
    painter.translate(0, std::max((height() - used) / 2, 0.0));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_ink);
    context.clip = QRectF(0, 0, width(), used);
    // A negative position draws no text cursor.
    context.cursorPosition = -1;
    m_inkLayout->draw(&painter, context);
}
