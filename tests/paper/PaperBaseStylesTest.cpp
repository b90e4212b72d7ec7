/*
 * Checks that PaperBaseStyles gives each block the same style and digest whether a long Markdown
 * text is built in one call or one block at a time. A build of a single block must still see the
 * list or quote container that surrounds it.
 */
#include "private/PaperBaseStyles.h"

#include "MarkdownPaperMarkup.h"
#include "private/PaperBlockMap.h"

#include <gtest/gtest.h>

#include <QFont>

TEST(PaperBaseStyles, a_long_text_built_a_stretch_at_a_time_styles_each_block_as_built_alone)
{
    // A list and a quote long enough that stretches end inside them: each block's look comes from
    // the container around it, which a stretch must still see.
    QString text;
    for (int section = 0; section < 3; ++section) {
        text += QStringLiteral("# Section %1\n\nA paragraph with *emphasis* and `code`.\n\n").arg(section);
        for (int i = 0; i < 2600; ++i)
            text += i % 3 == 2 ? QStringLiteral("  - nested **item** %1 of a long list\n").arg(i)
                               : QStringLiteral("- item %1 of a long list with [a link](x)\n").arg(i);
        text += u'\n';
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("> quoted line %1 of a long quote, *some* of it\n").arg(i);
        text += QStringLiteral("\n```\ncode\n```\n\n");
    }
    // The text must exceed two stretches, so that stretch boundaries fall inside the long list and
    // quote.
    ASSERT_GT(text.size(), 2 * PaperBaseStyles::spanCharacters);
    const MarkdownPaperMarkup markup(text);
    PaperBlockMap blocks;
    blocks.setText(text);
    QTextCharFormat base;
    base.setFont(QFont(QStringLiteral("Nimbus Mono PS"), 12));

    PaperBaseStyles whole;
    whole.build(base, 1.0, text, markup, blocks, 0, blocks.count() - 1, 0);
    ASSERT_EQ(whole.size(), blocks.count());
    // Starting from a copy of the whole build, each block is rebuilt by itself over it. Any block
    // whose style depends on context outside its own range would then differ from the whole build.
    PaperBaseStyles alone = whole;
    for (int block = 0; block < blocks.count(); ++block)
        alone.build(base, 1.0, text, markup, blocks, block, block, 0);
    ASSERT_EQ(alone.size(), blocks.count());
    int styled = 0;
    for (int block = 0; block < blocks.count(); ++block) {
        ASSERT_EQ(whole.style(block), alone.style(block)) << block;
        ASSERT_EQ(whole.digest(block), alone.digest(block)) << block;
        styled += whole.style(block).isEmpty() ? 0 : 1;
    }
    // More than half the blocks must carry a style, so the equality above is not met by empty
    // styles alone.
    EXPECT_GT(styled, blocks.count() / 2);
}
