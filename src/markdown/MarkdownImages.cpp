/*
 * Resolves picture references against the document's folder and turns them into raw bytes with a
 * MIME type. A reference is checked as a URI reference, percent-encoding it once if needed. It is
 * refused if it carries a scheme, a host or an absolute path; otherwise it is decoded strictly as
 * UTF-8 and joined to the folder. localRaster then resolves the path, requires it inside the
 * document's folder or a grant, reads it and recognises its format by signature. Every result,
 * cached or not, is charged to one byte budget per object, and raster accepts Base64 data URLs
 * under the same budget.
 */
#include "MarkdownImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace {

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

bool isSubDelimiter(char c)
{
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+'
        || c == ',' || c == ';' || c == '=';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A reference is taken as URL components only when it is a well-formed URI reference: spaces,
// non-ASCII characters, brackets outside a host and stray percent signs make that fail, as they
// do for strict URL parsers.
bool isWellFormedReference(const QByteArray &text)
{
    // Example: "a%2Fb" passes, "50%" fails because the percent sign lacks two hex digits, and "my
    // photo.png" fails on the space.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelimiter(c) && c != ':' && c != '/' && c != '?' && c != '#'
            && c != '@') {
            return false;
        }
    }
    return true;
}

// The characters a URL path may hold unescaped.
QByteArray encodeAsPath(const QString &reference)
{
    // Used as a second try: "my photo.png" becomes "my%20photo.png", which passes the check. A '%'
    // is encoded as well, so a stray one becomes "%25".
    return reference.toUtf8().toPercentEncoding("!$&'()*+,;=:@/");
}

struct Components {
    bool hasScheme = false;
    bool hasHost = false;
    QByteArray path; // still percent-encoded
};

// Splits a well-formed reference into scheme, authority and path; query and fragment go.
Components split(const QByteArray &text)
{
    Components parts;
    qsizetype end = text.size();
    // Cuts at whichever of '#' and '?' comes first.
    for (char stop : {'#', '?'}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QByteArray rest = text.left(end);
    const qsizetype colon = rest.indexOf(':');
    // A colon ends a scheme only when a letter starts the text and every character before the
    // colon is a scheme character. So "a:b/c.png" has a scheme and "./a:b.png" does not.
    if (colon > 0) {
        const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        bool scheme = isLetter(rest.at(0));
        for (qsizetype i = 1; scheme && i < colon; ++i) {
            const char c = rest.at(i);
            scheme = isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        }
        if (scheme) {
            parts.hasScheme = true;
            rest = rest.mid(colon + 1);
        }
    }
    // Example: "//host/x.png" has a host, while "///x.png" has none and leaves the path "/x.png",
    // which localUrl then refuses as absolute.
    if (rest.startsWith("//")) {
        const qsizetype pathStart = rest.indexOf('/', 2);
        parts.hasHost = pathStart != 2;
        rest = pathStart < 0 ? QByteArray() : rest.mid(pathStart);
    }
    parts.path = rest;
    return parts;
}

bool hasSignature(const QByteArray &bytes, qsizetype at, QByteArrayView signature)
{
    // Input too short for the signature never matches, so a truncated file is not taken for a
    // picture.
    return bytes.size() >= at + signature.size()
        && QByteArrayView(bytes).sliced(at, signature.size()) == signature;
}

} // namespace

QImage MarkdownImages::Raster::image() const
{
    return QImage::fromData(data);
}

QByteArray MarkdownImages::Raster::dataUrl() const
{
    return "data:" + mime.toLatin1() + ";base64," + data.toBase64();
}

MarkdownImages::MarkdownImages(const QUrl &documentUrl, QList<ScopedImageAccess> grants)
    : m_documentUrl(documentUrl)
    , m_grants(std::move(grants))
{
}

