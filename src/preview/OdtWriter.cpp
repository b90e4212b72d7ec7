#include "OdtWriter.h"

#include "private/ZipArchive.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QUrl>

namespace {

// The picture of a data URL, or a null image for anything else.
QImage dataUrlImage(const QString &name)
{
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (!name.startsWith(QLatin1String("data:image/")) || comma < 0
        || !name.left(comma).endsWith(QLatin1String(";base64")))
        return {};
    return QImage::fromData(QByteArray::fromBase64(name.mid(comma + 1).toLatin1()));
}

// The ODF writer names each picture's frame after the picture and asks the document for it by
// that name: the page's data URLs would go into the file twice, and without a resource the writer
// would try to load them as files and leave the pictures out. Each gets a short name and its
// decoded image as the resource.
void namePictures(QTextDocument &document)
{
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.append(
                    {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    int count = 0;
    for (Picture &picture : pictures) {
        const QImage image = dataUrlImage(picture.format.name());
        if (image.isNull())
            continue;
        const QString name = QStringLiteral("picture%1").arg(++count);
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        picture.format.setName(name);
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

// Qt writes every paragraph as text:p, headings too; word processors find headings (navigator,
// outline, table of contents) by text:h and its outline level. The writer names a paragraph's
// style after its block format's index, which tells the headings apart.
QString withHeadings(const QString &content, const QHash<int, int> &levels)
{
    static const QRegularExpression paragraph(QStringLiteral(R"re(<text:p text:style-name="p(\d+)"(/?)>)re"));
    QString out;
    out.reserve(content.size() + 64);
    qsizetype copied = 0;
    auto match = paragraph.globalMatch(content);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        if (found.capturedStart() < copied)
            continue;
        const int level = levels.value(found.captured(1).toInt());
        if (level <= 0)
            continue;
        out += QStringView(content).mid(copied, found.capturedStart() - copied);
        out += QStringLiteral("<text:h text:style-name=\"p%1\" text:outline-level=\"%2\"%3>")
                   .arg(found.captured(1))
                   .arg(level)
                   .arg(found.captured(2));
        copied = found.capturedEnd();
        if (!found.captured(2).isEmpty())
            continue;
        const qsizetype end = content.indexOf(QLatin1String("</text:p>"), copied);
        if (end < 0)
            return content;
        out += QStringView(content).mid(copied, end - copied);
        out += QLatin1String("</text:h>");
        copied = end + 9;
    }
    out += QStringView(content).mid(copied);
    return out;
}

QHash<int, int> headingLevels(const QTextDocument &document)
{
    QHash<int, int> levels;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level > 0)
            levels.insert(block.blockFormatIndex(), level);
    }
    return levels;
}

} // namespace

OdtWriter::OdtWriter(const QString &title)
    : m_document(std::make_unique<QTextDocument>())
    , m_title(title)
{
}

OdtWriter::~OdtWriter() = default;

void OdtWriter::append(const QTextDocument &document)
{
    QTextCursor cursor(m_document.get());
    cursor.movePosition(QTextCursor::End);
    if (!m_empty)
        cursor.insertBlock();
    cursor.insertFragment(QTextDocumentFragment(&document));
    m_empty = false;
}

QByteArray OdtWriter::finish()
{
    std::unique_ptr<QTextDocument> document = std::exchange(m_document, std::make_unique<QTextDocument>());
    m_empty = true;
    if (!m_title.isEmpty())
        document->setMetaInformation(QTextDocument::DocumentTitle, m_title);
    namePictures(*document);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(document.get()))
        return {};
    std::optional<QList<ZipArchive::Entry>> entries = ZipArchive::read(bytes);
    if (!entries)
        return {};
    const QHash<int, int> levels = headingLevels(*document);
    for (ZipArchive::Entry &entry : *entries) {
        // The first entry names the file's type and must be stored as it is.
        entry.deflated = entry.name != QLatin1String("mimetype");
        if (entry.name == QLatin1String("content.xml"))
            entry.data = withHeadings(QString::fromUtf8(entry.data), levels).toUtf8();
    }
    return ZipArchive::write(*entries);
}
