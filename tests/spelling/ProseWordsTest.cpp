/*
 * Table-driven tests of ProseWords, which picks the words to spell-check in one Markdown line
 * after removing the ranges that the markup marks as not prose. checkedWords feeds each line
 * together with its offsets in the whole source, and each ProseCase lists the words a source
 * should yield. Each case runs with the parsed markup, and also without it when the skipping comes
 * from the text itself.
 */
#include "ProseWords.h"

#include <gtest/gtest.h>

#include "MarkdownPaperMarkup.h"

#include <QStringList>

#include <ostream>

namespace {

// The words checked in a Markdown text, block by block, with the markup's knowledge when
// `withMarkup`, as the paper in the raw-source look checks without it.
QStringList checkedWords(const QString &source, bool withMarkup)
{
    // A default-constructed markup has parsed nothing, so only the rules ProseWords applies to the
    // text itself remain.
    const MarkdownPaperMarkup markup = withMarkup ? MarkdownPaperMarkup(source) : MarkdownPaperMarkup();
    QStringList words;
    // Offset of the current line in the whole source, in which the markup's ranges are given.
    qsizetype start = 0;
    for (const QString &line : source.split(u'\n')) {
        // The span covers the line plus its newline, the same step by which start advances below.
        const QList<TextRange> notProse = ProseWords::notProse(markup, {start, line.size() + 1});
        for (const TextRange &word : ProseWords::inBlock(line, notProse))
            words.append(line.mid(word.location, word.length));
        start += line.size() + 1;
    }
    return words;
}

struct ProseCase {
    const char *name;
    const char *source;
    QStringList checked;
    // Found in the text itself, so the raw-source look skips it as well.
    bool inline_ = true;
};

// Names the case in GoogleTest's output instead of dumping the struct.
void PrintTo(const ProseCase &c, std::ostream *out)
{
    *out << c.name;
}

class ProseWordsTest : public testing::TestWithParam<ProseCase> { };

TEST_P(ProseWordsTest, ChecksProseAndSkipsTheRest)
{
    const ProseCase &c = GetParam();
    const QString source = QString::fromUtf8(c.source);
    EXPECT_EQ(checkedWords(source, true), c.checked) << c.source;
    if (c.inline_) {
        EXPECT_EQ(checkedWords(source, false), c.checked) << "without markup: " << c.source;
    }
}

// Expected list for sources that yield no words.
const QStringList none;

// Link destinations, URLs, addresses, paths, code, HTML, pictures and tables are dropped, as are
// words with digits or underscores and all-capital words other than "I"; link text, emphasis,
// quotes, list items and footnote text are checked.
INSTANTIATE_TEST_SUITE_P(Cases, ProseWordsTest,
    testing::Values(
        // Prose, wherever it stands.
        ProseCase {"plain", "Plain prose is checked.", {"Plain", "prose", "is", "checked"}},
        ProseCase {"heading", "## Titel here", {"Titel", "here"}, false},
        ProseCase {"emphasis", "some **bolld** and _itlic_ ~~gon~~", {"some", "bolld", "and", "itlic", "gon"},
            false},
        ProseCase {"quote and list", "> quoted wrds\n1. first itm\n- [x] dne",
            {"quoted", "wrds", "first", "itm", "dne"}, false},
        ProseCase {"link text", "[link txt](http://exmple.com/pth)", {"link", "txt"}},
        ProseCase {"apostrophes", "don't stop, writers\xE2\x80\x99 desk, 'quoted'",
            {"don't", "stop", "writers", "desk", "quoted"}},
        // Code.
        ProseCase {"code span", "use `git rebse` and ``a ` b`` now", {"use", "and", "now"}},
        ProseCase {"fenced code", "```\nmispeled cde\n```\nafter", {"after"}, false},
        ProseCase {"indented code", "Text\n\n    indnt cde", {"Text"}, false},
        ProseCase {"code span over two lines", "a `spans\nlnes` b", {"a", "b"}, false},
        // Links, URLs and addresses.
        ProseCase {"relative destination", "[notes](drafts/chaptr.md \"Titl\")", {"notes"}},
        ProseCase {"reference link", "[text][lbl] and [other][]", {"text", "and", "other"}},
        ProseCase {"reference definition", "[lbl]: https://x.org \"Titl\"", none},
        ProseCase {"autolink", "<https://exmple.org> ok", {"ok"}},
        ProseCase {"bare URL", "see https://exmple.org/x and www.exmple.com", {"see", "and"}},
        ProseCase {"e-mail", "mail me@exmple.org", {"mail"}},
        ProseCase {"paths and dotted names", "open file.txt in src/wrk, e.g. now", {"open", "in", "now"}},
        // HTML and footnotes.
        ProseCase {"HTML", "<span class=\"nte\">word</span> <!-- cmnt --> a &amp; b", {"word", "a", "b"}},
        ProseCase {"footnote", "Claim[^nte] here\n\n[^nte]: The sorce", {"Claim", "here", "The", "sorce"}},
        // Words no dictionary holds.
        ProseCase {"digits", "mp3 and 2nd k8s", {"and"}},
        ProseCase {"all capitals", "NASA and HTML but I", {"and", "but", "I"}},
        ProseCase {"underscores", "snake_case word", {"word"}},
        // Drawn as elements, not as text.
        ProseCase {"picture", "![alt txt](pic.png)", none, false},
        ProseCase {"table", "| hed | b |\n|---|---|\n| cel | x |\n\nafter", {"after"}, false}));

} // namespace
