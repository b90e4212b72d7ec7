/*
 * Tests Page's JSON coding through toJson, pageFromJson and pageFromJsonText, and the IsoDateTime
 * parser and formatter used for its dates. ordered_json keeps keys in insertion order, so dumped
 * records can be compared as exact strings. validRecord supplies a complete record. Failure cases
 * spoil one required key and expect a PageDecodingError with a given kind and key. Mending cases
 * spoil formatting or the title and expect decoding to succeed with those parts dropped.
 */
#include <gtest/gtest.h>

#include "IsoDateTime.h"
#include "Page.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The records spell this id in upper case, so decoding must compare ids without regard to letter
// case.
const QUuid pageId = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
// The same UTC instant as validRecord's createdAt.
const QDateTime created(QDate(2024, 1, 31), QTime(17, 45, 2), Qt::UTC);

// A complete, valid record to take keys from or spoil one at a time.
Json validRecord()
{
    // Emphasis 1 is bold, and 3 is bold together with italic, as the writing test below shows.
    return Json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","createdAt":"2024-01-31T17:45:02Z",
        "modifiedAt":"2024-02-01T08:00:00Z","text":"Hello world","privateTitle":"Mine",
        "formatting":[{"location":0,"length":5,"emphasis":1},{"location":6,"length":5,"emphasis":3}]})");
}

TEST(PageCoding, writesTheKeysInOrderWithIsoDates)
{
    // 86400250 ms is one day and 250 ms, so modifiedAt is written as 2024-02-01T17:45:02.250Z. The
    // runs are given out of order and written sorted by location.
    Page page(pageId, created, created.addMSecs(86400250), QStringLiteral("Hello world"),
        {{6, 5, TextEmphasis {TextEmphasis::bold, TextEmphasis::italic}}, {0, 5, TextEmphasis::bold}});
    page.setPrivateTitle(QStringLiteral("Mine"));
    // Compares the dump as text, so the key order id, createdAt, modifiedAt, text, privateTitle,
    // formatting is fixed.
    EXPECT_EQ(toJson(page).dump(),
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","createdAt":"2024-01-31T17:45:02Z",)"
        R"("modifiedAt":"2024-02-01T17:45:02.250Z","text":"Hello world","privateTitle":"Mine",)"
        R"("formatting":[{"location":0,"length":5,"emphasis":1},{"location":6,"length":5,"emphasis":3}]})");
}

TEST(PageCoding, leavesOutAbsentTitleAndRuns)
{
    // Every run fails validation, so there is no list to write.
    const Page page(pageId, created, std::nullopt, QStringLiteral("Hi"), {{0, 9, TextEmphasis::bold}});
    const Json record = toJson(page);
    std::vector<std::string> keys;
    for (const auto &item : record.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"id", "createdAt", "modifiedAt", "text"}));
}

TEST(PageCoding, readsBackWhatItWrites)
{
    // The text holds an accented letter, a character outside the Basic Multilingual Plane (a
    // surrogate pair in UTF-16), a newline and quotes, so escaping must survive the trip through
    // JSON text.
    Page page(pageId, created.addMSecs(7), created.addSecs(3600),
        QString::fromUtf16(u"Caf\u00E9 \U0001F600\n\"quoted\""),
        {{0, 4, TextEmphasis::italic}, {5, 2, TextEmphasis::code}});
    page.setPrivateTitle(QStringLiteral("A title"));
    const Page read = pageFromJsonText(QByteArray::fromStdString(toJson(page).dump()));
    EXPECT_EQ(read, page);
    // Encoding the decoded page again must give an identical record, including the millisecond
    // createdAt.
    EXPECT_EQ(toJson(read), toJson(page));
}

