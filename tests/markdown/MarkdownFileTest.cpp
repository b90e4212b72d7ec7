/*
 * Checks MarkdownFile's decode and data() as a pair. decode picks the encoding from a leading
 * byte-order mark, or UTF-8 when there is none, and keeps both the mark and the decoded text.
 * data() must then write back exactly the bytes that were read. Ill-formed input must throw a
 * MarkdownFileError of kind read, carrying the encoding that was tried and a fixed message; text
 * that data() cannot encode throws kind write instead. ICU's strict UTF-8 converter and Qt's
 * encoders serve as outside references for exhaustive and 50 MB inputs. A last group drives
 * MarkdownFileLineEndings, which gives the editor LF-only text and restores the original ending of
 * each line an edit did not reach.
 */
#include "MarkdownFile.h"

#include <gtest/gtest.h>

#include "MarkdownFileLineEndings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <unicode/ustring.h>

#include <cstring>
#include <random>

namespace {

// Builds a QByteArray from a brace list of byte values, so a case can put bytes such as 0xEF next
// to letters without narrowing errors. The explicit size keeps any zero bytes inside the array.
QByteArray bytes(std::initializer_list<unsigned char> list)
{
    return QByteArray(reinterpret_cast<const char *>(std::data(list)), qsizetype(list.size()));
}

// "A", U+1F600 (a surrogate pair in UTF-16), CR LF, "é", a lone CR.
const QString sample = QString::fromUtf16(u"A\U0001F600\r\n\u00E9\r");

// One round-trip case: the input bytes, the text decode must yield, the encoding it must choose,
// and the mark it must keep. The name becomes the generated test's name.
struct DecodeCase {
    const char *name;
    QByteArray data;
    QString source;
    TextEncoding encoding;
    QByteArray mark;
};

// Lets googletest print a failing case by its name instead of dumping the struct's raw bytes.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownFileDecoding : public testing::TestWithParam<DecodeCase> { };

// Each case is checked both ways: the decoded fields must match, and writing the result must
// rebuild the input.
TEST_P(MarkdownFileDecoding, decodesAndWritesBackTheSameBytes)
{
    const DecodeCase &c = GetParam();
    const MarkdownFile file = MarkdownFile::decode(c.data);
    EXPECT_EQ(file.source, c.source);
    EXPECT_EQ(file.encoding, c.encoding);
    EXPECT_EQ(file.byteOrderMark, c.mark);
    // The bytes can round-trip exactly because the mark is kept apart from the text and line
    // endings are left in source as they were. In crLineEndings, for example, the lone CRs come
    // back as lone CRs.
    EXPECT_EQ(file.data(), c.data);
}

// The cases cover an empty file (UTF-8, no mark), the sample in all five encodings, a mark with
// nothing after it, NUL code units, CR and CR LF endings kept as they are, and boundary code
// points. The lambda at the end turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(RoundTrips, MarkdownFileDecoding,
    testing::Values(DecodeCase {"empty", {}, {}, TextEncoding::utf8, {}},
        DecodeCase {"utf8WithoutMark", bytes({'A', 0xF0, 0x9F, 0x98, 0x80, '\r', '\n', 0xC3, 0xA9, '\r'}),
            sample, TextEncoding::utf8, {}},
        DecodeCase {"utf8WithMark",
            bytes({0xEF, 0xBB, 0xBF, 'A', 0xF0, 0x9F, 0x98, 0x80, '\r', '\n', 0xC3, 0xA9, '\r'}), sample,
            TextEncoding::utf8, bytes({0xEF, 0xBB, 0xBF})},
        DecodeCase {
            "utf8MarkAlone", bytes({0xEF, 0xBB, 0xBF}), {}, TextEncoding::utf8, bytes({0xEF, 0xBB, 0xBF})},
        // Only the first mark is the file's; a second one is text.
        DecodeCase {"utf8MarkTwice", bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'x'}),
            QString(QChar(0xFEFF)) + QLatin1Char('x'), TextEncoding::utf8, bytes({0xEF, 0xBB, 0xBF})},
        DecodeCase {"utf16LittleEndian",
            bytes({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x0D, 0x00, 0x0A, 0x00, 0xE9, 0x00, 0x0D,
                0x00}),
            sample, TextEncoding::utf16LittleEndian, bytes({0xFF, 0xFE})},
        DecodeCase {"utf16BigEndian",
            bytes({0xFE, 0xFF, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0xE9, 0x00,
                0x0D}),
            sample, TextEncoding::utf16BigEndian, bytes({0xFE, 0xFF})},
        DecodeCase {"utf16LittleEndianMarkAlone", bytes({0xFF, 0xFE}), {}, TextEncoding::utf16LittleEndian,
            bytes({0xFF, 0xFE})},
        DecodeCase {"utf32LittleEndian",
            bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00, 0x0D, 0x00, 0x00,
                0x00, 0x0A, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00}),
            sample, TextEncoding::utf32LittleEndian, bytes({0xFF, 0xFE, 0x00, 0x00})},
        DecodeCase {"utf32BigEndian",
            bytes({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xF6, 0x00, 0x00, 0x00, 0x00,
                0x0D, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x00, 0x00, 0x0D}),
            sample, TextEncoding::utf32BigEndian, bytes({0x00, 0x00, 0xFE, 0xFF})},
        // FF FE 00 00 is the UTF-32 mark even though it begins with the UTF-16 one.
        DecodeCase {"utf32MarkAlone", bytes({0xFF, 0xFE, 0x00, 0x00}), {}, TextEncoding::utf32LittleEndian,
            bytes({0xFF, 0xFE, 0x00, 0x00})},
        DecodeCase {"utf16LittleEndianNul", bytes({0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00}),
            QString::fromUtf16(u"A\0", 2), TextEncoding::utf16LittleEndian, bytes({0xFF, 0xFE})},
        DecodeCase {
            "utf8Nul", bytes({'a', 0x00, 'b'}), QString::fromUtf16(u"a\0b", 3), TextEncoding::utf8, {}},
        DecodeCase {"crLineEndings", QByteArray("one\rtwo\r\rthree\r"), QStringLiteral("one\rtwo\r\rthree\r"),
            TextEncoding::utf8, {}},
        DecodeCase {"crlfLineEndings", QByteArray("one\r\ntwo\r\n\r\n"), QStringLiteral("one\r\ntwo\r\n\r\n"),
            TextEncoding::utf8, {}},
        // Boundary code points: the last of each UTF-8 length, the ends of the surrogate gap,
        // non-characters and the last code point.
        DecodeCase {"utf8Boundaries",
            bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF,
                0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}),
            QString::fromUtf16(u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"),
            TextEncoding::utf8, {}},
        DecodeCase {"utf32Boundaries",
            bytes({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0xD7, 0xFF, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x10, 0xFF,
                0xFF}),
            QString::fromUtf16(u"\uD7FF\uE000\U0010FFFF"), TextEncoding::utf32BigEndian,
            bytes({0x00, 0x00, 0xFE, 0xFF})}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// One rejection case: the bytes, the encoding the error must report, and the error's exact
