/*
 * Implements Page's derived text (titles, export name, preview, counts), the validation that keeps
 * stored emphasis runs consistent with the text, and conversion to and from JSON. Helpers in the
 * anonymous namespace do the text work: an ICU regular expression finds sentence endings for the
 * preview, and white space is collapsed and trimmed by hand. Strict readers throw
 * PageDecodingError for required keys. Runs pass through validated() in the constructor and in
 * setFormatting, and setText discards them, so the text has to be in place before the runs are
 * set.
 */
#include "Page.h"

#include "IsoDateTime.h"
#include "PageMarkdown.h"
#include "UnicodeText.h"

#include <QtGlobal>

#include <nlohmann/json.hpp>
#include <unicode/regex.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

const QString untitled = QStringLiteral("Untitled letter");
// Both limits are passed as the count to UnicodeText::graphemePrefix: titleLength for titles and
// export names, previewLength for previews with no sentence ending.
constexpr std::int64_t titleLength = 64;
constexpr std::int64_t previewLength = 140;

bool isLowSurrogate(char16_t unit)
{
    // A UTF-16 low (trailing) surrogate lies in DC00–DFFF; clearing the low ten bits leaves
    // exactly 0xDC00 for that range.
    return (unit & 0xFC00) == 0xDC00;
}

// The end of a sentence: a full stop that does not close a title (Mr, Dr …) or an
// abbreviation like "e.g", followed by space, closing punctuation, a quote or the end; or any
// other sentence terminator. Trailing terminators, closing punctuation and quotes belong to it.
const char16_t sentenceEndingSource[] = uR"re((?:
    (?<!\b(?:Mr|Mrs|Ms|Dr|Prof|Sr|Jr|\p{L}\.\p{L}))
    \. (?=[\s\p{Pe}\p{Pf}"']|$)
  | [\p{Sentence_Terminal}&&[^.]]
)
[\p{Sentence_Terminal}]* [\p{Pe}\p{Pf}"']*)re";

// Compiled once; a compiled pattern is immutable and each search makes its own matcher, so
// threads may share it.
const icu::RegexPattern &sentenceEnding()
{
    // The lambda runs once, on first use, under C++'s thread-safe static initialisation.
    // UREGEX_COMMENTS makes the spaces and line breaks in the source layout only, and
    // case-insensitivity lets "mr" or "DR" match the title list too. A pattern that does not
    // compile aborts through qFatal instead of returning null.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString(sentenceEndingSource),
                UREGEX_CASE_INSENSITIVE | UREGEX_COMMENTS, parseError, status));
        if (U_FAILURE(status) || !compiled)
            qFatal("The sentence-ending expression does not compile: %s", u_errorName(status));
        return compiled;
    }();
    return *pattern;
}

// Where the second sentence ends (the end of its match), -1 for none; `found` is the number of
// endings seen, at most 2.
qsizetype secondSentenceEnd(const QString &text, int *found)
{
    *found = 0;
    // ICU indexes with int32_t, so text longer than that limit is searched only up to it.
    const auto length = int32_t(std::min<qsizetype>(text.size(), std::numeric_limits<int32_t>::max()));
    // The false argument makes the UnicodeString a read-only alias of the QString's UTF-16 buffer,
    // so match offsets are QString offsets and text must outlive the matcher.
    const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(text.utf16()), length);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(sentenceEnding().matcher(input, status));
    if (U_FAILURE(status))
        return -1;
    while (matcher->find(status) && U_SUCCESS(status)) {
        if (++*found == 2)
            return matcher->end(status);
    }
    return -1;
}

// Runs of white space become single spaces, with none at either end; the same as splitting at
// white space and joining with spaces, without building the pieces.
QString collapseWhiteSpace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    // pendingSpace is set only after something has been written, so leading white space is
    // dropped; trailing white space leaves a pending space that is never appended. Example: "  a
    // \n b " gives "a b".
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (UnicodeText::isWhiteSpace(unit)) {
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace) {
            result.append(QLatin1Char(' '));
            pendingSpace = false;
        }
        result.append(QChar(unit));
    }
    return result;
}

