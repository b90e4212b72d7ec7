#pragma once

#include "MarkdownPaperMarkup.h"
#include "MarkdownPaperRescan.h"
#include "PaperBaseStyles.h"

#include <QString>
#include <QTextCharFormat>

#include <memory>
#include <optional>

class PaperBlockMap;

/// The whole scan of a long text, and the base styles of every block from it, made between
/// events while the paper shows the scan of the stretch around the caret.
class PaperWholeScan {
public:
    /// Starts the scan of `text`; it keeps a copy, as the text may change meanwhile.
    void start(const QString &text) { m_scanning = std::make_unique<MarkdownPaperRescan::Whole>(text); }
    /// Whether the scan or the base styles from it are still to come.
    bool active() const { return m_scanning || m_markup; }
    /// Whether the text is still being scanned.
    bool parsing() const { return bool(m_scanning); }
    void forget();

    /// Goes on with the scan and the base styles of `blocks` from it for about `budgetNs`, for
    /// `text`, which is scanned anew if it changed since the start. True once both are done.
    bool advance(qint64 budgetNs, const QString &text, const QTextCharFormat &baseFormat,
        qreal pixelsPerPoint, const PaperBlockMap &blocks);
    /// Once advance() is done: hands over the markup and the base styles, and forgets them.
    void take(MarkdownPaperMarkup &markup, PaperBaseStyles &styles);

private:
    std::unique_ptr<MarkdownPaperRescan::Whole> m_scanning; // the whole scan still to come
    std::optional<MarkdownPaperMarkup> m_markup; // its markup, while its base styles are built
    PaperBaseStyles m_styles;
    int m_styled = 0; // blocks of m_styles built
};