// message.
struct FailureCase {
    const char *name;
    QByteArray data;
    TextEncoding encoding;
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownFileRejection : public testing::TestWithParam<FailureCase> { };

TEST_P(MarkdownFileRejection, failsWithATypedReadError)
{
    const FailureCase &c = GetParam();
    // Reaching FAIL means decode accepted the bytes, and the failure reports how many UTF-16 code
    // units came out.
    try {
        const MarkdownFile file = MarkdownFile::decode(c.data);
        FAIL() << "decoded to " << file.source.size() << " code units";
    } catch (const MarkdownFileError &error) {
        // Every case in this suite is a read error. The reported encoding is the one chosen from
        // the mark, or UTF-8 when there is no mark.
        EXPECT_EQ(error.kind(), MarkdownFileError::Kind::read);
        EXPECT_EQ(error.encoding(), c.encoding);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        // what() must hold the same text as message(), as a C string.
        EXPECT_STREQ(error.what(), c.message);
    }
}

// Without a mark the bytes are only tried as UTF-8, so this message also says no mark was found.
// For example, c328 gets noMark, while the same two bytes after a UTF-8 mark (c328AfterMark) get
// badUtf8.
const char *noMark = "The file is not valid UTF-8 text and has no byte-order mark.";
const char *badUtf8 = "The file is not valid UTF-8 text.";
const char *badUtf16 = "The file is not valid UTF-16 text.";
const char *badUtf32 = "The file is not valid UTF-32 text.";

// The UTF-8 cases cover a lone continuation byte, overlong forms, an encoded surrogate, code
// points above the last one, invalid leads and truncation. The rest cover odd lengths and unpaired
// surrogates in UTF-16, and truncated, too-large or surrogate units in UTF-32.
INSTANTIATE_TEST_SUITE_P(IllFormed, MarkdownFileRejection,
    testing::Values(FailureCase {"c328", bytes({0xC3, 0x28}), TextEncoding::utf8, noMark},
        FailureCase {"c328AfterMark", bytes({0xEF, 0xBB, 0xBF, 0xC3, 0x28}), TextEncoding::utf8, badUtf8},
        FailureCase {"loneContinuation", bytes({'a', 0x80}), TextEncoding::utf8, noMark},
        FailureCase {"overlongTwoBytes", bytes({0xC0, 0xAF}), TextEncoding::utf8, noMark},
        FailureCase {"overlongC1", bytes({0xC1, 0xBF}), TextEncoding::utf8, noMark},
        FailureCase {"overlongThreeBytes", bytes({0xE0, 0x9F, 0xBF}), TextEncoding::utf8, noMark},
        FailureCase {"overlongFourBytes", bytes({0xF0, 0x8F, 0xBF, 0xBF}), TextEncoding::utf8, noMark},
        FailureCase {"encodedSurrogate", bytes({0xED, 0xA0, 0x80}), TextEncoding::utf8, noMark},
        FailureCase {"aboveLastCodePoint", bytes({0xF4, 0x90, 0x80, 0x80}), TextEncoding::utf8, noMark},
        FailureCase {"leadF5", bytes({0xF5, 0x80, 0x80, 0x80}), TextEncoding::utf8, noMark},
        FailureCase {"leadFF", bytes({0xFF}), TextEncoding::utf8, noMark},
        FailureCase {"truncatedAtEnd", bytes({'a', 0xE2, 0x82}), TextEncoding::utf8, noMark},
        FailureCase {"truncatedBeforeAscii", bytes({0xF0, 0x9F, 0x98, 'a'}), TextEncoding::utf8, noMark},
        // One byte short of a UTF-16 mark is not a mark.
        FailureCase {"halfUtf16Mark", bytes({0xFE}), TextEncoding::utf8, noMark},
        FailureCase {"utf16OddLength", bytes({0xFF, 0xFE, 0x41}), TextEncoding::utf16LittleEndian, badUtf16},
        FailureCase {"utf16LoneHighAtEnd", bytes({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8}),
            TextEncoding::utf16LittleEndian, badUtf16},
        FailureCase {"utf16HighBeforeLetter", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00}),
            TextEncoding::utf16LittleEndian, badUtf16},
        FailureCase {"utf16LoneLow", bytes({0xFE, 0xFF, 0xDE, 0x00, 0x00, 0x41}),
            TextEncoding::utf16BigEndian, badUtf16},
        FailureCase {"utf16SwappedPair", bytes({0xFE, 0xFF, 0xDE, 0x00, 0xD8, 0x3D}),
            TextEncoding::utf16BigEndian, badUtf16},
        FailureCase {"utf32Truncated", bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00}),
            TextEncoding::utf32LittleEndian, badUtf32},
        FailureCase {"utf32AboveLastCodePoint", bytes({0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00}),
            TextEncoding::utf32LittleEndian, badUtf32},
        FailureCase {"utf32Surrogate", bytes({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0xDC, 0x00}),
            TextEncoding::utf32BigEndian, badUtf32},
        FailureCase {"utf32HighBitSet", bytes({0x00, 0x00, 0xFE, 0xFF, 0x80, 0x00, 0x00, 0x41}),
            TextEncoding::utf32BigEndian, badUtf32}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// ICU's converter in its strict form is the reference for which byte sequences are UTF-8.
