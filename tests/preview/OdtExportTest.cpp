/*
 * Exports a small Markdown document to OpenDocument text and inspects the resulting zip. odtExport
 * drives the shared MarkdownExporter, waits for its completion callback and reads the written file
 * back. entry looks up a zip member by name. The test then checks that the mimetype member comes
 * first and uncompressed. It checks that content.xml carries the words, headings at their outline
 * levels, a table, a list and the link. It also checks that the picture is stored as its own
 * member under Pictures/ and referenced by that name rather than inlined.
 */
#include <gtest/gtest.h>

#include "ExportRequest.h"
#include "MarkdownExporter.h"
#include "ZipEntries.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty array on a 60-second timeout, on any error handed to the callback, or when the
// file cannot be opened, so callers only need isEmpty.
QByteArray odtExport(const ExportRequest &request, const QString &path)
{
    bool finished = false;
    std::optional<ExportError> failure;
    MarkdownExporter::shared().exportTo(
        ExportFormat::odt, request, path, [&](std::optional<ExportError> error) {
            // The callback captures these locals by reference; qWaitFor keeps processing events
            // while it waits, so a callback delivered later can still set them before the function
            // returns.
            failure = std::move(error);
            finished = true;
        });
    if (!QTest::qWaitFor([&] { return finished; }, 60000) || failure)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the first entry with a matching name, or nullptr. The pointer points into entries and is
// valid only while that list lives.
const ZipEntry *entry(const QList<ZipEntry> &entries, const QString &name)
{
    for (const ZipEntry &e : entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

TEST(OdtExport, writesAnOpenDocumentWithHeadingsTablesAndThePicture)
{
    QTemporaryDir folder;
    // A non-square 40 by 20 image, so the size check on the stored copy would catch a swapped or
    // resized picture.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("dot.png"))));

    ExportRequest request;
    request.title = QStringLiteral("Field Notes");
    // The relative image link names dot.png, which the test saved in the same folder as this
    // notes.md.
    request.documentUrl = QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.md")));
    request.source = QStringLiteral("# Field Notes\n\n## Birds\n\nA *quick* look with `code` and "
                                    "[a link](https://example.org/).\n\n- one\n- two\n\n"
                                    "| Bird | Count |\n|---|---|\n| Wren | 3 |\n\n![a dot](dot.png)\n");
    const QByteArray odt = odtExport(request, folder.filePath(QStringLiteral("notes.odt")));
    ASSERT_FALSE(odt.isEmpty());

    const auto entries = zipEntries(odt);
    ASSERT_TRUE(entries.has_value()) << "not a readable zip";
    // A word processor recognises the file by its first entry, stored uncompressed.
    ASSERT_FALSE(entries->isEmpty());
    EXPECT_EQ(entries->first().name, QStringLiteral("mimetype"));
    // Zip method 0 means the member is stored without compression.
    EXPECT_EQ(entries->first().method, 0);
    EXPECT_EQ(entries->first().data, QByteArray("application/vnd.oasis.opendocument.text"));

    const ZipEntry *content = entry(*entries, QStringLiteral("content.xml"));
    ASSERT_TRUE(content);
    const QString xml = QString::fromUtf8(content->data);
    QString words = xml;
    // Stripping every tag leaves the plain text, so words split across styled spans are still
    // found.
    words.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    EXPECT_TRUE(words.contains(QStringLiteral("Field Notes")));
    EXPECT_TRUE(words.contains(QStringLiteral("Wren")));
    // Headings are headings to a word processor, at their level.
    const QRegularExpression heading(
        QStringLiteral(R"re(<text:h [^>]*text:outline-level="(\d)">(.*?)</text:h>)re"));
    QStringList headings;
    // Group 1 is the single-digit outline level and group 2 the heading's inner markup; their
    // concatenation, e.g. "2Birds", checks level and text together.
    for (auto it = heading.globalMatch(xml); it.hasNext();) {
        const auto match = it.next();
        headings << match.captured(1)
                + QString(match.captured(2)).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }
    EXPECT_EQ(headings, (QStringList {QStringLiteral("1Field Notes"), QStringLiteral("2Birds")}));
    EXPECT_TRUE(xml.contains(QStringLiteral("<table:table"))) << "the table is a table";
    EXPECT_TRUE(xml.contains(QStringLiteral("<text:list"))) << "lists stay lists";
    EXPECT_TRUE(xml.contains(QStringLiteral("https://example.org/")));

    // The picture travels inside the file.
    const auto picture_entry = std::find_if(entries->begin(), entries->end(),
        [](const ZipEntry &e) { return e.name.startsWith(QStringLiteral("Pictures/")); });
    ASSERT_NE(picture_entry, entries->end()) << "no picture stored";
    // Decoding the member's bytes proves it is a real image and not just a name.
    const QImage stored = QImage::fromData(picture_entry->data);
    EXPECT_EQ(stored.size(), QSize(40, 20));
    EXPECT_TRUE(xml.contains(picture_entry->name)) << "the page refers to the stored picture";
    EXPECT_FALSE(xml.contains(QStringLiteral("data:image"))) << "the picture is stored once, not in the text";
}

} // namespace
