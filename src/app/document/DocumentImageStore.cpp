/*
 * Turns dropped pictures into Markdown image lines. `store` links files already in the document's
 * folder and copies the others into "assets". It opens that folder once, on the first picture that
 * needs it, and passes the folder's descriptor to `writeUnique`, which writes the bytes with
 * `writeAll` and then claims a free name. `embedded` never touches the disk, and `escapedAltText`
 * and `linksAsItIs` decide how each line's text and destination are spelled.
 */
#include "document/DocumentImageStore.h"

#include "MarkdownImageDrop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int maxNameTries = 10000;
constexpr qsizetype maxBaseLength = 100; // well inside the 255 bytes a file name may take

// The first failure met, as a message for the user and the errno value behind it; an empty message
// means nothing failed, and `store` maps the code to `permissionDenied`.
struct Failure {
    QString message;
    int code = 0;
};

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The assets folder, made when missing. A link in its place is refused: what is written there
// must stay beside the document.
std::optional<int> openAssets(const QString &documentFolder, Failure &failure)
{
    const QByteArray path = QFile::encodeName(QDir(documentFolder).filePath(QStringLiteral("assets")));
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
        failure = {QStringLiteral("The folder “assets” could not be made: ") + systemError(errno), errno};
        return std::nullopt;
    }
    // With O_DIRECTORY and O_NOFOLLOW, a symbolic link or plain file named "assets" fails with
    // ELOOP or ENOTDIR, which gets its own message below.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        failure = {code == ELOOP || code == ENOTDIR
                ? QStringLiteral("“assets” beside the document is not a folder.")
                : QStringLiteral("The folder “assets” could not be opened: ") + systemError(code),
            code};
        return std::nullopt;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    // write may take only part of the buffer, so this loops; a call cut short by a signal (EINTR)
    // is repeated, and a return of zero counts as failure so the loop cannot spin. The final fsync
    // makes the bytes durable before the file gets its real name.
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return ::fsync(fd) == 0;
}

// Writes `data` to a temporary file in the folder and links it to the first name not taken.
std::optional<QString> writeUnique(
    int folder, const QString &base, const QString &extension, const QByteArray &data, Failure &failure)
{
    QByteArray temporary;
    int fd = -1;
    // O_EXCL never opens an existing file; only a name clash (EEXIST) is retried, up to 100 random
    // names, and any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = ".wendle-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        fd = ::openat(
            folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        failure
            = {QStringLiteral("A picture could not be written in “assets”: ") + systemError(errno), errno};
        return std::nullopt;
    }
    const bool wrote = writeAll(fd, data);
    const int writeError = errno;
    ::close(fd);
    if (!wrote) {
        ::unlinkat(folder, temporary.constData(), 0);
        failure = {QStringLiteral("A picture could not be written in “assets”: ") + systemError(writeError),
            writeError};
        return std::nullopt;
    }

    std::optional<QString> placed;
    // Tries "base.ext", then "base-2.ext", "base-3.ext" and so on, moving to the next number
    // whenever a name is found taken.
    for (int n = 1; n <= maxNameTries && !placed; ++n) {
        const QString name = base + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + u'.' + extension;
        const QByteArray native = QFile::encodeName(name);
        struct stat info { };
        // Anything by that name counts, a dangling link too.
        if (::fstatat(folder, native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT) {
            failure
                = {QStringLiteral("“%1” could not be checked in “assets”: ").arg(name) + systemError(errno),
                    errno};
            break;
        }
        // linkat fails with EEXIST when the name appeared after the check, so the next number is
        // tried instead of anything being replaced.
        if (::linkat(folder, temporary.constData(), folder, native.constData(), 0) == 0) {
            placed = name;
        } else if (errno != EEXIST) {
            failure = {QStringLiteral("“%1” could not be saved in “assets”: ").arg(name) + systemError(errno),
                errno};
            break;
        }
    }
    ::unlinkat(folder, temporary.constData(), 0);
    // The temporary name has been removed in every case by now. Running out of numbers with no
    // system error is reported as EEXIST.
    if (!placed && failure.message.isEmpty())
        failure = {QStringLiteral("No free name was found for “%1” in “assets”.").arg(base), EEXIST};
    if (placed)
        ::fsync(folder);
    return placed;
}