bool icuAcceptsUtf8(const QByteArray &data)
{
    // Only the status matters, not the converted text. Each tested sequence is at most five bytes,
    // and UTF-8 never yields more UTF-16 units than bytes, so eight units cannot overflow.
    UChar buffer[8];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // u_strFromUTF8 sets an error status for any ill-formed sequence, so U_SUCCESS alone tells
    // whether the bytes are UTF-8.
    u_strFromUTF8(buffer, 8, &length, data.constData(), int32_t(data.size()), &status);
    return U_SUCCESS(status);
}

// Reduces decode to yes or no: any MarkdownFileError counts as rejection, and its kind is not
// checked here.
bool decodes(const QByteArray &data)
{
    try {
        MarkdownFile::decode(data);
        return true;
    } catch (const MarkdownFileError &) {
        return false;
    }
}

TEST(MarkdownFile, agreesWithIcuOnWhichUtf8SequencesAreWellFormed)
{
    // Every two-byte sequence, and for the multi-byte leads every second byte with the edge values
    // of the continuation range after it: validity of later bytes only depends on that range.
    // A leading "a" keeps byte-order marks out of the way.
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0, 0xBE, 0xBF, 0xC0, 0xFF};
    // Count: 65,536 pairs, plus 24 leads (E0..F7) × 256 second bytes × 12 third bytes = 73,728,
    // plus 8 leads (F0..F7) × 256 × 12 × 12 = 294,912. That is 434,176 sequences in total.
    QList<QByteArray> sequences;
    for (int lead = 0; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            const auto l = static_cast<unsigned char>(lead);
            const auto s = static_cast<unsigned char>(second);
            sequences.append(bytes({'a', l, s}));
            // Leads below E0 need at most one more byte, which the pair already covers, and leads
            // above F7 get no longer forms.
            if (lead < 0xE0 || lead > 0xF7)
                continue;
            for (unsigned char third : edges) {
                sequences.append(bytes({'a', l, s, third}));
                // E0..EF lead three-byte sequences, so a fourth byte is only added after the leads
                // F0..F7.
                if (lead < 0xF0)
                    continue;
                for (unsigned char fourth : edges)
                    sequences.append(bytes({'a', l, s, third, fourth}));
            }
        }
    }
    // The && means the counter only grows on a disagreement. Only the first five disagreements are
    // printed, so a broken decoder cannot flood the log, but every one is still counted.
    int disagreements = 0;
    for (const QByteArray &sequence : std::as_const(sequences)) {
        if (decodes(sequence) != icuAcceptsUtf8(sequence) && ++disagreements <= 5)
            ADD_FAILURE() << "disagree on " << sequence.toHex(' ').toStdString();
    }
    EXPECT_EQ(disagreements, 0);
}

