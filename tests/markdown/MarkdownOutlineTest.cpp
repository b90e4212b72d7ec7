/*
 * Checks MarkdownOutline::headings, which lists a document's headings with level, plain-text
 * title, source range, slug and id. The expected values show slugs numbered per repeat, ids formed
 * from the slug and the range start, and ranges counted in UTF-16 units over the heading's first
 * line only. The corpus test ties the outline to MarkdownHTML by comparing slugs and levels with
 * the rendered heading tags.
 */
#include "MarkdownOutline.h"

#include <gtest/gtest.h>

#include "MarkdownHTML.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Arguments follow MarkdownHeading's field order: id, level, title, range as {start, length},
// slug.
MarkdownHeading heading(const char *id, int level, const char *title, SourceRange range, const char *slug)
{
    return {QString::fromUtf8(id), level, QString::fromUtf8(title), range, QString::fromUtf8(slug)};
}

TEST(MarkdownOutline, repeatedTitlesGetTheAnchorsOfThePage)
{
    // Repeats get slugs with -1 and -2 appended. Each id is the slug, a hyphen and the range
    // start: "a-0", "a-1-4", "a-2-9".
    EXPECT_EQ(MarkdownOutline::headings(QStringLiteral("# A\n## A\n# A\n")),
        (QList {heading("a-0", 1, "A", {0, 3}, "a"), heading("a-1-4", 2, "A", {4, 4}, "a-1"),
            heading("a-2-9", 1, "A", {9, 3}, "a-2")}));
}

TEST(MarkdownOutline, titlesArePlainText)
{
    const QList<MarkdownHeading> headings = MarkdownOutline::headings(
        QStringLiteral("# `code` and *em*\n\n## ![](pic.png)\n\n### ![Chart](c.png) [link](u) <b>x</b>\n"));
    ASSERT_EQ(headings.size(), 3);
    EXPECT_EQ(headings[0].title, QStringLiteral("code and em"));
    // A heading made only of an image without alt text gets a placeholder title and the slug
    // "heading".
    EXPECT_EQ(headings[1].title, QStringLiteral("Untitled Heading"));
    EXPECT_EQ(headings[1].slug, QStringLiteral("heading"));
    EXPECT_EQ(headings[2].title, QStringLiteral("Chart link x"));
}

TEST(MarkdownOutline, rangesAreTheFirstLineInUtf16Units)
{
    // The emoji counts as two units and each CRLF as two, so "Title" starts at 5+1+2+2+2 = 12. The
    // setext range stops after "Title". "> ## Ünï" starts at 12+7+10+7 = 36, with the quote marker
    // inside its 8 units.
    const QString source = QStringLiteral("Intro 😀\r\n\r\nTitle\r\nover two\r\n=====\r\n> ## Ünï\r\n");
    EXPECT_EQ(MarkdownOutline::headings(source),
        (QList {heading("title-over-two-12", 1, "Title over two", {12, 5}, "title-over-two"),
            heading("ünï-36", 2, "Ünï", {36, 8}, "ünï")}));
    EXPECT_EQ(source.mid(36, 8), QStringLiteral("> ## Ünï"));
}

TEST(MarkdownOutline, emptyOrHeadinglessSourcesHaveNoEntries)
{
    EXPECT_TRUE(MarkdownOutline::headings(QString()).isEmpty());
    // The indented "# code" is a code block, not a heading.
    EXPECT_TRUE(MarkdownOutline::headings(QStringLiteral("text\n\n    # code\n")).isEmpty());
}

TEST(MarkdownOutline, slugsMatchTheRenderedAnchorsAcrossTheCorpus)
{
    // Captures the level and id of each rendered heading tag in page order, so they can be
    // compared entry by entry with the outline.
    static const QRegularExpression tag(QStringLiteral("<h([1-6]) id=\"([^\"]*)\">"));
    const QDir corpus(QStringLiteral(WENDLE_TEST_DATA "/markdown/corpus"));
    for (const QString &name : corpus.entryList({QStringLiteral("*.md")})) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        QStringList anchors;
        QStringList levels;
        for (auto match = tag.globalMatch(MarkdownHTML::render(source, {}, MarkdownHTML::ColorTheme::light));
             match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            levels.append(next.captured(1));
            anchors.append(next.captured(2));
        }
        QStringList slugs;
        QStringList outlineLevels;
        for (const MarkdownHeading &entry : MarkdownOutline::headings(source)) {
            slugs.append(entry.slug);
            outlineLevels.append(QString::number(entry.level));
        }
        EXPECT_EQ(slugs, anchors) << name.toStdString();
        EXPECT_EQ(outlineLevels, levels) << name.toStdString();
    }
}

} // namespace