std::optional<QUrl> MarkdownImages::localUrl(const QString &reference) const
{
    if (!m_documentUrl.isLocalFile() || reference.isEmpty())
        return std::nullopt;
    QByteArray text = reference.toUtf8();
    if (!isWellFormedReference(text)) {
        text = encodeAsPath(reference);
        if (!isWellFormedReference(text))
            return std::nullopt;
    }
    const Components parts = split(text);
    if (parts.hasScheme || parts.hasHost)
        return std::nullopt;
    // Percent escapes are decoded before the UTF-8 check, so escaped bytes that do not form valid
    // UTF-8 are refused.
    const QByteArray decoded = QByteArray::fromPercentEncoding(parts.path);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(decoded);
    if (utf8.hasError() || path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString folder = QFileInfo(m_documentUrl.toLocalFile()).absolutePath();
    // cleanPath folds "." and ".." segments, so "../x.png" can name a file outside the folder;
    // mayRead later decides whether that file may be read.
    return QUrl::fromLocalFile(QDir::cleanPath(folder + QLatin1Char('/') + path));
}

bool MarkdownImages::mayRead(const QString &canonicalPath)
{
    // The folder is resolved once per object; a document that is not a local file gets an empty
    // folder string.
    if (!m_documentFolder) {
        const QString folder = m_documentUrl.isLocalFile()
            ? QFileInfo(QFileInfo(m_documentUrl.toLocalFile()).absolutePath()).canonicalFilePath()
            : QString();
        m_documentFolder = folder;
    }
    if (ScopedImageAccess::isInside(canonicalPath, *m_documentFolder))
        return true;
    for (const ScopedImageAccess &grant : std::as_const(m_grants)) {
        if (grant.covers(canonicalPath))
            return true;
    }
    return false;
}

std::optional<MarkdownImages::Raster> MarkdownImages::localRaster(const QUrl &fileUrl)
{
    if (const auto cached = m_cached.constFind(fileUrl); cached != m_cached.constEnd()) {
        // A cached picture is charged again each time it is used, so a picture embedded ten times
        // costs ten times its size.
        if (m_remainingBytes < cached->data.size())
            return std::nullopt;
        m_remainingBytes -= cached->data.size();
        return *cached;
    }
    if (!fileUrl.isLocalFile())
        return std::nullopt;
    // Read through the resolved path, so the file checked is the file read.
    const QString path = QFileInfo(fileUrl.toLocalFile()).canonicalFilePath();
    if (path.isEmpty() || !mayRead(path))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const qint64 size = info.size();
    if (size < 1 || m_remainingBytes < size)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than the recorded size shows whether the file grew after its size
    // was taken; any mismatch is refused.
    const QByteArray bytes = file.read(size + 1);
    file.close();
    if (bytes.size() != size)
        return std::nullopt;
    std::optional<Raster> raster = decode(bytes);
    if (!raster)
        return std::nullopt;
    // Only a recognised picture is charged and cached.
    m_remainingBytes -= size;
    m_cached.insert(fileUrl, *raster);
    return raster;
}

std::optional<MarkdownImages::Raster> MarkdownImages::decode(const QByteArray &bytes)
{
    const char *mime = nullptr;
    // Signatures are matched at the start of the bytes; WebP also needs its marker at offset 8.
    if (hasSignature(bytes, 0, "\x89PNG\r\n\x1a\n"))
        mime = "image/png";
    else if (hasSignature(bytes, 0, "\xff\xd8\xff"))
        mime = "image/jpeg";
    else if (hasSignature(bytes, 0, "GIF87a") || hasSignature(bytes, 0, "GIF89a"))
        mime = "image/gif";
    else if (hasSignature(bytes, 0, "RIFF") && hasSignature(bytes, 8, "WEBP"))
        mime = "image/webp";
    if (!mime)
        return std::nullopt;
    return Raster {bytes, QString::fromLatin1(mime)};
}

std::optional<MarkdownImages::Raster> MarkdownImages::raster(const QString &reference)
{
    if (const std::optional<QUrl> url = localUrl(reference))
        return localRaster(*url);
    if (!reference.startsWith(QLatin1String("data:image/")))
        return std::nullopt;
    const qsizetype comma = reference.indexOf(QLatin1Char(','));
    if (comma < 0 || !QStringView(reference).first(comma).endsWith(QLatin1String(";base64")))
        return std::nullopt;
    const QByteArray encoded = QStringView(reference).sliced(comma + 1).toUtf8();
    // Refuse what cannot fit before spending time on decoding it.
    if (encoded.size() > 4 * ((m_remainingBytes + 2) / 3))
        return std::nullopt;
    // Unpadded Base64 is refused.
    if (encoded.size() % 4 != 0)
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    std::optional<Raster> raster = decode(*result);
    // Pictures from data URLs are charged but not cached.
    if (!raster || m_remainingBytes < raster->data.size())
        return std::nullopt;
    m_remainingBytes -= raster->data.size();
    return raster;
}