TEST(MarkdownFile, decodesEveryScalarValueInEveryEncoding)
{
    // Every code point except the surrogates, written by Qt's own encoder as the reference.
    QList<char32_t> scalars;
    // The loop starts at 1, so U+0000 is left out, and it skips D800..DFFF, which are not scalar
    // values. That leaves 1,114,111 − 2,048 = 1,112,063 code points.
    for (char32_t codePoint = 1; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint < 0xD800 || codePoint > 0xDFFF)
            scalars.append(codePoint);
    }
    const QString text = QString::fromUcs4(scalars.constData(), scalars.size());

    // These bytes carry no mark, so decode must take them as UTF-8 and give back the same text.
    const MarkdownFile utf8 = MarkdownFile::decode(text.toUtf8());
    EXPECT_TRUE(utf8.source == text);

    // The other encodings are told apart only by their mark, so each file gets the mark from
    // byteOrderMarkFor before it is written. Reading the bytes back must give a MarkdownFile equal
    // to the one written.
    for (TextEncoding encoding : {TextEncoding::utf16LittleEndian, TextEncoding::utf16BigEndian,
             TextEncoding::utf32LittleEndian, TextEncoding::utf32BigEndian}) {
        MarkdownFile file;
        file.source = text;
        file.encoding = encoding;
        file.byteOrderMark = byteOrderMarkFor(encoding);
        const QByteArray written = file.data();
        const MarkdownFile read = MarkdownFile::decode(written);
        EXPECT_EQ(read, file) << textEncodingName(encoding).toStdString();
    }
    // Spot-check the UTF-32 bytes against an independent encoding.
    MarkdownFile wide;
    wide.source = text;
    wide.encoding = TextEncoding::utf32LittleEndian;
    // byteOrderMark is left empty here, so the written bytes are the text alone, at four bytes per
    // code point.
    const QByteArray written = wide.data();
    ASSERT_EQ(written.size(), qsizetype(scalars.size()) * 4);
    // The reference is the char32_t array's own bytes in memory, which are UTF-32LE on a
    // little-endian host.
    EXPECT_EQ(std::memcmp(written.constData(), scalars.constData(), written.size()), 0);
}

