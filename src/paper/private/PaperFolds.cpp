#include "PaperFolds.h"

#include "MarkdownImages.h"
#include "MarkdownPaperAssets.h"
#include "MarkdownPaperImages.h"
#include "MarkdownPaperMarkup.h"
#include "MarkdownPaperTable.h"
#include "PaperBaseStyles.h"
#include "PaperFonts.h"

#include <QMultiHash>
#include <QTextCharFormat>

#include <limits>
#include <memory>
#include <optional>

namespace {

using Markup = MarkdownPaperMarkup;

void moveTable(PaperFolds::Fold &fold, const Markup::Table &table)
{
    for (qsizetype row = 0; row < table.rows.size(); ++row)
        fold.elements[row]->moveTo(table.rows[row].range);
    fold.elements.last()->moveTo(table.separator);
    if (const std::shared_ptr<MarkdownPaperTable> paperTable = fold.elements.first()->table())
        paperTable->moveTo(table);
}

// Whether a table folded before, built anew as `now`, draws every row it shares with it as
// before: as many rows, the same columns and alignments, and the same fitted widths.
bool sameColumns(const PaperFolds::Fold &before, const Markup::Table &table, const MarkdownPaperTable &now)
{
    if (before.elements.size() != table.rows.size() + 1)
        return false;
    const std::shared_ptr<MarkdownPaperTable> old = before.elements.first()->table();
    if (!old || old->source().alignments != table.alignments
        || old->source().rows.size() != table.rows.size())
        return false;
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        if (old->source().rows[row].isHeader != table.rows[row].isHeader)
            return false;
    }
    return old->preferredWidths() == now.preferredWidths()
        && old->minimumRowHeight() == now.minimumRowHeight();
}

} // namespace

void PaperFolds::clear()
{
    m_folds.clear();
    m_sources.clear();
    m_tableCount = 0;
}

void PaperFolds::build(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
    const MarkdownPaperAssets &assets, MarkdownPaperImages &images)
{
    fold(markup, text, base, assets, images, 0, std::numeric_limits<qsizetype>::max(), 0);
}

bool PaperFolds::follow(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
    const MarkdownPaperAssets &assets, MarkdownPaperImages &images, qsizetype from, qsizetype to,
    qsizetype delta)
{
    return fold(markup, text, base, assets, images, from, to, delta);
}