// Strips units matching the predicate from both ends; used with dots and white space for export
// names and with tabs and space separators for previews.
template<typename Predicate> QString trimmed(QStringView text, Predicate trims)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trims(text[start].unicode()))
        ++start;
    while (end > start && trims(text[end - 1].unicode()))
        --end;
    return text.mid(start, end - start).toString();
}

bool isForbiddenInFileName(char16_t unit)
{
    switch (unit) {
    case u'/':
    case u'\\':
    case u':':
    case u'?':
    case u'%':
    case u'*':
    case u'|':
    case u'"':
    case u'<':
    case u'>':
    case u'\n':
    case u'\r':
    case u'\t':
        return true;
    default:
        return false;
    }
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the hyphenated 8-4-4-4-12 form, in either letter case.
std::optional<QUuid> parseUuid(const QString &text)
{
    // The shape is checked here, so only the 36-unit form with hyphens at 8, 13, 18 and 23 ever
    // reaches QUuid::fromString; braced or unhyphenated forms are rejected.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f')
            || (unit >= u'A' && unit <= u'F');
        if (hyphen ? unit != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

using Json = nlohmann::ordered_json;

// A missing key and a present null are told apart (keyNotFound versus valueNotFound), each naming
// the key.
const Json &required(const Json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end())
        throw PageDecodingError(PageDecodingError::Kind::keyNotFound, QString::fromLatin1(key));
    if (found->is_null())
        throw PageDecodingError(PageDecodingError::Kind::valueNotFound, QString::fromLatin1(key));
    return *found;
}

QString requiredString(const Json &record, const char *key)
{
    const Json &value = required(record, key);
    if (!value.is_string())
        throw PageDecodingError(PageDecodingError::Kind::typeMismatch, QString::fromLatin1(key));
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QDateTime requiredDate(const Json &record, const char *key)
{
    // A string IsoDateTime cannot parse is dataCorrupted, as opposed to the typeMismatch a
    // non-string raises in requiredString.
    const std::optional<QDateTime> date = IsoDateTime::parse(requiredString(record, key));
    if (!date)
        throw PageDecodingError(PageDecodingError::Kind::dataCorrupted, QString::fromLatin1(key));
    return *date;
}

// A list that fails anywhere gives no runs at all: half a list would put emphasis where the
// writer never put it.
QList<TextFormatRun> runsFromJson(const Json &record)
{
    const auto found = record.find("formatting");
    // A missing or non-array "formatting" value means no runs, not an error.
    if (found == record.end() || !found->is_array())
        return {};
    QList<TextFormatRun> runs;
    runs.reserve(qsizetype(found->size()));
    try {
        for (const Json &element : *found)
            runs.append(textFormatRunFromJson(element));
    } catch (const PageDecodingError &) {
        return {};
    }
    return runs;
}

} // namespace

// Both dates are converted to UTC, and m_text is initialised before setFormatting so the runs are
// validated against this page's text.
Page::Page(const QUuid &id, const QDateTime &createdAt, const std::optional<QDateTime> &modifiedAt,
    const QString &text, const QList<TextFormatRun> &formatting)
    : m_id(id)
    , m_createdAt(createdAt.toUTC())
    , m_modifiedAt(modifiedAt.value_or(createdAt).toUTC())
    , m_text(text)
{
    setFormatting(formatting);
}

void Page::setModifiedAt(const QDateTime &modifiedAt)
{
    m_modifiedAt = modifiedAt.toUTC();
}

void Page::setPrivateTitle(const QString &title)
{
    // Each line is trimmed before the join, so a title typed over padded lines reads as one line
    // with single spaces where the breaks were.
    QStringList lines;
    for (const QString &line : UnicodeText::splitAtNewlines(title)) {
        const QString trimmedLine = UnicodeText::trimmedWhiteSpace(line);
        if (!trimmedLine.isEmpty())
            lines.append(trimmedLine);
    }
    const QString result = lines.join(QLatin1Char(' '));
    // An all-blank title clears the field instead of storing an empty string, so title() falls
    // back to the opening line.
    if (result.isEmpty())
        m_privateTitle.reset();
    else
        m_privateTitle = result;
}

void Page::setText(const QString &text)
{
    m_text = text;
    m_storedFormatting.reset();
}

QList<TextFormatRun> Page::formatting() const
{
    return m_storedFormatting.value_or(QList<TextFormatRun>());
}

void Page::setFormatting(const QList<TextFormatRun> &runs)
{
    QList<TextFormatRun> kept = validated(runs, m_text);
    if (kept.isEmpty())
        m_storedFormatting.reset();
    else
        m_storedFormatting = std::move(kept);
}

QList<TextFormatRun> Page::validated(const QList<TextFormatRun> &runs, const QString &text)
{
    if (runs.isEmpty())
        return {};
    const std::int64_t textLength = text.size();
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());

    // A stable sort keeps runs with equal locations in the caller's order, so the first of them is
    // kept and the later ones are dropped as overlapping.
    QList<TextFormatRun> sorted = runs;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const TextFormatRun &a, const TextFormatRun &b) { return a.location < b.location; });

    QList<TextFormatRun> kept;
    // The end of the last kept run; any run starting before it overlaps and is dropped.
    std::int64_t cursor = 0;
    for (const TextFormatRun &run : std::as_const(sorted)) {
        // Unknown flag bits are masked off; a run left with no known flag is dropped.
        const TextEmphasis emphasis = run.emphasis & TextEmphasis::known;
        // The order of the tests matters: `location` is known to lie in [0, textLength) before
        // `length` is compared with the room left, so the end is only computed when it cannot
        // overflow.
        if (emphasis.isEmpty() || run.location < cursor || run.length <= 0 || run.location >= textLength
            || run.length > textLength - run.location)
            continue;
        const std::int64_t end = run.location + run.length;
        // Starting on a low surrogate, or ending just before one, would split a pair. Example:
        // "a😀b" is units a, D83D, DE00, b; a run at 2 of length 1 starts on the low surrogate, and
        // a run at 1 of length 1 ends before it, so both are dropped.
        if (isLowSurrogate(units[run.location]) || (end < textLength && isLowSurrogate(units[end])))
            continue;
        kept.append(TextFormatRun(run.location, run.length, emphasis));
        cursor = end;
    }
    return kept;
}

