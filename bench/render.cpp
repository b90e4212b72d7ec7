// Throughput of the HTML page against bare cmark-gfm (parse and render with the same options
// and extensions) on generated documents of about 100 KB, 1 MB and 10 MB. Both run side by side
// in one process; each figure is the best of several interleaved runs, timed in the thread's CPU
// time so that other work on a shared machine does not distort the ratio. Prints
// `render size=… ours_MBps=… cmark_MBps=… ratio=…` per size (MB = 10^6 bytes of UTF-8 input).
#include "MarkdownHTML.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// A mix of ASCII words and words with letters outside ASCII.
const char *const words[] = {"the", "typewriter", "paper", "ribbon", "letter", "struck", "ink", "margin",
    "carriage", "return", "quietly", "across", "morning", "draft", "notes", "rhythm", "Grüße", "naïve",
    "café", "über", "keys", "bell", "line", "page"};

// A seeded generator, so the same seed and size always give the same text.
class Corpus {
public:
    explicit Corpus(quint32 seed)
        : m_random(seed)
    {
    }

    QString generate(qsizetype targetBytes)
    {
        QString text;
        int section = 0;
        // The loop counts UTF-16 units, so the accented words make the UTF-8 input slightly
        // larger. Throughput uses the UTF-8 size.
        while (text.size() < targetBytes) {
            text += QStringLiteral("## Section %1: %2 %3\n\n").arg(++section).arg(word()).arg(word());
            for (int block = 0; block < 8; ++block) {
                // List, table, code and quote each come up one time in ten. Paragraphs take the
                // other six.
                switch (m_random.bounded(10)) {
                case 0:
                    text += list();
                    break;
                case 1:
                    text += table();
                    break;
                case 2:
                    text += code();
                    break;
                case 3:
                    text += QStringLiteral("> ") + sentence() + QStringLiteral("\n> ") + sentence()
                        + QStringLiteral("\n\n");
                    break;
                default:
                    text += paragraph();
                }
            }
            // Every twelfth section links an image from figure0 to figure2. `writeFigures` creates
            // those files.
            if (section % 12 == 0)
                text
                    += QStringLiteral("![figure %1](figures/figure%2.png)\n\n").arg(section).arg(section % 3);
            // Every fifth section adds a heading with inline code, followed by a task list.
            if (section % 5 == 0)
                text += QStringLiteral("### Notes `%1_%2`\n\n- [x] checked\n- [ ] open\n\n")
                            .arg(word())
                            .arg(section);
        }
        return text;
    }

private:
    QString word() { return QString::fromUtf8(words[m_random.bounded(int(std::size(words)))]); }

    QString sentence()
    {
        QString s = word();
        // The first word of each sentence is capitalised.
        s[0] = s[0].toUpper();
        const int count = 8 + m_random.bounded(12);
        for (int i = 0; i < count; ++i) {
            // Each of the five inline markups has a 1-in-30 chance. The rest of the words stay
            // plain.
            const int kind = m_random.bounded(30);
            s += QLatin1Char(' ');
            if (kind == 0)
                s += QStringLiteral("*") + word() + QStringLiteral("*");
            else if (kind == 1)
                s += QStringLiteral("**") + word() + QStringLiteral("**");
            else if (kind == 2)
                s += QStringLiteral("`") + word() + QStringLiteral("()`");
            else if (kind == 3)
                s += QStringLiteral("[") + word() + QStringLiteral("](https://example.com/") + word()
                    + QStringLiteral(")");
            else if (kind == 4)
                s += QStringLiteral("~~") + word() + QStringLiteral("~~");
            else
                s += word();
        }
        return s + QStringLiteral(".");
    }

    QString paragraph()
    {
        QString p;
        const int count = 2 + m_random.bounded(4);
        for (int i = 0; i < count; ++i)
            p += sentence() + (i + 1 < count ? QStringLiteral("\n") : QString());
        return p + QStringLiteral("\n\n");
    }

    QString list()
    {
        QString l;
        const bool ordered = m_random.bounded(2) == 0;
        // The bound is drawn again on every check of the condition. This sets the list length and
        // also consumes random numbers, so changing it changes the rest of the corpus.
        for (int i = 0; i < 3 + m_random.bounded(5); ++i)
            l += (ordered ? QStringLiteral("%1. ").arg(i + 1) : QStringLiteral("- ")) + sentence()
                + QStringLiteral("\n");
        return l + QStringLiteral("\n");
    }

