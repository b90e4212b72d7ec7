/*
 * Runs the whole scan of a long text in time-limited slices: first the parse, then the base styles
 * of the blocks, built in runs. advance() is called again until it returns true, then take() hands
 * both results over and resets the state through forget().
 */
#include "PaperWholeScan.h"

#include "PaperBlockMap.h"

#include <QElapsedTimer>

#include <algorithm>

void PaperWholeScan::forget()
{
    m_scanning.reset();
    m_markup.reset();
    m_styles.clear();
    m_styled = 0;
}

bool PaperWholeScan::advance(qint64 budgetNs, const QString &text, const QTextCharFormat &baseFormat,
    qreal pixelsPerPoint, const PaperBlockMap &blocks)
{
    QElapsedTimer clock;
    clock.start();
    if (m_scanning) {
        if (m_scanning->advance(budgetNs))
            return false;
        m_markup = m_scanning->take();
        // If the text changed since start(), the scanned markup is replaced by a whole parse of
        // the current text, done right here.
        if (m_scanning->text() != text)
            m_markup = MarkdownPaperRescan::whole(text);
        m_scanning.reset();
        m_styled = 0;
    }
    // Base styles in runs of blocks, so that a long text's take no slice long.
    const int count = blocks.count();
    constexpr int run = 2048;
    while (m_styled < count) {
        if (clock.nsecsElapsed() >= budgetNs)
            return false;
        const int last = std::min(m_styled + run, count) - 1;
        // The first run uses buildOnly and later runs use build from m_styled; with 5000 blocks
        // the runs cover 0–2047, 2048–4095 and 4096–4999.
        if (m_styled == 0)
            m_styles.buildOnly(baseFormat, pixelsPerPoint, text, *m_markup, blocks, 0, last);
        else
            m_styles.build(baseFormat, pixelsPerPoint, text, *m_markup, blocks, m_styled, last, 0);
        m_styled = last + 1;
    }
    return true;
}

void PaperWholeScan::take(MarkdownPaperMarkup &markup, PaperBaseStyles &styles)
{
    markup = std::move(*m_markup);
    styles = std::move(m_styles);
    forget();
}
