/*
 * Turns QTextDocuments into RTF bytes. The constructor writes the header: two fonts, a stylesheet
 * of six heading styles and an optional title. Each append walks one document's frames and writes
 * a paragraph per block worth writing, rows of cells for tables, and styled runs, hyperlink fields
 * and embedded pictures for fragments. finish closes the outer group and hands the bytes over.
 * write does these three steps for one document, and escape turns text into the ASCII that RTF
 * carries.
 */
#include "RtfWriter.h"

#include "NavigationPolicy.h"
#include "PageDocument.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Twips per CSS pixel (1/96 inch) and the text width of a page with 2.5 cm margins.
constexpr double twipsPerPixel = 15;
// With 1440 twips to the inch, 9360 twips is 6.5 inches and listIndent a quarter inch. RTF sizes
// fonts in half points, so bodyHalfPoints is 12-point text.
constexpr int textWidth = 9360;
constexpr int listIndent = 360;
constexpr int bodyHalfPoints = 24;

// Heading sizes relative to the body, as the page shows them.
double headingScale(int level)
{
    // The index is the level minus one, so level 1 gives 24 × 2.15 = 51.6 half points, rounded
    // later to 52. A level outside 1...6, including 0 for ordinary paragraphs, gives the body
    // size.
    static constexpr double scales[] = {2.15, 1.55, 1.17, 1.0, 0.83, 0.67};
    return level >= 1 && level <= 6 ? scales[level - 1] : 1.0;
}

bool isMonospace(const QTextCharFormat &format)
{
    // A fixed-pitch flag is enough. Otherwise any listed family counts when, trimmed and
    // lower-cased, it is a generic monospace name or starts with "courier".
    if (format.fontFixedPitch())
        return true;
    const QStringList families = format.fontFamilies().toStringList();
    return std::any_of(families.begin(), families.end(), [](const QString &family) {
        const QString name = family.trimmed().toLower();
        return name == QLatin1String("monospace") || name.startsWith(QLatin1String("courier"))
            || name == QLatin1String("ui-monospace");
    });
}

// `index` counts the list's items before this one; the list may start at any number.
QString listMarker(const QTextBlock &block, int index)
{
    const QTextList *list = block.textList();
    const QTextListFormat format = list->format();
    // A list without the start property counts from 1. The third item, index 2, of a list starting
    // at 4 reads "6.".
    const int start = format.hasProperty(PageDocument::listStartProperty)
        ? format.intProperty(PageDocument::listStartProperty)
        : 1;
    switch (format.style()) {
    case QTextListFormat::ListDecimal:
        return QString::number(start + index) + QLatin1Char('.');
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return list->itemText(block);
    case QTextListFormat::ListCircle:
        return QStringLiteral("\u25e6");
    case QTextListFormat::ListSquare:
        return QStringLiteral("\u25aa");
    default:
        return QStringLiteral("\u2022");
    }
}

} // namespace

// Writes the body of one document after another into `out`.
class RtfWriter::Private {
public:
    QByteArray out;