QString Page::markdownText() const
{
    return PageMarkdown::markdownText(*this);
}

Page Page::fromMarkdown(const QString &markdown)
{
    return PageMarkdown::page(markdown);
}

QString Page::title() const
{
    return m_privateTitle.value_or(openingLineTitle());
}

QString Page::openingLineTitle() const
{
    // Walk line by line rather than splitting: only the first non-blank line is wanted.
    const QStringView text(m_text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !UnicodeText::isNewline(text[end].unicode()))
            ++end;
        const QString line = UnicodeText::trimmedWhiteSpace(text.mid(start, end - start));
        if (!line.isEmpty())
            return UnicodeText::graphemePrefix(line, titleLength);
        // Skips the one unit that ended the line; a line left blank after trimming is passed over.
        start = end + 1;
    }
    return untitled;
}

QString Page::exportName() const
{
    QString name = openingLineTitle();
    // Forbidden units become '-' before trimming. Example: ". Notes: a/b ." becomes ". Notes- a-b
    // ." and then "Notes- a-b".
    for (QChar &unit : name) {
        if (isForbiddenInFileName(unit.unicode()))
            unit = QLatin1Char('-');
    }
    name = trimmed(name, [](char16_t unit) { return unit == u'.' || UnicodeText::isWhiteSpace(unit); });
    // A line made only of dots and white space falls back to the untitled name.
    if (name.isEmpty())
        return untitled;
    return UnicodeText::graphemePrefix(name, titleLength);
}

