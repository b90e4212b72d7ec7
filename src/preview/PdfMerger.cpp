/*
 * Merges PDFs. readFile locates each file's objects through its cross-reference table, and merge
 * walks each catalog's page tree to list the pages in order. It drops each file's tree nodes,
 * catalog, Dests and Info, gives every other object a new consecutive number after object 1, and
 * rewrites references with those numbers. Finally it writes one page tree, one Dests dictionary, a
 * catalog and the first file's Info, and Writer adds the table and trailer. Stream bytes are
 * copied unchanged throughout.
 */
#include "PdfMerger.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

struct PdfObject {
    QByteArray value; // the object's text before any stream, references as found
    QByteArray stream; // from "stream" to "endstream", copied unchanged; empty without one
};

struct PdfFile {
    std::map<int, PdfObject> objects;
    int root = 0;
    // Stay 0 when the trailer names no such object.
    int info = 0;
};

const QRegularExpression &referencePattern()
{
    // Only the object number is captured; the lookbehind stops a match inside "3.12 0 R", and the
    // lookahead rejects "12 0 RG".
    static const QRegularExpression pattern(QStringLiteral("(?<![\\d.])(\\d+)\\s+(\\d+)\\s+R(?![A-Za-z])"));
    return pattern;
}

std::optional<int> referenceAfter(const QByteArray &text, const char *key)
{
    // Built on every call; only the first reference after the key counts, e.g. "/Root 4 0 R" gives
    // 4.
    const QRegularExpression pattern(QLatin1String(key) + QStringLiteral("\\s+(\\d+)\\s+\\d+\\s+R"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QList<int> references(const QByteArray &text)
{
    QList<int> numbers;
    for (auto it = referencePattern().globalMatch(QString::fromLatin1(text)); it.hasNext();)
        numbers.append(it.next().captured(1).toInt());
    return numbers;
}

// The inside of the array that follows `key`, such as the kids of a page tree node.
QByteArray arrayAfter(const QByteArray &text, const char *key)
{
    const qsizetype at = text.indexOf(key);
    // Takes the text from the first "[" after the key up to the next "]".
    const qsizetype open = at < 0 ? -1 : text.indexOf('[', at);
    const qsizetype close = open < 0 ? -1 : text.indexOf(']', open);
    return close < 0 ? QByteArray() : text.mid(open + 1, close - open - 1);
}

// The inside of the dictionary that opens at `open`, nested dictionaries counted.
QByteArray dictionaryBody(const QByteArray &text, qsizetype open)
{
    // On "<</A <</B 1>> >>" depth goes 1, 2, 1, 0 and the result is "/A <</B 1>> "; an unbalanced
    // text or an `open` of -1 gives an empty result.
    int depth = 0;
    for (qsizetype i = open; i >= 0 && i + 1 < text.size(); ++i) {
        if (text.at(i) == '<' && text.at(i + 1) == '<') {
            ++depth;
            ++i;
        } else if (text.at(i) == '>' && text.at(i + 1) == '>') {
            if (--depth == 0)
                return text.mid(open + 2, i - open - 2);
            ++i;
        }
    }
    return {};
}

// The "stream" keyword of the object whose text starts at `start`, or -1. A dictionary may hold
// the word itself (in a font name, say), so the keyword must follow the dictionary's end.
qsizetype streamKeyword(const QByteArray &data, qsizetype start, qsizetype end)
{
    for (qsizetype at = data.indexOf("stream", start); at >= 0 && at < end;
         at = data.indexOf("stream", at + 6)) {
        // Whitespace is skipped backwards, so the keyword counts only when it directly follows
        // ">>".
        qsizetype before = at;
        while (before > start && QByteArrayView(" \t\r\n").contains(data.at(before - 1)))
            --before;
        if (before - start >= 2 && data.at(before - 1) == '>' && data.at(before - 2) == '>')
            return at;
    }
    return -1;
}

std::optional<PdfObject> readObject(const QByteArray &data, qsizetype offset, int number, const PdfFile &file)
{
    static const QRegularExpression header(QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+obj\\b"));
    // Only the first 40 bytes are matched, and the number must equal the one in the table entry.
    const QRegularExpressionMatch match = header.match(QString::fromLatin1(data.mid(offset, 40)));
    if (!match.hasMatch() || match.captured(1).toInt() != number)
        return std::nullopt;
    const qsizetype start = offset + match.capturedEnd();
    const qsizetype end = data.indexOf("endobj", start);
    if (end < 0)
        return std::nullopt;

    PdfObject object;
    const qsizetype keyword = streamKeyword(data, start, end);
    if (keyword < 0) {
        object.value = data.mid(start, end - start).trimmed();
        return object;
    }
    object.value = data.mid(start, keyword - start).trimmed();
    // The single end-of-line after the keyword, either CRLF or LF, is not part of the data.
    qsizetype dataStart = keyword + 6;
    if (data.mid(dataStart, 2) == "\r\n")
        dataStart += 2;
    else if (dataStart < data.size() && data.at(dataStart) == '\n')
        dataStart += 1;

    // Stream data may hold any bytes, "endstream" included; its length says where it ends.
    qsizetype length = -1;
    if (const auto indirect = referenceAfter(object.value, "/Length")) {
        const auto it = file.objects.find(*indirect);
        // The length object may not be read yet; failing here lets readFile try again in its
        // second pass.
        if (it == file.objects.end())
            return std::nullopt;
        length = it->second.value.trimmed().toLongLong();
    } else {
        static const QRegularExpression direct(QStringLiteral("/Length\\s+(\\d+)"));
        const QRegularExpressionMatch m = direct.match(QString::fromLatin1(object.value));
        if (m.hasMatch())
            length = m.captured(1).toLongLong();
    }
    // Starting at the data's end finds the keyword that really closes it; without a length, the
    // first "endstream" after the data start is taken.
    const qsizetype streamEnd = data.indexOf("endstream", length >= 0 ? dataStart + length : dataStart);
    if (streamEnd < 0 || data.indexOf("endobj", streamEnd) < 0)
        return std::nullopt;
    // 9 is the length of "endstream", so the stored stream runs from "stream" through "endstream".
    object.stream = data.mid(keyword, streamEnd + 9 - keyword);
    return object;
}

std::optional<PdfFile> readFile(const QByteArray &data)
{
    const qsizetype startxref = data.lastIndexOf("startxref");
    if (startxref < 0)
        return std::nullopt;
    // The first token within 24 bytes of "startxref" is the table offset, and it must point at a
    // literal "xref" table.
    const qsizetype xref = data.mid(startxref + 9, 24).simplified().split(' ').value(0).toLongLong();
    if (xref <= 0 || data.mid(xref, 4) != "xref")
        return std::nullopt;
    const qsizetype trailer = data.indexOf("trailer", xref);
    if (trailer < 0)
        return std::nullopt;

    QList<std::pair<int, qsizetype>> entries;
    int next = 0;
    // Two fields start a subsection and set its first number; entries have three, and free ones
    // only advance it, so "0 3", then "… f", "15 00000 n" and "80 00000 n" give object 1 at offset
    // 15 and object 2 at offset 80.
    for (const QByteArray &line : data.mid(xref + 4, trailer - xref - 4).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2) {
            next = fields.at(0).toInt();
        } else if (fields.size() == 3) {
            if (fields.at(2) == "n")
                entries.append({next, fields.at(0).toLongLong()});
            ++next;
        }
    }

    PdfFile file;
    const QByteArray trailerText = data.mid(trailer, startxref - trailer);
    file.root = referenceAfter(trailerText, "/Root").value_or(0);
    file.info = referenceAfter(trailerText, "/Info").value_or(0);
    // Stream lengths kept in objects of their own are read before the streams that need them.
    QList<std::pair<int, qsizetype>> waiting;
    for (const auto &[number, offset] : entries) {
        if (auto object = readObject(data, offset, number, file))
            file.objects[number] = std::move(*object);
        else
            waiting.append({number, offset});
    }
    // Objects that failed once, such as streams with an indirect length, are read again; a second
    // failure fails the whole file.
    for (const auto &[number, offset] : waiting) {
        auto object = readObject(data, offset, number, file);
        if (!object)
            return std::nullopt;
        file.objects[number] = std::move(*object);
    }
    if (!file.objects.count(file.root))
        return std::nullopt;
    return file;
}

bool isPageTreeNode(const QByteArray &value)
{
    static const QRegularExpression type(QStringLiteral("/Type\\s*/Pages\\b"));
    return type.match(QString::fromLatin1(value)).hasMatch();
}

// The pages under the page tree node `number` in order, and the tree's own nodes.
bool collectPages(const PdfFile &file, int number, QList<int> &pages, QSet<int> &nodes, int depth = 0)
{
    const auto it = file.objects.find(number);
    // Depth above 64, an object seen again or a missing kid fails the merge, so a cyclic tree ends
    // instead of looping; any object that is not of type Pages counts as a page.
    if (it == file.objects.end() || depth > 64 || nodes.contains(number))
        return false;
    if (!isPageTreeNode(it->second.value)) {
        pages.append(number);
        return true;
    }
    nodes.insert(number);
    for (const int kid : references(arrayAfter(it->second.value, "/Kids"))) {
        if (!collectPages(file, kid, pages, nodes, depth + 1))
            return false;
    }
    return true;
}

// References without a new number, to dropped or absent objects, become "null"; every kept one is
// written with generation 0.
QByteArray renumbered(const QByteArray &text, const QHash<int, int> &numbers)
{
    const QString source = QString::fromLatin1(text);
    QString result;
    qsizetype from = 0;
    for (auto it = referencePattern().globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(source).mid(from, match.capturedStart() - from);
        const int number = numbers.value(match.captured(1).toInt(), 0);
        result += number ? QStringLiteral("%1 0 R").arg(number) : QStringLiteral("null");
        from = match.capturedEnd();
    }
    result += QStringView(source).mid(from);
    return result.toLatin1();
}

class Writer {
public:
    QByteArray out = "%PDF-1.4\n%\xd3\xeb\xe9\xe1\n";
    std::map<int, qsizetype> offsets;

    void object(int number, const QByteArray &value, const QByteArray &stream = {})
    {
        // The offset is taken before the header, so the table points at "N 0 obj".
        offsets[number] = out.size();
        out += QByteArray::number(number) + " 0 obj\n" + value;
        if (!stream.isEmpty())
            out += '\n' + stream;
        out += "\nendobj\n";
    }

    void finish(int root, int info)
    {
        // The size is the highest number plus one; numbers that were never written become free
        // entries, 0 included.
        const int size = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(size) + '\n';
        for (int number = 0; number < size; ++number) {
            const auto it = offsets.find(number);
            if (it == offsets.end())
                out += "0000000000 65535 f \n";
            else
                out += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
        }
        out += "trailer\n<</Size " + QByteArray::number(size) + "\n/Root " + QByteArray::number(root)
            + " 0 R";
        if (info)
            out += "\n/Info " + QByteArray::number(info) + " 0 R";
        out += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    }
};

} // namespace

std::optional<QByteArray> PdfMerger::merge(const QList<QByteArray> &documents)
{
    // A single file is returned unparsed; an empty list gives a file with an empty page tree.
    if (documents.size() == 1)
        return documents.first();

    // Object 1 is the new page tree; every kept object of every file follows.
    constexpr int pageTree = 1;
    // If the first file keeps seven objects they become 2 to 8, and the second file starts at 9.
    int next = pageTree + 1;
    Writer writer;
    QList<int> allPages;
    QByteArray destinations;
    QByteArray information;
    for (qsizetype f = 0; f < documents.size(); ++f) {
        const std::optional<PdfFile> file = readFile(documents.at(f));
        if (!file)
            return std::nullopt;
        // readFile has already made sure the root object exists.
        const QByteArray &catalog = file->objects.at(file->root).value;
        QList<int> pages;
        QSet<int> dropped;
        const auto pagesRoot = referenceAfter(catalog, "/Pages");
        // collectPages puts the tree's nodes into `dropped`, so they are not copied.
        if (!pagesRoot || !collectPages(*file, *pagesRoot, pages, dropped))
            return std::nullopt;
        dropped.insert(file->root);
        QByteArray fileDestinations;
        if (const auto dests = referenceAfter(catalog, "/Dests")) {
            // The old Dests object is dropped, and its entries go into the one dictionary written
            // at the end.
            dropped.insert(*dests);
            if (const auto it = file->objects.find(*dests); it != file->objects.end())
                fileDestinations = dictionaryBody(it->second.value, it->second.value.indexOf("<<"));
        }
        if (file->info) {
            dropped.insert(file->info);
            // Only the first file's Info is kept.
            if (f == 0 && file->objects.count(file->info))
                information = file->objects.at(file->info).value;
        }

        const QSet<int> pageSet(pages.cbegin(), pages.cend());
        QHash<int, int> numbers;
        // All numbers are given before any object is rewritten, so references to later objects
        // resolve; the map runs in ascending order, so each file keeps its relative order.
        for (const auto &[number, object] : file->objects) {
            if (!dropped.contains(number))
                numbers.insert(number, next++);
        }
        static const QRegularExpression parent(QStringLiteral("/Parent\\s+\\d+\\s+\\d+\\s+R"));
        for (const auto &[number, object] : file->objects) {
            if (dropped.contains(number))
                continue;
            QByteArray value = renumbered(object.value, numbers);
            if (pageSet.contains(number)) {
                value = QString::fromLatin1(value)
                            .replace(parent, QStringLiteral("/Parent %1 0 R").arg(pageTree))
                            .toLatin1();
            }
            // An indirect stream length was renumbered along with the other references, and a
            // direct one still matches the unchanged bytes.
            writer.object(numbers.value(number), value, object.stream);
        }
        for (const int page : pages)
            allPages.append(numbers.value(page));
        if (!fileDestinations.isEmpty())
            destinations += renumbered(fileDestinations, numbers).trimmed() + '\n';
    }

    QByteArray kids;
    for (const int page : allPages)
        kids += QByteArray::number(page) + " 0 R ";
    // Written after the other objects but numbered 1; the offsets map orders the table by number
    // whatever the writing order.
    writer.object(pageTree,
        "<</Type /Pages\n/Count " + QByteArray::number(allPages.size()) + "\n/Kids [" + kids.trimmed()
            + "]>>");
    QByteArray catalog = "<</Type /Catalog\n/Pages " + QByteArray::number(pageTree) + " 0 R";
    if (!destinations.isEmpty()) {
        const int dests = next++;
        writer.object(dests, "<<" + destinations.trimmed() + ">>");
        catalog += "\n/Dests " + QByteArray::number(dests) + " 0 R";
    }
    const int root = next++;
    writer.object(root, catalog + ">>");
    int info = 0;
    // The Info text keeps its old numbering, so it is written only when it holds no references.
    if (!information.isEmpty() && references(information).isEmpty()) {
        info = next++;
        writer.object(info, information);
    }
    writer.finish(root, info);
    return writer.out;
}
