#include "MarkdownPaperRescan.h"

#include <gtest/gtest.h>

#include "PaperTestSupport.h"

#include <QRandomGenerator>

using Markup = MarkdownPaperMarkup;

namespace {

// Plain paragraphs with inline constructs between every kind of block the rescan must leave to
// a full scan.
const QString corpus = QStringLiteral(
    "# A heading\n\n"
    "A paragraph with **bold**, *italic*, `code`, ~~struck~~ and a [link](https://example.org).\n"
    "Its second line has an ![image](pic.png) and www.example.com too.\n\n"
    "- a list item with *emphasis*\n"
    "- [ ] an open task\n\n"
    "> a quote with **bold**\n\n"
    "Another paragraph, which ends here.\n\n"
    "```\nfenced code\n```\n\n"
    "| Key | Sound |\n|---|---|\n| a | down |\n\n"
    "Setext title\n===\n\n"
    "1. first\n2. second\n\n"
    "Last paragraph with _underscores_ and 2026 in it.\n");

struct Edit {
    qsizetype at;
    qsizetype removed;
    QString added;
};

// Applies an edit and checks the rescan against a full scan; true when the rescan answered.
bool editAndCompare(QString &text, Markup &markup, const Edit &edit)
{
    const QString before = text;
    text.replace(edit.at, edit.removed, edit.added);
    const Markup full(text);
    const std::optional<MarkdownPaperRescan::Result> quick
        = MarkdownPaperRescan::after(markup, before, text, edit.at, edit.at + edit.added.size());
    if (quick) {
        EXPECT_EQ(quick->markup, full) << "after editing at " << edit.at << ":\n" << text.toStdString();
        EXPECT_EQ(styleDescriptions(quick->markup, text), styleDescriptions(full, text));
        EXPECT_EQ(paperText(quick->markup, text), paperText(full, text));
        const auto starts = [](const Markup &markup) {
            QList<qsizetype> found;
            for (const Markup::Block &block : markup.blocks)
                found.append(block.start);
            return found;
        };
        EXPECT_EQ(starts(quick->markup), starts(full));
        // The region is whole lines holding the edit (its last line's terminator may be the
        // edit's last character).
        const TextRange region = quick->region;
        const auto lineEnd = [&](qsizetype at) { return text[at] == u'\n' || text[at] == u'\r'; };
        qsizetype covered = region.end();
        if (covered < text.size())
            covered += text.mid(covered, 2) == u"\r\n"_qs ? 2 : 1;
        EXPECT_LE(region.location, edit.at);
        EXPECT_GE(covered, edit.at + edit.added.size());
        EXPECT_TRUE(region.location == 0 || lineEnd(region.location - 1));
        EXPECT_TRUE(region.end() == text.size() || lineEnd(region.end()))
            << region.location << "+" << region.length << " at " << edit.at << " -" << edit.removed << " +"
            << edit.added.toStdString() << "\n"
            << text.toStdString();
    }
    markup = quick ? quick->markup : full;
    return quick.has_value();
}

} // namespace

TEST(MarkdownPaperRescan, typingInAPlainParagraphRescansOnlyItAndMatchesAFullScan)
{
    QString text = corpus;
    Markup markup(text);
    qsizetype at = text.indexOf(u"second line");
    int answered = 0;
    // Letters, a new emphasis, a link and a line break, typed one key at a time, then erased.
    const QString typed = QStringLiteral("so *very* [much](x) \nmore ");
    for (const QChar c : typed) {
        answered += editAndCompare(text, markup, {at, 0, QString(c)}) ? 1 : 0;
        ++at;
    }
    for (qsizetype i = 0; i < typed.size(); ++i)
        answered += editAndCompare(text, markup, {--at, 1, {}}) ? 1 : 0;
    EXPECT_EQ(text, corpus);
    EXPECT_EQ(markup, Markup(corpus));
    EXPECT_EQ(answered, 2 * typed.size()) << "every key in a plain paragraph is rescanned alone";
}

TEST(MarkdownPaperRescan, typingAfterAClosedFenceRescansOnlyTheNewParagraph)
{
    // Writing on at the end of a document whose last block is fenced code (the first letter of a
    // paragraph in blank lines is left to a full scan).
    for (const QString &start : {u"para\n\n```\ncode\n```\n\nm"_qs,
             u"para\n\n~~~~ info\ncode\n~~~~~ \n\nm"_qs, u"  ```cpp\n  code\n  ```\n\n\nm"_qs}) {
        QString text = start;
        Markup markup(text);
        const QString typed = QStringLiteral("ore *words*");
        int answered = 0;
        for (const QChar c : typed)
            answered += editAndCompare(text, markup, {text.size(), 0, QString(c)}) ? 1 : 0;
        EXPECT_EQ(answered, typed.size()) << start.toStdString();
    }
}