TEST(MarkdownFile, refusesToWriteUnpairedSurrogates)
{
    // Each string holds one unpaired surrogate: a high one at the end, a low one first, a high one
    // before a letter, and a low one before a high one.
    const QString texts[] = {
        QString::fromUtf16(u"a") + QChar(0xD83D),
        QString(QChar(0xDE00)) + QStringLiteral("a"),
        QString(QChar(0xD83D)) + QStringLiteral("a"),
        QString(QChar(0xDE00)) + QChar(0xD83D),
    };
    // family is the name used in the error message; both byte orders of UTF-16 share one, and so
    // do both of UTF-32.
    const struct {
        TextEncoding encoding;
        const char *family;
    } encodings[] = {{TextEncoding::utf8, "UTF-8"}, {TextEncoding::utf16LittleEndian, "UTF-16"},
        {TextEncoding::utf16BigEndian, "UTF-16"}, {TextEncoding::utf32LittleEndian, "UTF-32"},
        {TextEncoding::utf32BigEndian, "UTF-32"}};
    for (const auto &e : encodings) {
        for (const QString &text : texts) {
            MarkdownFile file;
            file.source = text;
            file.encoding = e.encoding;
            try {
                // If data() returns at all, the case fails and reports how many bytes it wrote.
                const QByteArray written = file.data();
                ADD_FAILURE() << e.family << " wrote " << written.size() << " bytes";
            } catch (const MarkdownFileError &error) {
                // Unlike decode failures, these are write errors, and %1 in the message is
                // replaced by the encoding family.
                EXPECT_EQ(error.kind(), MarkdownFileError::Kind::write);
                EXPECT_EQ(error.message(),
                    QStringLiteral("The text cannot be saved as %1 because it contains "
                                   "characters that encoding cannot represent.")
                        .arg(QLatin1String(e.family)));
            }
        }
    }
}