    void append(const QTextDocument &document)
    {
        // Lists never continue from one document into the next, and a new document's lists may
        // reuse the addresses of an old one's.
        m_listItems.clear();
        frame(document.rootFrame());
    }

private:
    void frame(QTextFrame *frame)
    {
        // Nested frames are walked recursively and tables are written as rows. Each block worth
        // writing becomes one paragraph closed by \par.
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child))
                    this->table(table);
                else
                    this->frame(child);
            } else if (isWorthWriting(it.currentBlock())) {
                paragraph(it.currentBlock(), false);
                out += "\\par\n";
            }
        }
    }

    // A block's length counts its closing separator. An empty paragraph therefore has length 1 and
    // is left out unless it carries a horizontal rule.
    static bool isWorthWriting(const QTextBlock &block)
    {
        // The importer leaves empty paragraphs around tables and after code; a rule is the only
        // empty paragraph that shows something.
        return block.length() > 1
            || block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    }

    void paragraph(const QTextBlock &block, bool inTable)
    {
        const QTextBlockFormat format = block.blockFormat();
        const int level = format.headingLevel();
        const double scale = headingScale(level);
        const int halfPoints = int(std::lround(bodyHalfPoints * scale));

        // \pard\plain resets paragraph and character formatting, so nothing carries over from the
        // previous paragraph.
        out += "\\pard\\plain";
        if (inTable)
            out += "\\intbl";
        if (level >= 1 && level <= 6) {
            out += "\\s" + QByteArray::number(level) + "\\outlinelevel" + QByteArray::number(level - 1);
            // Space above is 1.4 and space below 0.5 times the font size, in twips: half points ×
            // 10 = points × 20. A level 1 heading of 52 half points gets 728 above and 260 below.
            // \keepn keeps it with the next paragraph.
            out += "\\keepn\\sb" + QByteArray::number(std::lround(1.4 * 10 * halfPoints));
            out += "\\sa" + QByteArray::number(std::lround(0.5 * 10 * halfPoints));
        } else if (!inTable) {
            // Ordinary paragraphs keep their bottom margin, converted from pixels, so 12 px gives
            // 180 twips. Paragraphs in cells get none.
            out += "\\sa" + QByteArray::number(std::lround(format.bottomMargin() * twipsPerPixel));
        }
        // Without the "absolute" flag, which only says that right means right in every direction.
        switch (format.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
        case Qt::AlignRight:
            out += "\\qr";
            break;
        case Qt::AlignHCenter:
            out += "\\qc";
            break;
        case Qt::AlignJustify:
            out += "\\qj";
            break;
        default:
            break;
        }

        // Cells ignore the block's left margin. Outside them the margin becomes twips, so 30 px is
        // 450.
        int left = inTable ? 0 : int(std::lround(format.leftMargin() * twipsPerPixel));
        // Quoted paragraphs carry a left margin and no list; they get the page's rule beside them.
        const bool quoted = !inTable && left > 0 && !block.textList();
        if (quoted)
            out += "\\brdrl\\brdrs\\brdrw30\\brsp200";
        if (block.textList()) {
            // A hanging indent of one listIndent puts the marker that far left of the text, with a
            // tab stop where the text starts. With no margin of its own, indent 2 gives \li720,
            // the marker at 360 and the text at 720. An indent below 1 counts as 1.
            left += listIndent * std::max(1, block.textList()->format().indent());
            out += "\\fi-" + QByteArray::number(listIndent) + "\\tx" + QByteArray::number(left);
        }
        if (left > 0)
            out += "\\li" + QByteArray::number(left);
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            out += "\\brdrb\\brdrs\\brdrw10\\brsp40";
        out += "\\f0\\fs" + QByteArray::number(halfPoints) + ' ';

        if (QTextList *list = block.textList()) {
            // Counted here: asking the list for an item's number walks all items before it.
            const int index = m_listItems[list]++;
            // Items that startsWithCheckBox accepts get no marker and no tab; their first
            // character stands in for them.
            if (!startsWithCheckBox(block.text()))
                out += RtfWriter::escape(listMarker(block, index)) + "\\tab ";
        }
        fragments(block, halfPoints);
    }

    static bool startsWithCheckBox(const QString &text)
    {
        return text.startsWith(QChar(0x2610)) || text.startsWith(QChar(0x2611));
    }

    void fragments(const QTextBlock &block, int halfPoints)
    {
        QString openLink;
        QByteArray runStyle;
        QString runText;
        // A run gathers the text of consecutive fragments with the same style and link into one
        // group, such as {\b bold words}. An empty run writes nothing.
        const auto endRun = [&] {
            if (!runText.isEmpty())
                out += '{' + runStyle + (runStyle.isEmpty() ? "" : " ") + RtfWriter::escape(runText) + '}';
            runText.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            // Only addresses that NavigationPolicy would open outside become fields. Other anchors
            // stay plain text.
            const QString link = NavigationPolicy::opensExternally(QUrl(href)) ? href : QString();
            if (link != openLink) {
                endRun();
                if (!openLink.isEmpty())
                    out += "}}";
                if (!link.isEmpty()) {
                    QString target = link;
                    // A quote inside the address would end the quoted field argument early, so it
                    // goes in percent-encoded.
                    target.replace(QLatin1Char('"'), QLatin1String("%22"));
                    out += "{\\field{\\*\\fldinst{HYPERLINK \"" + RtfWriter::escape(target)
                        + "\"}}{\\fldrslt";
                }
                openLink = link;
            }
            // Pictures end the run first, so the text around them keeps its order. Inside a link,
            // the picture becomes part of the field's result.
            if (format.isImageFormat()) {
                endRun();
                picture(format.toImageFormat());
                continue;
            }
            // Links inside the page (footnote references) lead nowhere on paper: no underline.
            const QByteArray style = runStyleOf(format, halfPoints, !href.isEmpty() && link.isEmpty());
            if (style != runStyle) {
                endRun();
                runStyle = style;
            }
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            runText += text;
        }
        // The reader keeps the space before a nested list at the end of the item's text.
        while (!block.blockFormat().nonBreakableLines() && runText.endsWith(QLatin1Char(' ')))
            runText.chop(1);
        // The last run is written before the field closes, so a link at the end of the block keeps
        // its text inside the field.
        endRun();
        if (!openLink.isEmpty())
            out += "}}";
    }

    static QByteArray runStyleOf(const QTextCharFormat &format, int halfPoints, bool internalLink)
    {
        QByteArray style;
        if (format.fontWeight() >= QFont::DemiBold)
            style += "\\b";
        if (format.fontItalic())
            style += "\\i";
        if (format.fontUnderline() && !internalLink)
            style += "\\ul";
        if (format.fontStrikeOut())
            style += "\\strike";
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            style += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            style += "\\sub";
        // Code text switches to font 1 at 0.84 of the size: body text of 24 half points gives
        // \fs20.
        if (isMonospace(format))
            style += "\\f1\\fs" + QByteArray::number(std::lround(halfPoints * 0.84));
        return style;
    }

    void picture(const QTextImageFormat &format)
    {
        const QString name = format.name();
        const qsizetype comma = name.indexOf(QLatin1Char(','));
        // Only base64 data addresses are embedded. Any other picture, or one whose header is
        // malformed, is left out.
        if (!name.startsWith(QLatin1String("data:image/")) || comma < 0
            || !name.left(comma).endsWith(QLatin1String(";base64")))
            return;
        QByteArray bytes = QByteArray::fromBase64(name.mid(comma + 1).toLatin1());
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QByteArray kind = reader.format();
        const QSize size = reader.size();
        // A picture whose size cannot be read, or that has no area, is skipped.
        if (!size.isValid() || size.isEmpty())
            return;
        QByteArray blip;
        if (kind == "png") {
            blip = "\\pngblip";
        } else if (kind == "jpeg" || kind == "jpg") {
            blip = "\\jpegblip";
        } else {
            // Word processors read PNG and JPEG pictures only; anything else goes in as PNG.
            const QImage image = reader.read();
            if (image.isNull())
                return;
            QByteArray png;
            QBuffer pngBuffer(&png);
            pngBuffer.open(QIODevice::WriteOnly);
            // Other formats are decoded and encoded again as PNG. A picture that fails either step
            // is skipped.
            if (!image.save(&pngBuffer, "PNG"))
                return;
            bytes = png;
            blip = "\\pngblip";
        }
        double width = size.width() * twipsPerPixel;
        double height = size.height() * twipsPerPixel;
        // Wider pictures shrink to the text width with their aspect kept: 800 × 600 px is 12000 ×
        // 9000 twips, shown at 9360 × 7020.
        if (width > textWidth) {
            height *= textWidth / width;
            width = textWidth;
        }
        out += "{\\pict" + blip + "\\picw" + QByteArray::number(size.width()) + "\\pich"
            + QByteArray::number(size.height()) + "\\picwgoal" + QByteArray::number(std::lround(width))
            + "\\pichgoal" + QByteArray::number(std::lround(height)) + '\n';
        const QByteArray hex = bytes.toHex();
        // The data is written as hex, 128 digits (64 bytes) per line.
        for (qsizetype at = 0; at < hex.size(); at += 128)
            out += hex.mid(at, 128) + '\n';
        out += '}';
    }

    void table(QTextTable *table)
    {
        const int rows = table->rows();
        const int columns = table->columns();
        if (rows == 0 || columns == 0)
            return;
        const int headerRows = table->format().headerRowCount();
        const QList<int> rightEdges = columnEdges(table);
        for (int row = 0; row < rows; ++row) {
            QByteArray definition = "\\trowd\\trgaph108\\trleft0";
            // Header rows get \trhdr, so they repeat at the top of each page the table spans.
            if (row < headerRows)
                definition += "\\trhdr";
            for (int column = 0; column < columns; ++column) {
                definition += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
                    + QByteArray::number(rightEdges.at(column));
            }
            out += definition + '\n';
            for (int column = 0; column < columns; ++column)
                cell(table->cellAt(row, column));
            // The same definition goes before the row's cells and again before \row, which closes
            // the row.
            out += definition + "\\row\n";
        }
        // A plain empty paragraph with 240 twips below separates the table from what follows.
        out += "\\pard\\plain\\f0\\fs" + QByteArray::number(bodyHalfPoints) + "\\sa240\\par\n";
    }

    // Columns share the text width by the length of their longest cell, so a column of short
    // keys does not take as much room as one of sentences; the narrowest keep room for a word.
    static QList<int> columnEdges(QTextTable *table)
    {
        QList<double> weights;
        for (int column = 0; column < table->columns(); ++column) {
            qsizetype longest = 1;
            for (int row = 0; row < table->rows(); ++row) {
                const QTextTableCell cell = table->cellAt(row, column);
                longest = std::max(longest, qsizetype(cell.lastPosition() - cell.firstPosition()));
            }
            // longest starts at 1 and is capped at 60, and the floor below raises it to at least
            // 6. A column of sentences therefore takes at most ten times the room of a column of
            // one-letter keys.
            weights.append(std::min<double>(longest, 60));
        }
        double total = 0;
        for (double &weight : weights) {
            weight = std::max(weight, 0.1 * 60);
            total += weight;
        }
        QList<int> edges;
        double edge = 0;
        for (const double weight : weights) {
            // Edges accumulate before rounding, so the last one lands on the text width. Weights 6
            // and 60 give edges 851 and 9360.
            edge += textWidth * weight / total;
            edges.append(int(std::lround(edge)));
        }
        return edges;
    }

    void cell(const QTextTableCell &cell)
    {
        QList<QTextBlock> blocks;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (it.currentBlock().isValid() && isWorthWriting(it.currentBlock()))
                blocks.append(it.currentBlock());
        }
        // An empty cell still writes one paragraph ending in \cell, so each row keeps as many
        // cells as its definition has \cellx.
        if (blocks.isEmpty()) {
            out += "\\pard\\plain\\intbl\\f0\\fs" + QByteArray::number(bodyHalfPoints) + " \\cell\n";
            return;
        }
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            paragraph(blocks.at(i), true);
            out += i + 1 < blocks.size() ? "\\par\n" : "\\cell\n";
        }
    }

    QHash<const QTextList *, int> m_listItems;
};