    QString table()
    {
        QString t = QStringLiteral("| Name | Kind | Count |\n|:-----|:----:|------:|\n");
        // The two-argument `arg` fills %1 and %2, then the count fills %3.
        for (int i = 0; i < 3 + m_random.bounded(6); ++i)
            t += QStringLiteral("| %1 | *%2* | %3 |\n").arg(word(), word()).arg(m_random.bounded(1000));
        return t + QStringLiteral("\n");
    }

    QString code()
    {
        QString c = QStringLiteral("```cpp\n");
        for (int i = 0; i < 3 + m_random.bounded(6); ++i)
            c += QStringLiteral("auto %1 = strike(%2, %3); // <%1>\n").arg(word(), word()).arg(i);
        return c + QStringLiteral("```\n\n");
    }

    QRandomGenerator m_random;
};

// Bare cmark-gfm, configured as the application configures it.
size_t bareRender(const QByteArray &utf8)
{
    // The parse options are source positions, footnotes and double-tilde strikethrough. Rendering
    // below gets footnotes and strikethrough.
    cmark_parser *parser
        = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE);
    // Extensions are looked up by name. This works only after
    // `cmark_gfm_core_extensions_ensure_registered` in `main`.
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *root = cmark_parser_finish(parser);
    char *html = cmark_render_html(root, CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE,
        cmark_parser_get_syntax_extensions(parser));
    // Only the HTML length is kept, so the output is used. The string, the tree and the parser are
    // then freed.
    const size_t length = std::strlen(html);
    std::free(html);
    cmark_node_free(root);
    cmark_parser_free(parser);
    return length;
}

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void writeFigures(const QString &folder)
{
    // The figures folder sits next to the document URL, so the relative image links resolve.
    QDir(folder).mkpath(QStringLiteral("figures"));
    for (int i = 0; i < 3; ++i) {
        QFile figure(folder + QStringLiteral("/figures/figure%1.png").arg(i));
        figure.open(QIODevice::WriteOnly);
        // The PNG signature is followed by 20000 + 5000 × i filler bytes, so figure2 is 30008
        // bytes.
        figure.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20000 + i * 5000, char(i)));
    }
}

} // namespace

int main()
{
    // This must come before any `cmark_find_syntax_extension` call in `bareRender`.
    cmark_gfm_core_extensions_ensure_registered();
    QTemporaryDir folder;
    writeFigures(folder.path());
    // The URL serves only as the base for relative links. No file is created under this name.
    const QUrl document = QUrl::fromLocalFile(folder.filePath(QStringLiteral("bench.md")));

    const struct {
        const char *label;
        qsizetype bytes;
        int runs;
    } sizes[] = {{"100KB", 100000, 40}, {"1MB", 1000000, 12}, {"10MB", 10000000, 4}};

    for (const auto &size : sizes) {
        // Each size starts a fresh Corpus with the same seed. Text grows section by section, so
        // the 100 KB document is a prefix of the 1 MB one.
        const QString text = Corpus(20241211).generate(size.bytes);
        const QByteArray utf8 = text.toUtf8();
        double ours = std::numeric_limits<double>::max();
        double bare = std::numeric_limits<double>::max();
        qsizetype pageSize = 0;
        // Each run times ours and then bare cmark, so drift during the loop affects both alike.
        for (int run = 0; run < size.runs; ++run) {
            double start = cpuSeconds();
            pageSize = MarkdownHTML::render(text, document, MarkdownHTML::ColorTheme::light).size();
            ours = std::min(ours, cpuSeconds() - start);
            start = cpuSeconds();
            bareRender(utf8);
            bare = std::min(bare, cpuSeconds() - start);
        }
        // The ratio is bare time over our time. For example, 0.5 means the page renders at half
        // cmark's speed.
        const double megabytes = utf8.size() / 1e6;
        std::printf("render size=%s ours_MBps=%.1f cmark_MBps=%.1f ratio=%.2f\n", size.label,
            megabytes / ours, megabytes / bare, bare / ours);
        // Details go to stderr, so stdout keeps exactly one result line per size.
        std::fprintf(stderr, "  input=%lld bytes page=%lld chars\n", static_cast<long long>(utf8.size()),
            static_cast<long long>(pageSize));
    }
    return 0;
}