bool PaperFolds::fold(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
    const MarkdownPaperAssets &assets, MarkdownPaperImages &images, qsizetype from, qsizetype to,
    qsizetype delta)
{
    constexpr qsizetype end = std::numeric_limits<qsizetype>::max();
    const qsizetype oldTo = to == end ? end : to - delta;
    const auto inside = [&](qsizetype location) { return location >= from && location < to; };
    // Old folds in the stretch folded again may be taken again when their source reads the same.
    QMultiHash<QString, qsizetype> previous;
    for (qsizetype i = 0; i < m_folds.size(); ++i) {
        const qsizetype location = m_folds[i].range.location;
        if (location >= from && location < oldTo)
            previous.insert(m_sources.value(i), i);
    }
    QList<bool> taken(m_folds.size(), false);
    const auto reusable = [&](const QString &key, qsizetype elementCount) -> const Fold * {
        const QList<qsizetype> candidates = previous.values(key);
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (!taken[*it] && m_folds[*it].elements.size() == elementCount) {
                taken[*it] = true;
                return &m_folds[*it];
            }
        }
        return nullptr;
    };

    QList<Fold> folds;
    QStringList sources;
    const QFont paperFont = base.hasProperty(QTextFormat::FontFamilies) ? base.font() : QFont(QString(), 18);
    const MarkdownPaperTable::FormatForEmphasis formatFor
        = [base](TextEmphasis emphasis) { return PaperBaseStyles::emphasisFormat(base, emphasis); };
    const qsizetype tableGrow = markup.tables.size() - m_tableCount;
    for (qsizetype t = 0; t < markup.tables.size(); ++t) {
        const Markup::Table &table = markup.tables[t];
        if (!inside(table.range.location)) {
            // Outside the stretch: the same table as before, at the same place in the list.
            const bool before = table.range.location < from;
            const qsizetype old = before ? t : t - tableGrow;
            const qsizetype by = before ? 0 : delta;
            if (old < 0 || old >= m_tableCount
                || m_folds[old].range != TextRange {table.range.location - by, table.range.length})
                return false;
            Fold fold {table.range, m_folds[old].elements};
            if (by != 0)
                moveTable(fold, table);
            folds.append(fold);
            sources.append(m_sources.value(old));
            continue;
        }
        const QString key = QStringLiteral("table:") + text.mid(table.range.location, table.range.length);
        if (const Fold *old = reusable(key, table.rows.size() + 1)) {
            Fold fold {table.range, old->elements};
            moveTable(fold, table);
            folds.append(fold);
            sources.append(key);
            continue;
        }
        auto paperTable = std::make_shared<MarkdownPaperTable>(table, paperFont, inkOf(base), formatFor);
        // A row edited inside a table whose columns keep their widths leaves the other rows
        // drawn as they were: they keep their elements, so that only the edited row is styled
        // and laid out again.
        const Fold *same = nullptr;
        for (qsizetype i = 0; i < m_tableCount && !same; ++i) {
            if (!taken[i] && m_folds[i].range.location == table.range.location
                && sameColumns(m_folds[i], table, *paperTable)) {
                taken[i] = true;
                same = &m_folds[i];
            }
        }
        const std::shared_ptr<MarkdownPaperTable> oldTable = same ? same->elements.first()->table() : nullptr;
        Fold fold {table.range, {}};
        for (qsizetype row = 0; row < table.rows.size(); ++row) {
            const QSharedPointer<MarkdownPaperElement> &kept = same ? same->elements[row] : nullptr;
            if (kept && oldTable->source().rows[row].cells == table.rows[row].cells) {
                kept->retarget(paperTable, table.rows[row].range);
                fold.elements.append(kept);
                continue;
            }
            fold.elements.append(QSharedPointer<MarkdownPaperElement>::create(
                MarkdownPaperElement::Row {paperTable, row}, table.rows[row].range));
        }
        if (same) {
            same->elements.last()->retarget(paperTable, table.separator);
            fold.elements.append(same->elements.last());
        } else {
            fold.elements.append(QSharedPointer<MarkdownPaperElement>::create(
                MarkdownPaperElement::Separator {paperTable}, table.separator));
        }
        folds.append(fold);
        sources.append(key);
    }
    const qsizetype tableCount = folds.size();
    if (!markup.images.isEmpty()) {
        std::optional<MarkdownImages> resolver;
        qsizetype oldImage = m_tableCount;
        for (const Markup::Image &image : markup.images) {
            if (!inside(image.range.location)) {
                // Outside the stretch: the picture as it was folded, if it was.
                const qsizetype by = image.range.location < from ? 0 : delta;
                const TextRange was {image.range.location - by, image.range.length};
                while (oldImage < m_folds.size() && m_folds[oldImage].range.location < was.location)
                    ++oldImage;
                if (oldImage < m_folds.size() && m_folds[oldImage].range == was) {
                    const Fold &old = m_folds[oldImage];
                    if (by != 0)
                        old.elements.first()->moveTo(image.range);
                    folds.append({image.range, old.elements});
                    sources.append(m_sources.value(oldImage));
                    ++oldImage;
                }
                continue;
            }
            if (!resolver) {
                QList<ScopedImageAccess> grants;
                if (assets.access)
                    grants.append(*assets.access);
                resolver.emplace(assets.documentURL.value_or(QUrl()), grants);
            }
            const QImage picture = images.image(image.destination, *resolver);
            if (picture.isNull())
                continue;
            const QString key = QStringLiteral("image:") + text.mid(image.range.location, image.range.length);
            const Fold *old = reusable(key, 1);
            if (old
                && std::get<MarkdownPaperElement::Image>(old->elements.first()->content()).image.cacheKey()
                    == picture.cacheKey()) {
                old->elements.first()->moveTo(image.range);
                folds.append({image.range, old->elements});
            } else {
                folds.append({image.range,
                    {QSharedPointer<MarkdownPaperElement>::create(
                        MarkdownPaperElement::Image {picture}, image.range)}});
            }
            sources.append(key);
        }
    }
    m_folds = std::move(folds);
    m_sources = std::move(sources);
    m_tableCount = tableCount;
    return true;
}