TEST(MarkdownFile, keepsTheEncodingAndMarkWhenTheTextChanges)
{
    // A decoded UTF-8 file with a mark keeps the mark when its text is replaced.
    MarkdownFile withMark = MarkdownFile::decode(bytes({0xEF, 0xBB, 0xBF, 'o', 'l', 'd'}));
    withMark.source = QStringLiteral("new\n");
    EXPECT_EQ(withMark.data(), bytes({0xEF, 0xBB, 0xBF, 'n', 'e', 'w', '\n'}));

    // A file read without a mark stays without one, and new non-ASCII text is written as UTF-8.
    MarkdownFile withoutMark = MarkdownFile::decode(QByteArray("old"));
    withoutMark.source = QString::fromUtf16(u"n\u00E9w");
    EXPECT_EQ(withoutMark.data(), bytes({'n', 0xC3, 0xA9, 'w'}));

    // Big-endian UTF-16 keeps its FE FF mark and writes two bytes per unit, high byte first.
    MarkdownFile bigEndian = MarkdownFile::decode(bytes({0xFE, 0xFF, 0x00, 'x'}));
    bigEndian.source = QStringLiteral("ab");
    EXPECT_EQ(bigEndian.data(), bytes({0xFE, 0xFF, 0x00, 'a', 0x00, 'b'}));

    // A default-constructed file writes plain UTF-8 with no mark.
    MarkdownFile fresh;
    fresh.source = QStringLiteral("# Title\n");
    EXPECT_EQ(fresh.data(), QByteArray("# Title\n"));
}

// 50 MB of mixed text: ASCII runs broken by two-, three- and four-byte sequences, so both the
// fast path and the full decoder take part.
QByteArray largeUtf8()
{
    const QByteArray unit
        = QString::fromUtf16(u"Line of text with \u00E9, \u20AC and \U0001F600 in it.\r\n").toUtf8();
    QByteArray data;
    // Reserves the target size plus one unit so the appends never reallocate. The loop stops at
    // the first size at or past 50 MiB, so it overshoots by less than one unit.
    data.reserve(50 * 1024 * 1024 + unit.size());
    while (data.size() < 50 * 1024 * 1024)
        data += unit;
    return data;
}

TEST(MarkdownFile, decodesAndWritesAFiftyMegabyteFile)
{
    const QByteArray data = largeUtf8();
    const MarkdownFile file = MarkdownFile::decode(data);
    // EXPECT_TRUE on == is used so that a mismatch does not print two 50 MB values.
    EXPECT_TRUE(file.source == QString::fromUtf8(data));
    EXPECT_TRUE(file.data() == data);
}

TEST(MarkdownFile, rejectsAFiftyMegabyteFileWithOneBadByte)
{
    // A fixed seed makes the two random positions the same on every run.
    std::mt19937 random(7);
    for (int trial = 0; trial < 3; ++trial) {
        QByteArray data = largeUtf8();
        // The first trial breaks the last byte, the other two a random byte. 0xFF is never valid
        // in UTF-8, so decode must throw wherever it lands.
        const qsizetype at = trial == 0 ? data.size() - 1 : qsizetype(random() % data.size());
        data[at] = char(0xFF);
        EXPECT_THROW(MarkdownFile::decode(data), MarkdownFileError) << "bad byte at " << at;
    }
}

} // namespace

// ---- Line endings