RtfWriter::RtfWriter(const QString &title)
    : d(std::make_unique<Private>())
{
    QByteArray &out = d->out;
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    // Font 0 is the body font, with an alternative for readers without it. Font 1 is the font that
    // runStyleOf picks for code.
    out += "{\\fonttbl{\\f0\\froman\\fcharset0 Georgia{\\*\\falt Times New Roman};}"
           "{\\f1\\fmodern\\fcharset0 Courier New;}}\n";
    out += "{\\stylesheet{\\s0\\snext0\\f0\\fs24 Normal;}";
    for (int level = 1; level <= 6; ++level) {
        // Each heading style carries the same style number and outline level that paragraph
        // writes, and the heading size: level 3 is 24 × 1.17 = 28.08, written as 28.
        out += "{\\s" + QByteArray::number(level) + "\\sbasedon0\\snext0\\outlinelevel"
            + QByteArray::number(level - 1) + "\\keepn\\b\\f0\\fs"
            + QByteArray::number(std::lround(bodyHalfPoints * headingScale(level))) + " heading "
            + QByteArray::number(level) + ";}";
    }
    out += "}\n";
    // The title is trimmed and left out entirely when only spaces remain.
    if (!title.trimmed().isEmpty())
        out += "{\\info{\\title " + escape(title.trimmed()) + "}}\n";
}

RtfWriter::~RtfWriter() = default;

void RtfWriter::append(const QTextDocument &document)
{
    d->append(document);
}

QByteArray RtfWriter::finish()
{
    d->out += "}\n";
    // std::exchange moves the bytes out and leaves the writer's buffer empty.
    return std::exchange(d->out, {});
}

QByteArray RtfWriter::write(const QTextDocument &document, const QString &title)
{
    RtfWriter writer(title);
    writer.append(document);
    return writer.finish();
}

QByteArray RtfWriter::escape(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case '\\':
        case '{':
        case '}':
            out += '\\';
            out += char(unit);
            continue;
        case '\t':
            out += "\\tab ";
            continue;
        case '\n':
        case 0x2028:
            out += "\\line ";
            continue;
        case 0x00a0:
            out += "\\~";
            continue;
        case 0x2029:
            out += "\\par ";
            continue;
        default:
            break;
        }
        // Control characters other than tab and line feed are dropped.
        if (unit < 0x20)
            continue;
        if (unit < 0x80) {
            out += char(unit);
            continue;
        }
        // RTF numbers are signed 16-bit; "?" is what readers without Unicode show instead.
        out += "\\u" + QByteArray::number(qint16(unit)) + '?';
    }
    return out;
}