QString shortened(const QString &base)
{
    if (base.size() <= maxBaseLength)
        return base;
    qsizetype end = maxBaseLength;
    // Cutting at 100 UTF-16 units could split a surrogate pair: for one letter followed by many
    // two-unit emoji, unit 99 is a high surrogate, so the result is the letter plus 49 whole
    // emoji.
    if (base.at(end - 1).isHighSurrogate())
        --end;
    return base.left(end);
}

} // namespace

DocumentImageStore::Outcome DocumentImageStore::store(
    const QList<MarkdownDroppedImage> &images, const QString &documentPath)
{
    Outcome outcome;
    const QString folder = QFileInfo(documentPath).absolutePath();
    std::optional<int> assets;
    QStringList lines;
    Failure failure;
    for (const MarkdownDroppedImage &image : images) {
        QString target;
        // Only an unconverted picture with a source path is linked in place; no relative path, or
        // one `linksAsItIs` rejects, falls through to writing a copy.
        if (image.originalPath && !image.converted) {
            const std::optional<QString> relative
                = MarkdownImageDrop::relativePath(*image.originalPath, folder);
            if (relative && linksAsItIs(*relative))
                target = *relative;
        }
        if (target.isEmpty()) {
            if (!assets)
                assets = openAssets(folder, failure);
            if (!assets)
                break;
            const std::optional<QString> name
                = writeUnique(*assets, shortened(MarkdownImageDrop::sanitizeSlug(image.suggestedName)),
                    image.fileExtension, image.data, failure);
            if (!name)
                break;
            outcome.written.append(QDir(folder).filePath(QStringLiteral("assets/") + *name));
            target = QStringLiteral("assets/") + *name;
        }
        // A space would end the destination, so "assets/my pic.png" becomes "<assets/my pic.png>";
        // `linksAsItIs` keeps angle brackets out of linked paths.
        if (target.contains(u' '))
            target = u'<' + target + u'>';
        lines.append(
            QStringLiteral("![") + escapedAltText(image.altText) + QStringLiteral("](") + target + u')');
    }
    if (assets)
        ::close(*assets);
    // On failure the lines gathered so far are dropped, while `written` still lists the copies
    // already made.
    if (!failure.message.isEmpty()) {
        outcome.error = failure.message;
        outcome.permissionDenied = failure.code == EACCES || failure.code == EPERM || failure.code == EROFS;
        return outcome;
    }
    outcome.lines = lines;
    return outcome;
}

QStringList DocumentImageStore::embedded(const QList<MarkdownDroppedImage> &images)
{
    QStringList lines;
    for (const MarkdownDroppedImage &image : images) {
        lines.append(QStringLiteral("![") + escapedAltText(image.altText) + QStringLiteral("](data:")
            + image.mimeType + QStringLiteral(";base64,") + QString::fromLatin1(image.data.toBase64())
            + u')');
    }
    return lines;
}

QString DocumentImageStore::escapedAltText(const QString &text)
{
    QString alt;
    alt.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR followed by LF is skipped, so the pair becomes one space rather than two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar(0x85))
            alt += u' ';
        else
            alt += c;
    }
    // Backslashes are doubled before brackets are escaped, so the escapes added for brackets are
    // not doubled again: "a]\b" becomes "a\]\\b".
    alt.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    alt.replace(QLatin1Char('['), QStringLiteral("\\["));
    alt.replace(QLatin1Char(']'), QStringLiteral("\\]"));
    return alt;
}

bool DocumentImageStore::linksAsItIs(const QString &relativePath)
{
    int depth = 0;
    const qsizetype firstSlash = relativePath.indexOf(u'/');
    for (qsizetype i = 0; i < relativePath.size(); ++i) {
        const QChar c = relativePath.at(i);
        if (c == u'#' || c == u'?' || c == u'<' || c == u'>' || c == u'\\' || c == u'%' || c.unicode() < 0x20
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x85)
            || c == QChar(0x7f))
            return false;
        // A colon is refused in the first segment, or anywhere when there is no slash:
        // "sub/a:b.png" passes, "a:b.png" does not.
        if (c == u':' && (firstSlash < 0 || i < firstSlash))
            return false;
        // Parentheses must nest: a ")" with none open fails at once, and an unclosed "(" fails at
        // the end, so "img(1).png" passes and "a)b(" does not.
        if (c == u'(')
            ++depth;
        if (c == u')' && --depth < 0)
            return false;
    }
    return depth == 0;
}
