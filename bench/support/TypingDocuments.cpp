/*
 * Builds three kinds of generated Markdown from a fixed list of twenty words. Each generator seeds
 * its own QRandomGenerator with a constant, so the same size yields the same text on every run.
 * `sentence` and `prose` make the running text, and the generators wrap it in headings, paragraphs
 * and blocks. Sections are appended whole until the text reaches the requested size, which is
 * counted in QString characters and equals UTF-8 bytes for this all-ASCII text.
 */
#include "TypingDocuments.h"

#include <QRandomGenerator>

namespace {

// Every generated word, table cell and code name is drawn from this list, each with equal chance.
const QStringList words = {
    QStringLiteral("typewriter"),
    QStringLiteral("paper"),
    QStringLiteral("ribbon"),
    QStringLiteral("the"),
    QStringLiteral("a"),
    QStringLiteral("letter"),
    QStringLiteral("carriage"),
    QStringLiteral("ink"),
    QStringLiteral("and"),
    QStringLiteral("of"),
    QStringLiteral("platen"),
    QStringLiteral("keys"),
    QStringLiteral("struck"),
    QStringLiteral("softly"),
    QStringLiteral("margin"),
    QStringLiteral("line"),
    QStringLiteral("writing"),
    QStringLiteral("desk"),
    QStringLiteral("lamp"),
    QStringLiteral("evening"),
};

QString word(QRandomGenerator &random)
{
    return words[random.bounded(int(words.size()))];
}

// Only the first character is raised, so a sentence that opens with markup such as `**` or `[`
// keeps a lower-case first word; empty text comes back unchanged.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A sentence of the benchmark's first document: a fair share of inline syntax.
QString sentence(QRandomGenerator &random)
{
    QStringList parts;
    // Six to seventeen words, since the upper bound is exclusive.
    const int count = random.bounded(6, 18);
    for (int i = 0; i < count; ++i) {
        QString w = word(random);
        // Four of the fourteen outcomes add markup (strong, emphasis, code, inline link), so about
        // 29% of words carry syntax.
        switch (random.bounded(14)) {
        case 0:
            w = QStringLiteral("**") + w + QStringLiteral("**");
            break;
        case 1:
            w = QStringLiteral("*") + w + QStringLiteral("*");
            break;
        case 2:
            w = QStringLiteral("`") + w + QStringLiteral("`");
            break;
        case 3:
            // The word is both the link text and the last part of its target.
            w = QStringLiteral("[") + w + QStringLiteral("](https://example.org/") + w + QStringLiteral(")");
            break;
        default:
            break;
        }
        parts << w;
    }
    // Every sentence ends in a full stop and a space, so paragraph lines keep a trailing space
    // before their newline.
    return capitalised(parts.join(u' ')) + QStringLiteral(". ");
}

// Prose: mostly plain words, now and then emphasis, a reference link to one of `references` or a
// footnote mark (numbered from `footnote`, which counts up).
QString prose(QRandomGenerator &random, int references, int *footnote = nullptr)
{
    QStringList parts;
    const int count = random.bounded(8, 24);
    for (int i = 0; i < count; ++i) {
        QString w = word(random);
        // Each word has a 1 in 60 chance of each mark; a reference roll stays plain when
        // `references` is 0, and a footnote roll stays plain when no counter is given.
        const int roll = random.bounded(60);
        if (roll == 0)
            w = QStringLiteral("*") + w + QStringLiteral("*");
        else if (roll == 1 && references > 0)
            w = QStringLiteral("[%1][r%2]").arg(w).arg(random.bounded(references) + 1);
        else if (roll == 2 && footnote)
            w += QStringLiteral("[^%1]").arg(++*footnote);
        parts << w;
    }
    QString text = capitalised(parts.join(u' '));
    // One sentence in eight becomes dialogue, quoted after capitalising, so that paragraph starts
    // with a quote mark.
    if (random.bounded(8) == 0)
        text = QStringLiteral("\"%1,\" she said").arg(text);
    return text + QStringLiteral(". ");
}

} // namespace

QString TypingDocuments::make(const QString &kind, qsizetype bytes)
{
    if (kind == QStringLiteral("bench"))
        return bench(bytes);
    if (kind == QStringLiteral("novel"))
        return novel(bytes);
    if (kind == QStringLiteral("notes"))
        return notes(bytes);
    // An unknown kind gives an empty string, not a fallback document.
    return {};
}

QString TypingDocuments::bench(qsizetype bytes)
{
    QRandomGenerator random(7);
    QString text;
    int section = 0;
    // The size is checked only between sections, so the text can pass `bytes` by up to a whole
    // section.
    while (text.size() < bytes) {
        text += QStringLiteral("## Section %1\n\n").arg(++section);
        for (int paragraph = random.bounded(2, 5); paragraph > 0; --paragraph) {
            for (int s = random.bounded(2, 6); s > 0; --s)
                text += sentence(random);
            text += QStringLiteral("\n\n");
        }
        // Each section closes with one of four blocks, each with one chance in four: a list of
        // three to six items, a two-line quote, a fenced C++ block or a two-row table.
        switch (random.bounded(4)) {
        case 0:
            for (int item = random.bounded(3, 7); item > 0; --item)
                text += QStringLiteral("- ") + sentence(random) + u'\n';
            break;
        case 1:
            text += QStringLiteral("> ") + sentence(random) + QStringLiteral("\n> ") + sentence(random)
                + u'\n';
            break;
        case 2:
            text += QStringLiteral("```cpp\nint main() {\n    return 0;\n}\n```\n");
            break;
        default:
            text += QStringLiteral("| Key | Sound |\n|---|---|\n| a | down |\n| Return | heavy |\n");
            break;
        }
        text += u'\n';
    }
    return text;
}