QString Page::preview() const
{
    int found = 0;
    const qsizetype end = secondSentenceEnd(m_text, &found);
    // With two endings the text is cut just after the second; with fewer it is taken whole. White
    // space is collapsed in either case.
    QString result = collapseWhiteSpace(end >= 0 ? QStringView(m_text).left(end) : QStringView(m_text));
    if (result.isEmpty())
        return {};
    // Only when no ending was found is the result cut to previewLength, then re-trimmed because
    // the cut can leave a trailing space; with one ending the whole collapsed text is kept.
    if (found == 0) {
        result = trimmed(UnicodeText::graphemePrefix(result, previewLength),
            [](char16_t unit) { return unit == u'\t' || QChar::category(unit) == QChar::Separator_Space; });
    }
    // Trailing full stops go so the "..." does not follow a stop: "Hi. Bye." becomes "Hi. Bye...".
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result + QStringLiteral("...");
}

std::int64_t Page::wordCount() const
{
    std::int64_t count = 0;
    bool inWord = false;
    // Counts each step from white space (or the start) into a non-white-space unit: "  a  bc "
    // counts 2.
    for (QChar unit : m_text) {
        const bool space = UnicodeText::isWhiteSpace(unit.unicode());
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

std::int64_t Page::characterCount() const
{
    return UnicodeText::graphemeCount(m_text);
}

nlohmann::ordered_json toJson(const Page &page)
{
    // ordered_json keeps insertion order, which is why the assignments below follow the documented
    // key order.
    Json record = Json::object();
    record["id"] = uuidText(page.id()).toStdString();
    record["createdAt"] = IsoDateTime::format(page.createdAt()).toStdString();
    record["modifiedAt"] = IsoDateTime::format(page.modifiedAt()).toStdString();
    record["text"] = page.text().toStdString();
    if (page.privateTitle())
        record["privateTitle"] = page.privateTitle()->toStdString();
    const QList<TextFormatRun> runs = page.formatting();
    if (!runs.isEmpty()) {
        Json list = Json::array();
        for (const TextFormatRun &run : runs)
            list.push_back(toJson(run));
        record["formatting"] = std::move(list);
    }
    return record;
}

Page pageFromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw PageDecodingError(PageDecodingError::Kind::typeMismatch, {});
    // runsFromJson never throws, so reading it first cannot hide an error in the strict fields
    // read next.
    const QList<TextFormatRun> runs = runsFromJson(json);

    const std::optional<QUuid> id = parseUuid(requiredString(json, "id"));
    if (!id)
        throw PageDecodingError(PageDecodingError::Kind::dataCorrupted, QStringLiteral("id"));
    const QDateTime createdAt = requiredDate(json, "createdAt");
    const QDateTime modifiedAt = requiredDate(json, "modifiedAt");
    const QString text = requiredString(json, "text");

    // The runs are validated against text inside the constructor.
    Page page(*id, createdAt, modifiedAt, text, runs);
    const auto title = json.find("privateTitle");
    // A non-string privateTitle is ignored; a string goes through setPrivateTitle, so its lines
    // are normalised and a blank one leaves no title.
    if (title != json.end() && title->is_string())
        page.setPrivateTitle(QString::fromStdString(title->get_ref<const std::string &>()));
    return page;
}

Page pageFromJsonText(const QByteArray &jsonText)
{
    // Parsing with exceptions off yields a discarded value instead of throwing nlohmann's parse
    // error, so malformed text surfaces as PageDecodingError.
    const Json json = Json::parse(jsonText.constBegin(), jsonText.constEnd(), nullptr, false);
    if (json.is_discarded())
        throw PageDecodingError(PageDecodingError::Kind::dataCorrupted, {});
    return pageFromJson(json);
}