TEST(MarkdownPaperRescan, scansWhatReachesBeyondTheParagraphAsFarAsItReaches)
{
    // Each edit changes blocks beside the one it lies in; the rescan answers all of them, agrees
    // with a full scan, and its region reaches the last block that changed (`reach`) but stops
    // before the untouched paragraph at the end.
    struct Case {
        const char *name;
        QString text;
        QString anchor; // the edit goes right after it
        QString added;
        QString reach;
    };
    const QString tail = u"\n\nuntouched *tail*\n"_qs;
    const Case cases[] = {
        {"a heading typed", u"para\n\nx"_qs, u"\n\n"_qs, u"# "_qs, u"x"_qs},
        {"a fence opened runs to the end", u"para\n\nx\n\nmore"_qs, u"\n\n"_qs, u"```"_qs, u"tail*"_qs},
        {"a fence closed", u"```\ncode\n\nmore"_qs, u"code"_qs, u"\n```"_qs, u"tail*"_qs},
        {"a list marker typed under a list", u"- a\n\nx"_qs, u"\n\n"_qs, u"- "_qs, u"x"_qs},
        {"a list item above an indented line", u"- a\n\n  more"_qs, u"- a"_qs, u"b"_qs, u"more"_qs},
        {"an ordered list marker typed", u"para\n\nx"_qs, u"\n\n"_qs, u"1. "_qs, u"x"_qs},
        {"a fence inside a list item", u"para\n\n- x"_qs, u"- "_qs, u"```"_qs, u"x"_qs},
        {"a setext underline", u"title\n\nx"_qs, u"title"_qs, u"\n---"_qs, u"---"_qs},
        {"a table delimiter row", u"a | b\n\nx"_qs, u"a | b"_qs, u"\n|-|-|"_qs, u"|-|-|"_qs},
        {"a link reference used", u"see [x]\n\n[x]: https://example.org"_qs, u"see"_qs, u"!"_qs, u"[x]"_qs},
        {"a reference being defined", u"see [x]\n\ny"_qs, u"\n\n"_qs, u"[x]: /u\n\n"_qs, u"/u"_qs},
        {"an html block above", u"<!--\n\npara\n\n-->"_qs, u"pa"_qs, u"r"_qs, u"para"_qs},
        {"an html block closed", u"<!--\n\npara\n\nend"_qs, u"para"_qs, u"\n-->"_qs, u"tail*"_qs},
        {"a paragraph inside an open fence", u"```\ncode\n\npara"_qs, u"pa"_qs, u"r"_qs, u"tail*"_qs},
        {"an indented line under a list", u"- item\n\n  more"_qs, u"  mo"_qs, u"r"_qs, u"more"_qs},
        {"a quote continued lazily", u"> quote\nlazy"_qs, u"la"_qs, u"z"_qs, u"lazy"_qs},
        {"a paragraph after indented code", u"    code\n\nx"_qs, u"\n\nx"_qs, u"y"_qs, u"x"_qs},
        {"a paragraph after a fence closed too short", u"````\ncode\n```\n\nx"_qs, u"\n\nx"_qs, u"y"_qs,
            u"tail*"_qs},
        {"a backspace joining two paragraphs", u"one\n\ntwo"_qs, u"one\n"_qs, QString(), u"two"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text + tail;
        Markup markup(text);
        const qsizetype at = text.indexOf(c.anchor) + c.anchor.size();
        ASSERT_GE(at, c.anchor.size());
        // The joining case removes the blank line after its anchor.
        const Edit edit {at, c.added.isEmpty() ? 1 : 0, c.added};
        QString after = text;
        after.replace(edit.at, edit.removed, edit.added);
        const std::optional<MarkdownPaperRescan::Result> quick
            = MarkdownPaperRescan::after(markup, text, after, edit.at, edit.at + edit.added.size());
        ASSERT_TRUE(quick);
        EXPECT_EQ(quick->markup, Markup(after));
        const qsizetype reach = after.indexOf(c.reach) + c.reach.size();
        EXPECT_GE(quick->region.end(), reach);
        if (c.reach != u"tail*") {
            EXPECT_LT(quick->region.end(), after.indexOf(u"untouched"));
        }
    }
}

TEST(MarkdownPaperRescan, definitionsReachTheBlocksThatUseTheirLabelsAndNoOthers)
{
    const QString novel = u"# One\n\nShe said[^1] it, see [the map][m].\n\nA plain paragraph.\n\n"
                          u"Another plain one.\n\n[m]: /map.png\n\n[^1]: A *note*.\n"_qs;
    struct Case {
        const char *name;
        QString text;
        Edit edit;
        QString reach; // the region covers it
        QString beyond; // and stops before it
    };
    // A list of definitions: an edit of one reaches only the uses of that one.
    const QString sources
        = u"A [map][m] here.\n\nA [north][n] there.\n\nPlain.\n\n[m]: /map.png\n[n]: /n.png\n"_qs;
    const qsizetype destination = sources.indexOf(u"map.png");
    const qsizetype plain = novel.indexOf(u"plain");
    const qsizetype label = novel.indexOf(u"[m]:") + 1;
    const qsizetype note = novel.indexOf(u"*note*");
    const Case cases[] = {
        {"a plain paragraph in a text with definitions", novel, {plain, 0, u"very "_qs}, u"plain"_qs,
            u"Another"_qs},
        {"a reference renamed", novel, {label, 1, u"n"_qs}, u"[the map]"_qs, QString()},
        {"a footnote's text", novel, {note, 0, u"long "_qs}, u"note"_qs, QString()},
        // Referred to before and after, the footnote's definition shows as it did.
        {"a footnote referred to again", novel, {plain, 0, u"[^1] "_qs}, u"[^1] plain"_qs, u"*note*"_qs},
        {"the first reference to a footnote", u"Intro.\n\nPlain.\n\n[^7]: A *note*.\n\nAfter.\n"_qs,
            {8, 0, u"[^7] "_qs}, u"*note*"_qs, u"After"_qs},
        // Another use of a footnote changes how none of its other uses read.
        {"a paragraph pasted that refers to a footnote referred to elsewhere", novel,
            {novel.indexOf(u"Another"), 0, u"Pasted[^1] [the map][m].\n\n"_qs}, u"Pasted"_qs, u"She said"_qs},
        {"a paragraph pasted that refers to a footnote referred to elsewhere, its definition", novel,
            {novel.indexOf(u"Another"), 0, u"Pasted[^1] [the map][m].\n\n"_qs}, u"Pasted"_qs, u"*note*"_qs},
        // Still referred to elsewhere, the definition shows as it did.
        {"one of two references to a footnote cut",
            u"Intro.\n\nShe said[^7] it.\n\nAgain[^7].\n\n[^7]: A *note*.\n"_qs, {8, 18, QString()},
            QString(), u"*note*"_qs},
        // Its definition is no longer shown, which is no reason to scan everything.
        {"the only reference to a footnote cut",
            u"Intro.\n\nShe said[^7] it.\n\nMiddle.\n\n[^7]: A *note*.\n\nAfter.\n"_qs, {8, 18, QString()},
            u"*note*"_qs, u"After"_qs},
        {"one destination in a list of definitions", sources, {destination, 1, u"b"_qs}, u"[map]"_qs,
            u"[north]"_qs},
        {"one label in a list of definitions renamed", sources, {sources.indexOf(u"[n]:") + 1, 1, u"o"_qs},
            u"[north]"_qs, u"[map]"_qs},
        // A chapter's last paragraph and its footnotes: the parse meets the old one at the first
        // definition, which is not read ahead of the region a second time.
        {"the paragraph before a chapter's footnotes",
            u"One[^1].\n\nTwo[^2] typed.\n\n[^1]: A.\n\n[^2]: B.\n\n[^3]: C.\n\n# Next\n\nThree[^3].\n"_qs,
            {18, 0, u"x"_qs}, u"typed"_qs, u"[^3]: C"_qs},
        // The parser reads "[^ 2]" as a reference to "[^2]".
        {"a footnote referred to with a blank after its caret",
            u"A[^ 2] b.\n\nOther.\n\nPlain.\n\n[^2]: Two\n"_qs, {33, 0, u"x"_qs}, u"xTwo"_qs, u"Other"_qs},
        // A footnote defined before the line where the parse meets the old one, and referred to
        // on that line only inside code that the line's cut hides.
        {"a footnote on the meeting line's cut", u"^\n\r`[^3]\r`"_qs, {1, 0, u"\n[^3]:"_qs}, QString(),
            QString()},
        // The parser moves a footnote defined in a list item out of the list, but the list still
        // holds its lines: once the list is gone they read otherwise.
        // "[^]" is a link label of its own.
        {"a caret alone as a label", u"[^]:2\n\r[^]]"_qs, {1, 1, QString()}, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        Markup markup(text);
        const QString before = text;
        text.replace(c.edit.at, c.edit.removed, c.edit.added);
        const std::optional<MarkdownPaperRescan::Result> quick
            = MarkdownPaperRescan::after(markup, before, text, c.edit.at, c.edit.at + c.edit.added.size());
        ASSERT_TRUE(quick);
        EXPECT_EQ(quick->markup, Markup(text));
        QList<TextRange> regions = quick->alsoScanned;
        regions.prepend(quick->region);
        if (!c.reach.isEmpty()) {
            const qsizetype at = text.indexOf(c.reach);
            EXPECT_TRUE(std::any_of(regions.begin(), regions.end(), [&](TextRange region) {
                return region.location <= at && region.end() >= at + c.reach.size();
            }));
        }
        if (!c.beyond.isEmpty()) {
            const qsizetype at = text.indexOf(c.beyond);
            EXPECT_FALSE(std::any_of(regions.begin(), regions.end(),
                [&](TextRange region) { return region.location <= at && region.end() > at; }));
        }
    }
}

// The blocks naming a label are found by an index that follows the edits: the blocks it lists
// must be found where the edits since have moved them, and labels the parser folds otherwise than
// the index ("\u1E9E" is "ss" to it) must be found all the same.
TEST(MarkdownPaperRescan, theBlocksNamingALabelAreFoundAfterManyEdits)
{
    // Enough keys above everything to move it past what the index keeps unsettled.
    const auto typeAbove = [](QString &text, Markup &markup) {
        for (int i = 0; i < 150 && !HasFailure(); ++i) {
            const QString key = i % 9 == 8 ? u"\n\n"_qs : u"x"_qs;
            EXPECT_TRUE(editAndCompare(text, markup, {text.indexOf(u"lain"), 0, key}));
        }
    };
    QString text = u"Plain.\n\nA [m] and [^1].\n\nFiller.\n\n[m]: /m\n\nFiller.\n\n[^1]: Note.\n"_qs;
    Markup markup(text);
    typeAbove(text, markup);
    // A use typed far from its definition, then the definitions renamed.
    EXPECT_TRUE(editAndCompare(text, markup, {text.indexOf(u"A [m]") + 1, 0, u"y"_qs}));
    EXPECT_TRUE(editAndCompare(text, markup, {text.indexOf(u"[m]:") + 1, 1, u"n"_qs}));
    EXPECT_TRUE(editAndCompare(text, markup, {text.indexOf(u"[^1]:") + 2, 1, u"2"_qs}));

    text = u"Plain.\n\nA link [\u1E9E] here.\n\nFiller.\n\n[SS]: /u\n"_qs;
    markup = Markup(text);
    typeAbove(text, markup);
    editAndCompare(text, markup, {text.indexOf(u"SS]:") + 2, 0, u"x"_qs});
}

TEST(MarkdownPaperRescan, aFootnoteIsReferredToAsInTheWholeText)
{
    // A footnote's definition shows only while something refers to it, and whether "[^3]" refers
    // to it depends on more than the block it stands in.
    struct Case {
        const char *name;
        QString text;
        Edit edit;
    };
    const QString broken = u"Notes\n[^2\nsee here.\n\nPlain\n[^2]: Two.\n"_qs;
    const QString cited = u"[b]: /b\n\n# Title\n\nSee [^3][b].\n\nEnd.\n"_qs;
    const QString cascade = u"See [^3][a].\n\nPlain\n[^3]: Three.\n\nMore.\n\n[a]: /a"_qs;
    const Case cases[] = {
        // The parser takes a reference's label from the columns of its brackets, so one broken
        // over two lines reads as the word after the caret here.
        {"a reference broken over two lines", broken, {broken.indexOf(u" here"), 0, u"]"_qs}},
        // "[^3][a]" is a link where "a" is defined, wherever its definition stands.
        {"a footnote's use read ahead, its link defined elsewhere", cited,
            {cited.size(), 0, u"[^3]: Three.\n"_qs}},
        {"a footnote used before a link defined in a list",
            u"Intro.\n\n- [a]: /a\n\nPlain\n[^3]: Three.\n"_qs, {0, 0, u"[^3][a] "_qs}},
        // Broken over two lines "[^2\n]: n" is a link's definition, not a footnote's, so the
        // first line's "[^2]:" does not define it in place.
        {"a caret label defined as a link below a line that seems to define it",
            u"See [^2].\n\n(cf. [^2]:\n\n[^2]: n\n"_qs, {26, 0, u"\n"_qs}},
        // Without "a" defined the footnote's only use is no link, and its definition shows.
        {"a definition that gave a footnote's only use away", cascade, {cascade.size() - 3, 3, QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        Markup markup(text);
        EXPECT_TRUE(editAndCompare(text, markup, c.edit)) << "rescanned without a full scan";
    }
}

TEST(MarkdownPaperRescan, aFootnoteMovedOutOfAListIsNoPlaceToStop)
{
    // The parser moves "[^3]:: n" out of the list item it is written in; a "]" typed before the
    // list turns it into a paragraph, and the lines under it read otherwise from there on.
    QString text = u"ites [a] and a te[^1].:\r\n\r\n- item [b][a] a\r\n\r\n    [^3]:: n\r\nnd` [^2]\r\n"
                   u"  - nes:ted [`c]\r\n\r\n> q\r\n\r\n[^3]: n\r\nuoted [^1 ![p\r\nic][b]\r\n\r\n[^1]```\r\n"
                   u"[a[^3]]: in\r\nPlain word\r\n\r\n[a]: https:/]/a.org\r /b.png \"t\"\r:\n\r\n\r\n"
                   u"[^3]: n\r\n\r\n\r\n[a]: /x\r\n[^1]: One *note*.\r\n\r[^3]\n^[^2]`: Two\r\n    "_qs;
    Markup markup(text);
    editAndCompare(text, markup, {27, 0, u"]"_qs});
}

TEST(MarkdownPaperRescan, aFootnoteUseIsReadWithTheDefinitionsAroundIt)
{
    // "[^1][a]" is a link to "a", not a reference to the footnote: once the first reference is
    // gone, nothing refers to the note, which a use read without "a" defined would not show.
    QString text = u"She said[^1] it, see [^1][a].\n\nPlain.\n\n[a]: /map\n\n[^1]: A *note*.\n"_qs;
    Markup markup(text);
    editAndCompare(text, markup, {11, 1, QString()});
}

TEST(MarkdownPaperRescan, aFootnoteDefinedInsideAnUnusedOneIsNoPlaceToStop)
{
    // Nothing refers to "[^2]", so the parser drops it, but "[^3]" stays, moved out of it: its
    // line is indented under "[^2]" and reads as code once parsed from there.
    QString text = u"See [^3].\n[^2]: Unused, holding\n\n    [^3]: Three.\n"_qs;
    Markup markup(text);
    EXPECT_TRUE(editAndCompare(text, markup, {0, 0, u"A "_qs}));
}

TEST(MarkdownPaperRescan, aRegionParsesAsItDoesInsideTheWholeText)
{
    // The parser skips a byte-order mark only at the very start of its input, so a region handed
    // to it alone must not start its input.
    struct Case {
        const char *name;
        QString text;
        Edit edit;
    };
    const Case cases[] = {
        {"a mark before a heading's hashes", u"para\n\nx\n"_qs, {6, 0, u"\uFEFF# "_qs}},
        {"a mark typed before a heading's hashes", u"para\n\n# x\n"_qs, {6, 0, u"\uFEFF"_qs}},
        {"a mark before a bullet", u"para\n\nx\n"_qs, {6, 0, u"\uFEFF- "_qs}},
        {"a mark before a fence", u"para\n\nx\n"_qs, {6, 0, u"\uFEFF```"_qs}},
        {"a mark at the start of the text", u"x\n\npara\n"_qs, {0, 0, u"\uFEFF# "_qs}},
        // There the parser skips it, and what follows it opens blocks.
        {"an item after a leading mark, with code and a blank below", u"\uFEFF-  ![p](\n \n"_qs,
            {2, 1, u"    "_qs}},
        {"an html block after a leading mark", u"\uFEFF<!--\n\npara\n\n-->\n"_qs, {9, 0, u"*x*"_qs}},
        // A carriage return alone ends a line for the parser.
        {"a fence opened after a carriage return", u"a\r``\n\npara\n"_qs, {4, 0, u"`"_qs}},
        {"an html block after a carriage return", u"a\r<!--\n\npara\n\n-->\n"_qs, {10, 0, u"*x*"_qs}},
        {"a paragraph inside a fence after a carriage return", u"a\r```\n\npara\n"_qs, {9, 0, u"*x*"_qs}},
        {"a bullet after a carriage return, over an indented line", u"a\r- b\n\n  c *d*\n"_qs,
            {0, 0, u"x"_qs}},
        // Blocks read ahead for their definitions start afresh too: under the list read ahead
        // before it, the code would be the item's paragraph defining "a".
        // Placed by the parser from the text's first line, whatever the region's start.
        {"a paragraph that a table splits off", u"# Title\n\nIntro\n[p]() here\n| x | y |\n|---|---|\n"_qs,
            {15, 0, u"`"_qs}},
        {"indented code read ahead after a list",
            u"Cite [a].\n\n- [b][a]: item\n\n```\n```\n\n    [a]: /code\n[b]: /b\n"_qs, {4, 0, u"d"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        Markup markup(text);
        editAndCompare(text, markup, c.edit);
    }
}

TEST(MarkdownPaperRescan, aParagraphThatTheBracketGuardMayMaskAgreesWithAFullScan)
{
    // The parser's guard turns the brackets of a paragraph into text when its links would cost
    // too much to match, by a budget that grows with the whole text: here the paragraph alone is
    // over its budget and inside the long text it is not. Intraword underscores count as pending
    // emphasis without forming any.
    const QString costly = u"[x](y) "_qs + u"a_"_qs.repeated(3000) + u" "_qs + QString(3000, u']');
    const QString filler = u"Plain words in a long paragraph of filler text.\n\n"_qs.repeated(2500);
    const QStringList starts {filler + costly + u"\n"_qs, costly + u"\n\n"_qs + filler};
    for (const QString &start : starts) {
        QString text = start;
        Markup markup(text);
        const qsizetype at = text.indexOf(u"[x]") + 1;
        editAndCompare(text, markup, {at, 0, u"z"_qs});
        EXPECT_EQ(std::count_if(markup.styles.begin(), markup.styles.end(),
                      [](const Markup::StyledRange &styled) {
                          return std::holds_alternative<Markup::Link>(styled.style);
                      }),
            1);
    }

    // Within the walk that every text is granted the guard lets links be.
    const QString granted = u"a_"_qs.repeated(2895) + QString(2895, u']') + u" [x](y)\n"_qs;
    ASSERT_LE(Markup::bracketWalk(granted), Markup::bracketWalkGranted);
    EXPECT_EQ(styleDescriptions(Markup(granted), granted), QStringList {u"link:[x](y)"_qs});
}

TEST(MarkdownPaperRescan, randomEditsEitherMatchAFullScanOrAskForOne)
{
    const QStringList pieces {u"a"_qs, u" "_qs, u"*"_qs, u"**"_qs, u"`"_qs, u"["_qs, u"]("_qs, u")"_qs,
        u"\n"_qs, u"\n\n"_qs, u"# "_qs, u"- "_qs, u"```"_qs, u"|"_qs, u"<b>"_qs, u"[x]: y"_qs, u"> "_qs,
        u"1. "_qs, u"é"_qs, u"😀"_qs, u"~~"_qs, u"![p](q)"_qs, u"[ ] "_qs, u"    "_qs, u"==="_qs, u"\n- "_qs,
        u"\n* "_qs, u"+ "_qs, u"\n  "_qs, u"\n\n- a"_qs, u"- - -"_qs,
        u"pasted *a*\n\n- b\n  - c\n\n> d\n\n```\ne\n```\n"_qs};
    // Byte-order marks, fences that their container closes, brackets by the dozen, which take a
    // paragraph past the bracket limit, and carriage returns, which end lines too.
    const QStringList rarePieces {u"\uFEFF"_qs, u"\n\n\uFEFF# "_qs, u"\n\n\uFEFF- "_qs, u"\uFEFF- "_qs,
        u"\n> ```"_qs, u"\n- ```"_qs, u"[["_qs, u"]]"_qs, u"*[*a]"_qs, QString(60, u'['), QString(60, u']'),
        u"[a]*b*[c](d) "_qs.repeated(12), u"\r"_qs, u"\r\n"_qs, u"\r```"_qs, u"\r<!--"_qs};
    // Starts with a mark, and has a paragraph a few brackets short of the limit.
    const QString markedCorpus = u'\uFEFF' + corpus + u"\n"_qs + u"[a]*b*[c](d) "_qs.repeated(125) + u"\n"_qs;

    // Edits `start` at random from `seed`, over again from `start` every `restart` steps; one in
    // `rareOneIn` insertions takes a rare piece. Answers how many edits the rescan answered.
    const auto walk = [&](quint32 seed, const QString &start, int rareOneIn, int steps, int restart) {
        QRandomGenerator random(seed);
        QString text = start;
        Markup markup(text);
        int answered = 0;
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            Edit edit;
            edit.at = random.bounded(int(text.size()) + 1);
            if (random.bounded(3) == 0 && edit.at < text.size()) {
                // Mostly backspaces; now and then a cut across blocks.
                const int cut = random.bounded(8) == 0 ? random.bounded(10, 80) : random.bounded(1, 6);
                edit.removed = std::min<qsizetype>(cut, text.size() - edit.at);
                // Never split a surrogate pair.
                if (edit.at > 0 && text[edit.at].isLowSurrogate())
                    --edit.at;
                if (edit.at + edit.removed < text.size() && text[edit.at + edit.removed].isLowSurrogate())
                    ++edit.removed;
            } else {
                if (edit.at > 0 && edit.at < text.size() && text[edit.at].isLowSurrogate())
                    --edit.at;
                const QStringList &from
                    = rareOneIn > 0 && random.bounded(rareOneIn) == 0 ? rarePieces : pieces;
                edit.added = from[random.bounded(int(from.size()))];
            }
            answered += editAndCompare(text, markup, edit) ? 1 : 0;
            if (text.size() > 4000 || (step + 1) % restart == 0)
                text = start, markup = Markup(text);
        }
        return answered;
    };

    // More seeds and steps for a longer search: WENDLE_RESCAN_SEEDS, WENDLE_RESCAN_STEPS.
    const int seeds = std::max(qEnvironmentVariableIntValue("WENDLE_RESCAN_SEEDS"), 4);
    const int steps = std::max(qEnvironmentVariableIntValue("WENDLE_RESCAN_STEPS"), 3000);
    int answered = 0;
    for (int seed = 0; seed < seeds && !HasFailure(); ++seed)
        answered += walk(11 + seed, corpus, 0, steps, steps);
    EXPECT_GT(answered, 400 * seeds / 4) << "plain paragraphs are common enough to be rescanned alone";

    // Rare pieces soon leave no plain paragraph, so these walks start afresh often.
    answered = 0;
    for (int seed = 0; seed < seeds && !HasFailure(); ++seed)
        answered += walk(1011 + seed, markedCorpus, 6, steps, 150);
    EXPECT_GT(answered, 400 * seeds / 4);
}

TEST(MarkdownPaperRescan, randomEditsAmongDefinitionsAndFootnotesMatchAFullScan)
{
    // Definitions and footnotes, used in paragraphs, lists and quotes far from them; the pieces
    // add, rename and break labels, in a text whose lines end in carriage returns and line feeds.
    const QString notes
        = u"Intro cites [a] and a note[^1].\r\n\r\n- item [b][a] and [^2]\r\n  - nested [c]\r\n\r\n"
          u"> quoted [^1] and ![pic][b]\r\n\r\n```\r\n[a]: in code\r\n```\r\n\r\n"
          u"Plain words.\r\n\r\n[a]: https://a.org\r\n[b]: /b.png \"t\"\r\n\r\n[^1]: One *note*.\r\n\r\n"
          u"[^2]: Two\r\n    more.\r\n"_qs;
    const QStringList labelPieces {u"[a]"_qs, u"[^1]"_qs, u"[^2]"_qs, u"[c]: /c"_qs, u"\r\n[a]: /x\r\n"_qs,
        u"\r\n\r\n[^3]: n\r\n"_qs, u"[^3]"_qs, u"]"_qs, u"^"_qs, u":"_qs, u"\r\n"_qs, u"    "_qs, u"`"_qs};
    const int seeds = std::max(qEnvironmentVariableIntValue("WENDLE_RESCAN_SEEDS"), 4);
    const int steps = std::max(qEnvironmentVariableIntValue("WENDLE_RESCAN_STEPS"), 3000);
    int answered = 0;
    for (int seed = 0; seed < seeds && !HasFailure(); ++seed) {
        QRandomGenerator random(2011 + seed);
        QString text = notes;
        Markup markup(text);
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            Edit edit {random.bounded(int(text.size()) + 1), 0, {}};
            if (random.bounded(3) == 0)
                edit.removed = std::min<qsizetype>(random.bounded(1, 8), text.size() - edit.at);
            else
                edit.added = labelPieces[random.bounded(int(labelPieces.size()))];
            answered += editAndCompare(text, markup, edit) ? 1 : 0;
            if (text.size() > 3000 || (step + 1) % 200 == 0)
                text = notes, markup = Markup(text);
        }
    }
    // The pieces often define a label twice, one of them after the edit, which a full scan settles.
    EXPECT_GT(answered, steps * seeds / 10) << "definitions and footnotes are rescanned too";
}

TEST(MarkdownPaperRescan, randomEditsInALongListOfReferencesMatchAFullScan)
{
    // A list of references closing a text, typed in with pieces that carry a definition onto the
    // next line or end one early: titles and destinations left open, labels cut, blocks opened.
    QString list;
    for (int i = 1; i <= 24; ++i)
        list += (i % 3 ? u"[r%1]: /notes/%1\n"_qs : u"[r%1]: https://e.org/%1 \"Source %1\"\n"_qs).arg(i);
    const QString notes = u"Cites [r1], [a][r5], ![pic][r9] and [R24].\n\n> quoted [r12]\n\n"
                          u"- item [r3]\n\n```\n[r2]: /in-code\n```\n\n## References\n\n"_qs
        + list;
    const qsizetype listStart = notes.indexOf(u"[r1]:");
    const QStringList pieces {u"\""_qs, u"'"_qs, u"("_qs, u")"_qs, u"["_qs, u"]"_qs, u"<"_qs, u">"_qs,
        u"|"_qs, u"\n"_qs, u"\n\n"_qs, u"x"_qs, u" "_qs, u":"_qs, u"\\"_qs, u"^"_qs, u"\n[r7]: /seven\n"_qs,
        u"[q]:\n"_qs, u" \"open\n"_qs, u"\n===\n"_qs, u"\n| a |\n|---|\n"_qs, u"<!--"_qs, u"```"_qs,
        u"    "_qs, u"R"_qs, u"\nplain words"_qs, u"[q]:"_qs, u"# "_qs};
    const int seeds = std::max(qEnvironmentVariableIntValue("WENDLE_RESCAN_SEEDS"), 4);
    const int steps = std::max(qEnvironmentVariableIntValue("WENDLE_RESCAN_STEPS"), 3000);
    int answered = 0;
    for (int seed = 0; seed < seeds && !HasFailure(); ++seed) {
        QRandomGenerator random(4049 + seed);
        QString text = notes;
        Markup markup(text);
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            // Mostly in the list, where a key costs one definition's probes, and after it.
            const int where = random.bounded(6);
            const qsizetype from = where == 0 ? 0
                : where == 1                  ? text.size()
                                              : std::min(listStart, text.size());
            Edit edit {from + random.bounded(int(text.size() - from) + 1), 0, {}};
            if (random.bounded(3) == 0)
                edit.removed = std::min<qsizetype>(random.bounded(1, 6), text.size() - edit.at);
            else
                edit.added = pieces[random.bounded(int(pieces.size()))];
            answered += editAndCompare(text, markup, edit) ? 1 : 0;
            if ((step + 1) % 100 == 0)
                text = notes, markup = Markup(text);
        }
    }
    EXPECT_GT(answered, steps * seeds / 4) << "edits in the list are rescanned";
}

namespace {

// Blocks that reach across a cut made after a blank line, using labels defined above or below
// them; a document strews each definition once among them.
const QStringList pieceBlocks {
    u"# Chapter\n\nWords with a note[^n1] and a [link][r1] and [r2].\n\n"_qs,
    u"Uses before definitions: [r3], ![picture][r3] and[^late].\n\n"_qs,
    u"```\nfenced\n\n[zz]: /inside-code [zz]\n\nstill fenced\n```\n\n"_qs,
    u"- a list item\n\n  its second paragraph [r1]\n\n- another item\n  - nested [^n1]\n\n"_qs,
    u"> a quote\n>\n> with a second paragraph[^n2]\n\n"_qs,
    u"<div>\n\nhtml *block*\n\n</div>\n\n"_qs,
    u"<!-- a comment\n\nacross blank lines [r1]\n\n-->\n\n"_qs,
    u"| Key | Sound |\n|---|---|\n| a | [r2] |\n\n"_qs,
    u"Setext heading\n===\n\n    indented code [r1]\n\nafter code\n\n"_qs,
    u"1. ordered\n\n2. loose\n\n3. list\n\n"_qs,
    u"Plain paragraph with **bold** and `code` and ~~strike~~.\n\n"_qs,
    u"Late links [r4] and ![pic][r5], a last note[^n3] and [r6].\n\n"_qs,
};
// How a document may end: with a list of definitions, or with what only looks like one.
const QStringList pieceEndings {
    QString(),
    u"[r4]: /four\n[r5]: /five.png \"Five\"\n"_qs,
    u"```\n\n[r4]: /in-open-code\n[r5]: /x\n"_qs,
    u"- item\n\n  [r4]: /in-an-item\n  [r5]: /x\n"_qs,
    u"<!--\n\n[r4]: /in-a-comment\n"_qs,
    u"[^n3]: A note that uses [r4], right above the list.\n\n[r4]: /four\n[r5]: /five.png\n"_qs,
    u"- an item defining\n\n  [r6]: /six\n\n[r4]: /four\n[r5]: /five.png\n"_qs,
};
const QStringList pieceDefinitions {
    u"[^n1]: The note, *emphasised*.\n\n"_qs,
    u"[r1]: https://example.org/1 \"One\"\n[r2]: /two.png\n\n"_qs,
    u"[r3]: /three.png\n\n[^late]: Defined\n    after its use.\n\n"_qs,
    u"[^n2]: Second note.\n\n"_qs,
    u"[^unused]: Used nowhere but defined.\n\n"_qs,
};

} // namespace

TEST(MarkdownPaperRescan, aDocumentScannedInPiecesMatchesAFullScan)
{
    int cases = 0;
    int pieced = 0;
    for (int seed = 0; seed < 60 && !HasFailure(); ++seed) {
        QRandomGenerator random(seed);
        QStringList parts;
        while (parts.size() < 24)
            parts.append(pieceBlocks[random.bounded(int(pieceBlocks.size()))]);
        for (const QString &definition : pieceDefinitions)
            parts.insert(random.bounded(int(parts.size()) + 1), definition);
        parts.append(pieceEndings[seed % pieceEndings.size()]);
        const QString text = parts.join(QString());
        const Markup full(text);
        for (const qsizetype piece : {8, 40, 150}) {
            qsizetype pieces = 0;
            const Markup markup = MarkdownPaperRescan::whole(text, piece, &pieces);
            ++cases;
            pieced += pieces > 1 ? 1 : 0;
            EXPECT_EQ(markup, full) << "seed " << seed << " piece " << piece << ":\n" << text.toStdString();
            EXPECT_EQ(styleDescriptions(markup, text), styleDescriptions(full, text));
            // The same a step at a time, as between events.
            MarkdownPaperRescan::Whole stepped(text, piece);
            int steps = 1;
            while (stepped.advance(0))
                ++steps;
            EXPECT_EQ(stepped.take(), full) << "seed " << seed << " piece " << piece << " stepped";
            if (pieces > 1) {
                EXPECT_GT(steps, pieces);
            }
        }
    }
    // A piece the rescan's rules cannot settle has the document parsed whole; that stays rare.
    EXPECT_GE(pieced, cases * 4 / 5);
}

TEST(MarkdownPaperRescan, aDocumentOnlyAWholeParseCanTellIsParsedWhole)
{
    const QString filler = u"Some paragraph text here.\n\n"_qs.repeated(20);
    const struct {
        const char *why;
        QString text;
    } cases[] = {
        {"a label beyond ASCII, defined below its use",
            u"[Ärger] used.\n\n"_qs + filler + u"[ärger]: /x\n"_qs},
        {"a byte-order mark with definitions", u"\uFEFF[a]\n\n"_qs + filler + u"[a]: /x\n"_qs},
        {"a definition's look-alike in code, the label defined below",
            u"```\n[a]: /code\n```\n\n[a] used.\n\n"_qs + filler + u"[a]: /x\n"_qs},
        {"a label defined twice, both below a use",
            u"[a] used.\n\n[a]: /first\n\n"_qs + filler + u"[a]: /second\n"_qs},
    };
    for (const auto &c : cases) {
        const Markup pieced = MarkdownPaperRescan::whole(c.text, 40);
        EXPECT_EQ(pieced, Markup(c.text)) << c.why;
    }
}
