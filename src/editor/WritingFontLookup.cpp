#include "WritingFontLookup.h"

#include "WritingPreferences.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>

#include <algorithm>

namespace {

// Resolving a family loads font engines, so the answer is kept until fonts are added or removed.
QHash<WritingFont, QString> &familyCache()
{
    static QHash<WritingFont, QString> cache;
    static bool watching = false;
    if (!watching && qGuiApp) {
        watching = true;
        QObject::connect(
            qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { familyCache().clear(); });
    }
    return cache;
}

// The designs' lighter and narrower cuts; asked of every candidate so that a family with such a
// face uses it and one without keeps its regular face.
void applyCut(QFont &font, WritingFont writingFont)
{
    if (writingFont == WritingFont::typewriterLight)
        font.setWeight(QFont::Light);
    else if (writingFont == WritingFont::typewriterCondensed)
        font.setStretch(QFont::Condensed);
}

// Fontconfig names a family that several foundries ship as "Family [foundry]".
QString withoutFoundry(const QString &family)
{
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

QFont fallbackFont(WritingFont writingFont)
{
    if (fallbackDesign(writingFont) == WritingFontFallback::serif) {
        QFont serif(QStringLiteral("serif"));
        serif.setStyleHint(QFont::Serif);
        serif.setWeight(QFont::Normal);
        return serif;
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setWeight(QFont::Normal);
    return fixed;
}

} // namespace

QString WritingFontLookup::chooseFamily(
    WritingFont writingFont, const std::function<bool(const QString &)> &isInstalled)
{
    QStringList families = candidateFamilies(writingFont);
    if (fallbackDesign(writingFont) == WritingFontFallback::courier)
        families += courierFallbackFamilies();
    for (const QString &family : std::as_const(families)) {
        if (isInstalled(family))
            return family;
    }
    return {};
}

namespace {

bool isUprightRegular(const QRawFont &face)
{
    const QByteArray os2 = face.fontTable("OS/2");
    if (os2.size() < 64)
        return true;
    const auto word
        = [&os2](int offset) { return quint16((quint8(os2.at(offset)) << 8) | quint8(os2.at(offset + 1))); };
    const quint16 weightClass = word(4);
    const quint16 selection = word(62);
    const bool italic = selection & 0x0001;
    const bool bold = selection & 0x0020;
    return !italic && !bold && weightClass < 600;
}

} // namespace

bool WritingFontLookup::isInstalled(const QString &family)
{
    QFont probe(family);
    probe.setStyleStrategy(QFont::NoFontMerging);
    if (withoutFoundry(QFontInfo(probe).family()).compare(family, Qt::CaseInsensitive) != 0)
        return false;
    // Debian's Courier Prime labels every face "Regular" for fontconfig, so a plain request can
    // land on the bold italic file. The face's own OS/2 table tells the truth.
    return isUprightRegular(QRawFont::fromFont(probe));
}

QString WritingFontLookup::resolvedFamily(WritingFont writingFont)
{
    return withoutFoundry(
        QFontInfo(font(writingFont, WritingPreferences::fontSizeRange.defaultValue)).family());
}

QFont WritingFontLookup::font(WritingFont writingFont, double pointSize)
{
    auto &cache = familyCache();
    auto found = cache.find(writingFont);
    if (found == cache.end())
        found = cache.insert(writingFont, chooseFamily(writingFont, &WritingFontLookup::isInstalled));

    QFont font = found->isEmpty() ? fallbackFont(writingFont) : QFont(*found);
    applyCut(font, writingFont);
    font.setPointSizeF(writingFontPointSize(pointSize));
    return font;
}

QStringList WritingFontLookup::registerBundledFonts()
{
    // Registered once per process, and again if someone removed the application fonts meanwhile.
    static QList<int> ids;
    static QStringList families;
    const bool stillRegistered = !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [](int id) {
        return !QFontDatabase::applicationFontFamilies(id).isEmpty();
    });
    if (stillRegistered)
        return families;

    ids.clear();
    families.clear();
    QDirIterator files(
        QStringLiteral(":/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    while (files.hasNext()) {
        const int id = QFontDatabase::addApplicationFont(files.next());
        if (id < 0)
            continue;
        ids.append(id);
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}