TEST(MarkdownFileLineEndings, anEditKeepsTheEndingOfEveryLineItDidNotReach)
{
    // The endings are mixed: lines one and three end in CR LF, line two in LF, and line four has
    // no ending.
    const QString source = QStringLiteral("one\r\ntwo\nthree\r\nfour");
    // edit names the change, plain is the LF-only text the editor would send, and source is the
    // text update must return.
    const struct {
        const char *edit;
        QString plain;
        QString source;
    } cases[] = {
        {"a letter typed", QStringLiteral("one\ntwo!\nthree\nfour"),
            QStringLiteral("one\r\ntwo!\nthree\r\nfour")},
        {"a CR LF line split", QStringLiteral("one\ntwo\nth\nree\nfour"),
            QStringLiteral("one\r\ntwo\nth\r\nree\r\nfour")},
        {"a break at an LF line's end", QStringLiteral("one\ntwo\n\nthree\nfour"),
            QStringLiteral("one\r\ntwo\n\nthree\r\nfour")},
        {"a break at a CR LF line's end", QStringLiteral("one\n\ntwo\nthree\nfour"),
            QStringLiteral("one\r\n\r\ntwo\nthree\r\nfour")},
        {"a line after the last", QStringLiteral("one\ntwo\nthree\nfour\nfive"),
            QStringLiteral("one\r\ntwo\nthree\r\nfour\r\nfive")},
        {"two lines joined", QStringLiteral("one\ntwothree\nfour"),
            QStringLiteral("one\r\ntwothree\r\nfour")},
        {"lines pasted", QStringLiteral("one\ntwX\nYo\nthree\nfour"),
            QStringLiteral("one\r\ntwX\nYo\nthree\r\nfour")},
        {"the first line deleted", QStringLiteral("two\nthree\nfour"), QStringLiteral("two\nthree\r\nfour")},
        {"everything deleted", QString(), QString()},
    };
    // Each case starts from a fresh object, so the cases do not build on one another, and
    // plainText() first shows every ending as LF.
    for (const auto &c : cases) {
        MarkdownFileLineEndings endings(source);
        EXPECT_EQ(endings.plainText(), QStringLiteral("one\ntwo\nthree\nfour"));
        // For example, splitting three into th and ree gives th\r\nree\r\n: the new break inside a
        // CR LF line is CR LF too, while line two's LF, which the edit never reached, is left
        // alone.
        EXPECT_EQ(endings.update(c.plain), c.source) << c.edit;
        EXPECT_EQ(endings.plainText(), c.plain) << c.edit;
    }

    // Edits build on each other, and a lone CR is a line ending of its own.
    MarkdownFileLineEndings endings(QStringLiteral("a\rb\r\nc"));
    EXPECT_EQ(endings.update(QStringLiteral("a\nb\nc!")), QStringLiteral("a\rb\r\nc!"));
    EXPECT_EQ(endings.update(QStringLiteral("a\nb\nc!\nd")), QStringLiteral("a\rb\r\nc!\r\nd"));
    // X inserted after a, whose line ends in a lone CR, gets a lone CR as well. Repeating the same
    // update on the next line returns the same text unchanged.
    EXPECT_EQ(endings.update(QStringLiteral("a\nX\nb\nc!\nd")), QStringLiteral("a\rX\rb\r\nc!\r\nd"));
    EXPECT_EQ(endings.update(QStringLiteral("a\nX\nb\nc!\nd")), QStringLiteral("a\rX\rb\r\nc!\r\nd"));
}

TEST(MarkdownFileLineEndings, countsEachCrLfOnceWhenMappingOffsetsToThePlainText)
{
    const struct {
        QString source;
        qsizetype sourceOffset;
        qsizetype plainOffset;
    } cases[] = {
        {QStringLiteral("a\r\nb"), 3, 2},
        {QStringLiteral("a\r\nb"), 2, 1}, // between CR and LF: on the break
        {QStringLiteral("a\rb\nc"), 4, 4},
        {QStringLiteral("a\r\n\r\nb\nc"), 7, 5},
        {QStringLiteral("a\r\nb"), 99, 3},
    };
    // A CR LF pair counts as one plain character, an offset between its CR and LF lands on the
    // break, and a lone CR or LF counts as one. Past the end the offset clamps: a\r\nb is a\nb in
    // plain text, length 3, so 99 maps to 3. In a\r\n\r\nb\nc, offset 7 (before c) maps to 5.
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownFileLineEndings::plainOffset(c.source, c.sourceOffset), c.plainOffset)
            << qPrintable(c.source) << c.sourceOffset;
}
