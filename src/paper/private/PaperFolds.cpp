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

#include <memory>

void PaperFolds::clear()
{
    m_folds.clear();
    m_sources.clear();
}

void PaperFolds::build(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
    const MarkdownPaperAssets &assets, MarkdownPaperImages &images)
{
    using Markup = MarkdownPaperMarkup;
    QMultiHash<QString, qsizetype> previous;
    for (qsizetype i = 0; i < m_folds.size(); ++i)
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

    QList<Fold> folds;
    QStringList sources;
    const QFont paperFont = base.hasProperty(QTextFormat::FontFamilies) ? base.font() : QFont(QString(), 18);
    const MarkdownPaperTable::FormatForEmphasis formatFor
        = [base](TextEmphasis emphasis) { return PaperBaseStyles::emphasisFormat(base, emphasis); };
    for (const Markup::Table &table : markup.tables) {
        const QString key = QStringLiteral("table:") + text.mid(table.range.location, table.range.length);
        if (const Fold *old = reusable(key, table.rows.size() + 1)) {
            Fold fold {table.range, old->elements};
            for (qsizetype row = 0; row < table.rows.size(); ++row)
                fold.elements[row]->moveTo(table.rows[row].range);
            fold.elements.last()->moveTo(table.separator);
            if (const std::shared_ptr<MarkdownPaperTable> paperTable = fold.elements.first()->table())
                paperTable->moveTo(table);
            folds.append(fold);
            sources.append(key);
            continue;
        }
        auto paperTable = std::make_shared<MarkdownPaperTable>(table, paperFont, inkOf(base), formatFor);
        Fold fold {table.range, {}};
        for (qsizetype row = 0; row < table.rows.size(); ++row) {
            fold.elements.append(QSharedPointer<MarkdownPaperElement>::create(
                MarkdownPaperElement::Row {paperTable, row}, table.rows[row].range));
        }
        fold.elements.append(QSharedPointer<MarkdownPaperElement>::create(
            MarkdownPaperElement::Separator {paperTable}, table.separator));
        folds.append(fold);
        sources.append(key);
    }
    if (!markup.images.isEmpty()) {
        QList<ScopedImageAccess> grants;
        if (assets.access)
            grants.append(*assets.access);
        MarkdownImages resolver(assets.documentURL.value_or(QUrl()), grants);
        for (const Markup::Image &image : markup.images) {
            const QImage picture = images.image(image.destination, resolver);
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
}
