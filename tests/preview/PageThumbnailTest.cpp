/*
 * Tests PageThumbnail's trimming of long Markdown source and its drawing of a rendered page.
 * leadingPart must stay within sourceLimit, keep over half of it, end on a whole paragraph, leave
 * short text alone, and hard-cut one long line at the limit. The rendered thumbnail must be 192 by
 * 256, with paper colour in its corner.
 */
#include "PageThumbnail.h"

#include <gtest/gtest.h>

#include "PageRenderer.h"

namespace {

TEST(PageThumbnail, keepsWholeParagraphsOfALongDocument)
{
    QString source;
    for (int i = 0; source.size() < 3 * PageThumbnail::sourceLimit; ++i)
        source += QStringLiteral("Paragraph %1 with some words in it.\n\n").arg(i);
    const QString part = PageThumbnail::leadingPart(source);
    EXPECT_LE(part.size(), PageThumbnail::sourceLimit);
    EXPECT_GT(part.size(), PageThumbnail::sourceLimit / 2);
    EXPECT_TRUE(source.startsWith(part));
    EXPECT_TRUE(part.endsWith(QLatin1String("in it.\n"))) << "ends with a whole paragraph";

    EXPECT_EQ(PageThumbnail::leadingPart(QStringLiteral("# Short\n")), QStringLiteral("# Short\n"));
    const QString oneLine(3 * PageThumbnail::sourceLimit, QLatin1Char('x'));
    EXPECT_EQ(PageThumbnail::leadingPart(oneLine).size(), PageThumbnail::sourceLimit);
}

TEST(PageThumbnail, drawsTheTopOfThePageAtTheAskedSize)
{
    const QByteArray html = PageRenderer::page(
        QStringLiteral("# A Heading Large Enough To See\n\nSome text.\n"), QUrl(), std::nullopt, false);
    const QImage thumbnail = PageThumbnail::render(html, 256);
    ASSERT_FALSE(thumbnail.isNull());
    // Only the height 256 is asked for; 192 is three quarters of it.
    EXPECT_EQ(thumbnail.size(), QSize(192, 256));

    // The paper fills the picture and the heading's dark ink shows in its upper part.
    EXPECT_EQ(thumbnail.pixelColor(thumbnail.width() - 2, thumbnail.height() - 2).name(),
        QStringLiteral("#f5f1e4"));
    int ink = 0;
    for (int y = 0; y < thumbnail.height() / 3; ++y) {
        for (int x = 0; x < thumbnail.width(); ++x)
            ink += qGray(thumbnail.pixel(x, y)) < 120;
    }
    EXPECT_GT(ink, 50);
}

} // namespace