QString TypingDocuments::novel(qsizetype bytes)
{
    // The reference count is fixed before the loop because every chapter's marks point into one
    // set; for example, 1 MB gives 50 definitions, and 10 KB is raised to 3.
    QRandomGenerator random(11);
    // One link definition per 20 KB or so, all at the end, as a writer keeps them.
    const int references = int(std::max<qsizetype>(bytes / 20'000, 3));
    QString text = QStringLiteral("# The Typist\n\n");
    int chapter = 0;
    int footnote = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("## Chapter %1\n\n").arg(++chapter);
        // The counter before this chapter, so the definitions after it cover exactly the marks it
        // added.
        const int firstFootnote = footnote;
        for (int paragraph = random.bounded(8, 16); paragraph > 0; --paragraph) {
            if (random.bounded(10) == 0) {
                // A quoted letter or epigraph, over a few lines.
                for (int line = random.bounded(2, 4); line > 0; --line)
                    text += QStringLiteral("> ") + prose(random, references) + u'\n';
            } else {
                // Long paragraphs, each on one line as an editor wraps them.
                for (int s = random.bounded(4, 12); s > 0; --s)
                    text += prose(random, references, &footnote);
                // Drops the space after the last full stop, so the paragraph line ends with the
                // stop.
                text.chop(1);
            }
            text += QStringLiteral("\n\n");
        }
        // Definitions get neither references nor a counter, so they add no marks of their own.
        for (int note = firstFootnote + 1; note <= footnote; ++note)
            text += QStringLiteral("[^%1]: ").arg(note) + prose(random, 0) + QStringLiteral("\n\n");
    }
    // Written after the size check, so these definitions come on top of `bytes`.
    for (int reference = 1; reference <= references; ++reference)
        text += QStringLiteral("[r%1]: https://example.org/sources/%1 \"Source %1\"\n").arg(reference);
    return text;
}

QString TypingDocuments::notes(qsizetype bytes)
{
    QRandomGenerator random(13);
    // One definition per 10 KB, at least three; for example, 100 KB gives 10.
    const int references = int(std::max<qsizetype>(bytes / 10'000, 3));
    QString text = QStringLiteral("# Notes\n\n");
    int topic = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("## Topic %1\n\n").arg(++topic);
        text += prose(random, references) + prose(random, references) + QStringLiteral("\n\n");
        for (int part = random.bounded(2, 5); part > 0; --part) {
            // Each block is one of six kinds with equal chance: nested list, task list, quote,
            // fenced Python, table or numbered list.
            switch (random.bounded(6)) {
            case 0:
                // A nested list, three levels deep in places.
                for (int item = random.bounded(2, 5); item > 0; --item) {
                    text += QStringLiteral("- ") + prose(random, references) + u'\n';
                    // Zero to two second-level items, each with one chance in three of a
                    // third-level item below it.
                    for (int sub = random.bounded(0, 3); sub > 0; --sub) {
                        text += QStringLiteral("  - ") + prose(random, references) + u'\n';
                        if (random.bounded(3) == 0)
                            text += QStringLiteral("    - ") + prose(random, references) + u'\n';
                    }
                }
                break;
            case 1:
                // One item in three is ticked, and task items carry no reference marks.
                for (int item = random.bounded(2, 6); item > 0; --item)
                    text += (random.bounded(3) == 0 ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "))
                        + prose(random, 0) + u'\n';
                break;
            case 2:
                text += QStringLiteral("> ") + prose(random, references) + QStringLiteral("\n> ")
                    + prose(random, references) + u'\n';
                break;
            case 3:
                // `%2` occurs twice, so the parameter name appears again in the body.
                text += QStringLiteral("```python\ndef %1(%2):\n    return %2 * 2\n```\n")
                            .arg(word(random), word(random));
                break;
            case 4: {
                // The colons make the third column centre-aligned.
                text += QStringLiteral("| Item | Owner | State |\n|---|---|:-:|\n");
                for (int row = random.bounded(2, 6); row > 0; --row)
                    text += QStringLiteral("| %1 %2 | %3 | %4 |\n")
                                .arg(capitalised(word(random)), word(random), word(random),
                                    random.bounded(2) ? QStringLiteral("done") : QStringLiteral("open"));
                break;
            }
            default:
                // Numbering starts at 1 in each list.
                for (int item = 1, items = random.bounded(2, 5); item <= items; ++item)
                    text += QStringLiteral("%1. ").arg(item) + prose(random, references) + u'\n';
                break;
            }
            text += u'\n';
            // A paragraph after most blocks, so that typing right after a list has a place.
            if (random.bounded(3) != 0)
                text += prose(random, references) + QStringLiteral("\n\n");
        }
    }
    // Written after the size check, so this closing section adds to `bytes`.
    text += QStringLiteral("## References\n\n");
    for (int reference = 1; reference <= references; ++reference)
        text += QStringLiteral("[r%1]: https://example.org/notes/%1\n").arg(reference);
    return text;
}
