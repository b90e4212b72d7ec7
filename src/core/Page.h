// A piece of writing: identity, dates, an optional title, the text and its emphasis runs.
#pragma once

#include "PageDecodingError.h"
#include "TextFormatRun.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

/// The one record that holds a piece of writing. It guards its own consistency: any list of
/// runs handed to it is sorted, filtered and masked against the current text before it is
/// stored, so readers can rely on the runs being ordered, non-overlapping, non-empty, inside the
/// text, on surrogate-pair boundaries and carrying only known flags. It also derives the display
/// title, a file-name-safe export name, a short preview and word and character counts.
class Page {
public:
    /// `modifiedAt` defaults to `createdAt`. Dates are kept in UTC.
    Page(const QUuid &id, const QDateTime &createdAt,
        const std::optional<QDateTime> &modifiedAt = std::nullopt, const QString &text = {},
        const QList<TextFormatRun> &formatting = {});

    QUuid id() const { return m_id; }
    QDateTime createdAt() const { return m_createdAt; }
    QDateTime modifiedAt() const { return m_modifiedAt; }
    void setModifiedAt(const QDateTime &modifiedAt);

    const std::optional<QString> &privateTitle() const { return m_privateTitle; }
    /// Trims each line of `title` and joins the non-blank ones with single spaces; an empty result
    /// clears the private title.
    void setPrivateTitle(const QString &title);

    const QString &text() const { return m_text; }
    /// Discards every run: runs only make sense for the text they were made on. Set the text
    /// first and the runs second.
    void setText(const QString &text);

    /// The validated runs, empty when there are none.
    QList<TextFormatRun> formatting() const;
    void setFormatting(const QList<TextFormatRun> &runs);

    /// The private title when there is one, else the opening-line title.
    QString title() const;
    /// The first non-blank line, trimmed and cut to 64 characters, or "Untitled letter".
    QString openingLineTitle() const;
    /// A file name made from the opening line, ignoring the private title.
    QString exportName() const;
    /// The first two sentences (or the first 140 characters), white space collapsed, with "...".
    QString preview() const;
    std::int64_t wordCount() const;
    /// The page as Markdown: runs become emphasis markers or inline HTML tags (PageMarkdown).
    QString markdownText() const;
    /// A new page from Markdown, its emphasis markers turned into runs (PageMarkdown).
    static Page fromMarkdown(const QString &markdown);
    /// User-perceived characters (extended grapheme clusters).
    std::int64_t characterCount() const;

    /// Keeps the runs that fit `text`, in location order, with their emphasis masked to the known
    /// flags. A run that overlaps an earlier kept run, is empty, reaches outside the text or cuts a
    /// surrogate pair is dropped whole, never clipped.
    static QList<TextFormatRun> validated(const QList<TextFormatRun> &runs, const QString &text);

    bool operator==(const Page &) const = default;

private:
    QUuid m_id;
    QDateTime m_createdAt;
    QDateTime m_modifiedAt;
    std::optional<QString> m_privateTitle;
    QString m_text;
    // Absent rather than empty when there are no runs, so equality and the coded form agree.
    std::optional<QList<TextFormatRun>> m_storedFormatting;
};

/// Keys in the order id, createdAt, modifiedAt, text, privateTitle, formatting; the last two only
/// when present. Dates as IsoDateTime text, the identity upper-case hyphenated.
nlohmann::ordered_json toJson(const Page &page);
/// Strict about the identity, the dates and the text (the first missing key in that order is the
/// one reported); tolerant about the private title and the runs, which are dropped when unreadable.
/// Throws PageDecodingError.
Page pageFromJson(const nlohmann::ordered_json &json);
/// Parses JSON text first; text that is not JSON throws PageDecodingError (dataCorrupted).
Page pageFromJsonText(const QByteArray &jsonText);