TEST(PageCoding, readsAValidRecord)
{
    const Page page = pageFromJson(validRecord());
    EXPECT_EQ(page.id(), pageId);
    EXPECT_EQ(page.createdAt(), created);
    EXPECT_EQ(page.modifiedAt(), QDateTime(QDate(2024, 2, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(page.text(), QStringLiteral("Hello world"));
    EXPECT_EQ(page.privateTitle(), QStringLiteral("Mine"));
    // TextEmphasis(3) is the bold and italic run written as emphasis 3.
    EXPECT_EQ(page.formatting(), QList<TextFormatRun>({{0, 5, TextEmphasis::bold}, {6, 5, TextEmphasis(3)}}));
}

struct FailureCase {
    const char *name;
    std::function<void(Json &)> spoil;
    PageDecodingError::Kind kind;
    const char *key;
};

// gtest prints only the case name for this parameter, since the std::function in it has nothing
// readable to print.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageDecodingFailures : public testing::TestWithParam<FailureCase> { };

TEST_P(PageDecodingFailures, nameTheFirstBadRequiredKey)
{
    const FailureCase &c = GetParam();
    Json record = validRecord();
    c.spoil(record);
    try {
        // Decoding must throw. Any exception other than PageDecodingError escapes the catch, and
        // gtest reports it as a failure.
        pageFromJson(record);
        FAIL() << "decoded " << record.dump();
    } catch (const PageDecodingError &error) {
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.key(), QString::fromLatin1(c.key));
        EXPECT_FALSE(error.message().isEmpty());
    }
}

using Kind = PageDecodingError::Kind;

// Absent keys give keyNotFound, null gives valueNotFound, and a wrong JSON type gives
// typeMismatch. A string the parser rejects gives dataCorrupted: an id in braces or without
// hyphens, a date without a zone, with a space, on 29 February 2023, at hour 24 or followed by
// junk. A top-level array gives typeMismatch with an empty key, since no key is involved.
INSTANTIATE_TEST_SUITE_P(PageCoding, PageDecodingFailures,
    testing::Values(FailureCase {"missingId", [](Json &r) { r.erase("id"); }, Kind::keyNotFound, "id"},
        FailureCase {
            "missingCreatedAt", [](Json &r) { r.erase("createdAt"); }, Kind::keyNotFound, "createdAt"},
        FailureCase {
            "missingModifiedAt", [](Json &r) { r.erase("modifiedAt"); }, Kind::keyNotFound, "modifiedAt"},
        FailureCase {"missingText", [](Json &r) { r.erase("text"); }, Kind::keyNotFound, "text"},
        FailureCase {"firstMissingInOrder",
            [](Json &r) {
                // Both keys are missing, but the error names modifiedAt because required keys are
                // checked in the order id, createdAt, modifiedAt, text, whatever order they were
                // erased in.
                r.erase("text");
                r.erase("modifiedAt");
            },
            Kind::keyNotFound, "modifiedAt"},
        FailureCase {"nullText", [](Json &r) { r["text"] = nullptr; }, Kind::valueNotFound, "text"},
        FailureCase {"numberAsText", [](Json &r) { r["text"] = 5; }, Kind::typeMismatch, "text"},
        FailureCase {"numberAsId", [](Json &r) { r["id"] = 5; }, Kind::typeMismatch, "id"},
        FailureCase {
            "numberAsDate", [](Json &r) { r["createdAt"] = 728502302.0; }, Kind::typeMismatch, "createdAt"},
        FailureCase {"idNotAUuid", [](Json &r) { r["id"] = "not-a-uuid"; }, Kind::dataCorrupted, "id"},
        FailureCase {"idInBraces", [](Json &r) { r["id"] = "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"; },
            Kind::dataCorrupted, "id"},
        FailureCase {"idWithoutHyphens", [](Json &r) { r["id"] = "E621E1F8C36C495A93FC0C247A3E6E5F"; },
            Kind::dataCorrupted, "id"},
        FailureCase {"dateWithoutZone", [](Json &r) { r["createdAt"] = "2024-01-31T17:45:02"; },
            Kind::dataCorrupted, "createdAt"},
        FailureCase {"dateWithSpace", [](Json &r) { r["modifiedAt"] = "2024-01-31 17:45:02Z"; },
            Kind::dataCorrupted, "modifiedAt"},
        FailureCase {"impossibleDay", [](Json &r) { r["createdAt"] = "2023-02-29T00:00:00Z"; },
            Kind::dataCorrupted, "createdAt"},
        FailureCase {"impossibleHour", [](Json &r) { r["createdAt"] = "2024-01-31T24:00:00Z"; },
            Kind::dataCorrupted, "createdAt"},
        FailureCase {"trailingText", [](Json &r) { r["createdAt"] = "2024-01-31T17:45:02Zjunk"; },
            Kind::dataCorrupted, "createdAt"},
        FailureCase {"notAnObject",
            [](Json &r) {
                r = Json::array({1, 2});
            },
            Kind::typeMismatch, ""}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(PageCoding, rejectsTextThatIsNotJson)
{
    // The inputs are empty input, a truncated object, a key without a value, junk after null and a
    // lone non-ASCII byte. Each must give dataCorrupted with an empty key.
    for (const char *text : {"", "{", "{\"id\":}", "null x", "\xFF"}) {
        try {
            pageFromJsonText(QByteArray(text));
            ADD_FAILURE() << "decoded " << text;
        } catch (const PageDecodingError &error) {
            EXPECT_EQ(error.kind(), Kind::dataCorrupted);
            EXPECT_TRUE(error.key().isEmpty());
        }
    }
}

struct TolerantCase {
    const char *name;
    std::function<void(Json &)> change;
    QList<TextFormatRun> runs;
    std::optional<QString> privateTitle;
};

void PrintTo(const TolerantCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageDecodingMends : public testing::TestWithParam<TolerantCase> { };

TEST_P(PageDecodingMends, dropWhatCannotBeRead)
{
    const TolerantCase &c = GetParam();
    Json record = validRecord();
    c.change(record);
    const Page page = pageFromJson(record);
    // The required text always decodes intact, whatever happens to the optional parts.
    EXPECT_EQ(page.text(), QStringLiteral("Hello world"));
    EXPECT_EQ(page.formatting(), c.runs);
    EXPECT_EQ(page.privateTitle(), c.privateTitle);
}

// Matches the formatting in validRecord.
const QList<TextFormatRun> validRuns {{0, 5, TextEmphasis::bold}, {6, 5, TextEmphasis(3)}};
const QString mine = QStringLiteral("Mine");

void setSecondRun(Json &record, Json run)
{
    // Overwrites only the second element, leaving the first run as it was.
    record["formatting"][1] = std::move(run);
}

// One unreadable element drops the whole formatting list, not just that element. Examples are a
// string element, a missing key, "6" as text, a length of 4.5, a boolean emphasis and emphasis
// 2^63. Extra keys are ignored. A title that is not a string, is null or is blank becomes nullopt.
// A padded two-line title is trimmed line by line and joined with one space, giving "First
// Second".
INSTANTIATE_TEST_SUITE_P(PageCoding, PageDecodingMends,
    testing::Values(TolerantCase {"noFormatting", [](Json &r) { r.erase("formatting"); }, {}, mine},
        TolerantCase {"formattingNull", [](Json &r) { r["formatting"] = nullptr; }, {}, mine},
        TolerantCase {"formattingNotAList", [](Json &r) { r["formatting"] = Json::object(); }, {}, mine},
        TolerantCase {"oneElementNotARecord", [](Json &r) { setSecondRun(r, "bold"); }, {}, mine},
        TolerantCase {"oneElementMissingAKey", [](Json &r) { r["formatting"][1].erase("length"); }, {}, mine},
        TolerantCase {"oneLocationAsText", [](Json &r) { r["formatting"][1]["location"] = "6"; }, {}, mine},
        TolerantCase {"oneFractionalLength", [](Json &r) { r["formatting"][1]["length"] = 4.5; }, {}, mine},
        TolerantCase {"oneBooleanEmphasis", [](Json &r) { r["formatting"][1]["emphasis"] = true; }, {}, mine},
        TolerantCase {"oneEmphasisTooLarge",
            [](Json &r) { r["formatting"][1]["emphasis"] = std::uint64_t(1) << 63; }, {}, mine},
        // Whole numbers written as floats still count as integers.
        TolerantCase {"wholeFloats",
            [](Json &r) {
                // 6.0 and 5e0 are whole numbers, so they decode like 6 and 5.
                r["formatting"][1] = Json::parse(R"({"location":6.0,"length":5e0,"emphasis":3})");
            },
            validRuns, mine},
        // Decoded runs are validated against the text like any others.
        TolerantCase {"runsValidated",
            [](Json &r) {
                // The first length is the largest signed 64-bit value, so location plus length
                // cannot fit. Of the three runs, only location 0 with length 5 survives, read as
                // plain bold.
                r["formatting"] = Json::parse(R"([{"location":6,"length":9223372036854775807,"emphasis":1},
                              {"location":0,"length":5,"emphasis":33},{"location":2,"length":1,"emphasis":2}])");
            },
            {{0, 5, TextEmphasis::bold}}, mine},
        TolerantCase {"extraKeysIgnored",
            [](Json &r) {
                r["formatting"][0]["colour"] = "red";
                r["unknown"] = 1;
            },
            validRuns, mine},
        TolerantCase {"titleNotAString", [](Json &r) { r["privateTitle"] = 12; }, validRuns, std::nullopt},
        TolerantCase {"titleNull", [](Json &r) { r["privateTitle"] = nullptr; }, validRuns, std::nullopt},
        TolerantCase {"titleOnTwoPaddedLines", [](Json &r) { r["privateTitle"] = "  First  \n  Second  "; },
            validRuns, QStringLiteral("First Second")},
        TolerantCase {"titleBlank", [](Json &r) { r["privateTitle"] = " \n\t "; }, validRuns, std::nullopt},
        TolerantCase {"lowerCaseId", [](Json &r) { r["id"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"; },
            validRuns, mine}),
    [](const testing::TestParamInfo<TolerantCase> &info) { return std::string(info.param.name); });

struct DateCase {
    const char *text;
    QDateTime instant;
};

TEST(IsoDateTime, readsZonesAndFractions)
{
    // 19:45+02:00 and 12:15-05:30 are both 17:45 UTC. A fraction of .123456789 keeps only the
    // first three digits, 123 ms, and 29 February is accepted in 2024.
    const DateCase cases[] = {
        {"2024-01-31T17:45:02Z", created},
        {"2024-01-31T19:45:02+02:00", created},
        {"2024-01-31T12:15:02-0530", created},
        {"2024-01-31T17:45:02.5Z", created.addMSecs(500)},
        {"2024-01-31T17:45:02.123456789Z", created.addMSecs(123)},
        {"2024-02-29T00:00:00Z", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)},
        {"9999-12-31T23:59:59.999Z", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)},
    };
    for (const DateCase &c : cases) {
        const std::optional<QDateTime> parsed = IsoDateTime::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.instant) << c.text;
    }
    // These are rejected: an empty fraction, a one-digit month, missing seconds, a date alone,
    // second 60, offset 24:00 and year 0. So are times whose offset moves them outside years 1 to
    // 9999 in UTC: one minute before year 1, or one minute past the end of 9999.
    for (const char *bad : {"2024-01-31T17:45:02.Z", "2024-1-31T17:45:02Z", "2024-01-31T17:45Z", "2024-01-31",
             "2024-01-31T17:45:60Z", "2024-01-31T17:45:02+24:00", "0000-01-01T00:00:00Z",
             "0001-01-01T00:00:00+00:01", "9999-12-31T23:59:59-00:01", ""}) {
        EXPECT_FALSE(IsoDateTime::parse(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(IsoDateTime, writesUtcWithMillisecondsOnlyWhenPresent)
{
    EXPECT_EQ(IsoDateTime::format(created), QStringLiteral("2024-01-31T17:45:02Z"));
    // Milliseconds appear only when nonzero, always as three digits, so 40 ms is written as .040.
    EXPECT_EQ(IsoDateTime::format(created.addMSecs(40)), QStringLiteral("2024-01-31T17:45:02.040Z"));
    // A time shown in another zone is the same instant, so it is written back in UTC unchanged.
    EXPECT_EQ(
        IsoDateTime::format(created.toTimeZone(QTimeZone(-3600))), QStringLiteral("2024-01-31T17:45:02Z"));
    // Year 12000 is beyond what can be written, so the result is clamped to the last millisecond
    // of 9999.
    EXPECT_EQ(IsoDateTime::format(QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC)),
        QStringLiteral("9999-12-31T23:59:59.999Z"));
    // An invalid QDateTime is written as the Unix epoch.
    EXPECT_EQ(IsoDateTime::format(QDateTime()), QStringLiteral("1970-01-01T00:00:00Z"));
}

} // namespace
