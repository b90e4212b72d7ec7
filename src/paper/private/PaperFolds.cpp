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

// The elements are shared with the layout's styles: moved, never copied. `by` says how far
// when the table is only moved, so that its drawn table need not take a copy of it.
void moveTable(const PaperFolds::Fold &fold, const Markup::Table &table, std::optional<qsizetype> by = {})
{
    const QList<QSharedPointer<MarkdownPaperElement>> &elements = fold.elements;
    for (qsizetype row = 0; row < table.rows.size(); ++row)
        elements[row]->moveTo(table.rows[row].range);
    elements.last()->moveTo(table.separator);
    if (const std::shared_ptr<MarkdownPaperTable> paperTable = elements.first()->table()) {
        if (by)
            paperTable->moveBy(*by);
        else
            paperTable->moveTo(table);
    }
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
    // The folds are edited in place: those before the stretch stay, those after are moved, and
    // only the stretch's are made again, so that a key in a long document with many tables costs
    // no copy of them all. Tables and pictures are each in text order, so each kind's stretch is
    // one run of the list.
    const auto runOf = [](const auto &list, qsizetype begin, qsizetype stop, const auto &locationOf,
                           qsizetype runFrom, qsizetype runTo) {
        const auto at = [&](qsizetype position) {
            qsizetype i = begin;
            qsizetype n = stop - begin;
            while (n > 0) {
                const qsizetype half = n / 2;
                if (locationOf(list[i + half]) < position) {
                    i += half + 1;
                    n -= half + 1;
                } else {
                    n = half;
                }
            }
            return i;
        };
        return std::pair<qsizetype, qsizetype> {at(runFrom), at(runTo)};
    };
    const auto foldLocation = [](const Fold &fold) { return fold.range.location; };

    const auto [oldTableFrom, oldTableTo] = runOf(m_folds, 0, m_tableCount, foldLocation, from, oldTo);
    const auto [oldImageFrom, oldImageTo]
        = runOf(m_folds, m_tableCount, m_folds.size(), foldLocation, from, oldTo);
    const auto [tableFrom, tableTo] = runOf(
        markup.tables, 0, markup.tables.size(),
        [](const Markup::Table &table) { return table.range.location; }, from, to);
    const qsizetype tableGrow = markup.tables.size() - m_tableCount;
    if (tableTo - tableFrom != oldTableTo - oldTableFrom + tableGrow)
        return false;
    // Outside the stretch: the same tables as before, at the same places in the list.
    for (qsizetype t = 0; t < markup.tables.size(); ++t) {
        if (t == tableFrom)
            t = tableTo;
        if (t >= markup.tables.size())
            break;
        const Markup::Table &table = markup.tables[t];
        const bool before = t < tableFrom;
        const qsizetype old = before ? t : t - tableGrow;
        const qsizetype by = before ? 0 : delta;
        if (old < 0 || old >= m_tableCount
            || m_folds[old].range != TextRange {table.range.location - by, table.range.length})
            return false;
    }

    // Old folds in the stretch folded again may be taken again when their source reads the same.
    QMultiHash<QString, qsizetype> previous;
    for (qsizetype i = oldTableFrom; i < oldTableTo; ++i)
        previous.insert(m_sources.value(i), i);
    for (qsizetype i = oldImageFrom; i < oldImageTo; ++i)
        previous.insert(m_sources.value(i), i);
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

    QList<Fold> tableFolds;
    QStringList tableSources;
    const QFont paperFont = base.hasProperty(QTextFormat::FontFamilies) ? base.font() : QFont(QString(), 18);
    const MarkdownPaperTable::FormatForEmphasis formatFor
        = [base](TextEmphasis emphasis) { return PaperBaseStyles::emphasisFormat(base, emphasis); };
    const auto looks = std::make_shared<MarkdownPaperTable::Looks>();
    for (qsizetype t = tableFrom; t < tableTo; ++t) {
        const Markup::Table &table = markup.tables[t];
        const QString key = QStringLiteral("table:") + text.mid(table.range.location, table.range.length);
        if (const Fold *old = reusable(key, table.rows.size() + 1)) {
            Fold fold {table.range, old->elements};
            moveTable(fold, table);
            tableFolds.append(fold);
            tableSources.append(key);
            continue;
        }
        auto paperTable = std::make_shared<MarkdownPaperTable>(table, paperFont, inkOf(base), formatFor, looks);
        // A row edited inside a table whose columns keep their widths leaves the other rows
        // drawn as they were: they keep their elements, so that only the edited row is styled
        // and laid out again.
        const Fold *same = nullptr;
        for (qsizetype i = oldTableFrom; i < oldTableTo && !same; ++i) {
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
        tableFolds.append(fold);
        tableSources.append(key);
    }

    QList<Fold> imageFolds;
    QStringList imageSources;
    std::optional<MarkdownImages> resolver;
    for (const Markup::Image &image : markup.images) {
        if (!inside(image.range.location))
            continue;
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
            imageFolds.append({image.range, old->elements});
        } else {
            imageFolds.append({image.range,
                {QSharedPointer<MarkdownPaperElement>::create(
                    MarkdownPaperElement::Image {picture}, image.range)}});
        }
        imageSources.append(key);
    }

    // The folds after the stretch move by the edit; the old stretch's make way for the new.
    if (delta != 0) {
        for (qsizetype t = tableTo; t < markup.tables.size(); ++t) {
            Fold &fold = m_folds[t - tableGrow];
            fold.range = markup.tables[t].range;
            moveTable(fold, markup.tables[t], delta);
        }
        for (qsizetype i = oldImageTo; i < m_folds.size(); ++i) {
            Fold &fold = m_folds[i];
            fold.range.location += delta;
            std::as_const(fold.elements).first()->moveTo(fold.range);
        }
    }
    const auto replace = [](auto &list, qsizetype at, qsizetype count, auto &&with) {
        const qsizetype common = std::min<qsizetype>(count, with.size());
        for (qsizetype i = 0; i < common; ++i)
            list[at + i] = std::move(with[i]);
        if (count > with.size())
            list.remove(at + common, count - common);
        else if (with.size() > count)
            list.insert(at + common, with.size() - common, {});
        for (qsizetype i = common; i < with.size(); ++i)
            list[at + i] = std::move(with[i]);
    };
    // Pictures first, so that the tables' change leaves their places in the list alone.
    replace(m_folds, oldImageFrom, oldImageTo - oldImageFrom, imageFolds);
    replace(m_sources, oldImageFrom, oldImageTo - oldImageFrom, imageSources);
    replace(m_folds, oldTableFrom, oldTableTo - oldTableFrom, tableFolds);
    replace(m_sources, oldTableFrom, oldTableTo - oldTableFrom, tableSources);
    m_tableCount += tableGrow;
    return true;
}
