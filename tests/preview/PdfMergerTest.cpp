/*
 * Tests PdfMerger::merge by building PDFs with QPdfWriter, merging them, and reading the result
 * with poppler's pdfinfo and pdftotext. check writes the bytes to a temporary file and collects
 * the page count, the extracted text, and anything either tool printed on standard error. Any such
 * output fails the test as a repair. The fixture skips each test when pdfinfo is not on the path.
 * The expectations are that pages keep their input order, that an unreadable or empty input yields
 * no result, and that a single input is returned as it was given.
 */
#include "PdfMerger.h"

#include <gtest/gtest.h>

#include "WebTestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A PDF from Qt's own writer, which keeps stream lengths in objects of their own.
QByteArray qtPdf(const QStringList &pageTexts)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pageTexts.size(); ++i) {
        // The writer starts with one page, so a new page is opened only before the second and
        // later texts.
        if (i > 0)
            writer.newPage();
        // A named font at a fixed size so pdftotext can recover each word as written.
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        painter.drawText(QPointF(400, 800), pageTexts.at(i));
    }
    painter.end();
    return data;
}

struct Checked {
    QString text;
    int pages = 0;
    QByteArray complaints;
};

// What poppler makes of a file, with anything it had to repair.
Checked check(const QByteArray &pdf)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("merged.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();

    Checked checked;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished();
    checked.complaints = info.readAllStandardError();
    for (const QByteArray &line : info.readAllStandardOutput().split('\n')) {
        // mid(6) skips the six characters of "Pages:" before parsing the count.
        if (line.startsWith("Pages:"))
            checked.pages = line.mid(6).trimmed().toInt();
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    text.waitForFinished();
    checked.complaints += text.readAllStandardError();
    checked.text = QString::fromUtf8(text.readAllStandardOutput());
    return checked;
}

class PdfMergerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler's tools are not installed";
    }
};

TEST_F(PdfMergerTest, keepsEveryPageInOrder)
{
    const std::optional<QByteArray> merged
        = PdfMerger::merge({qtPdf({QStringLiteral("Alpha"), QStringLiteral("Beta")}),
            qtPdf({QStringLiteral("Gamma")}), qtPdf({QStringLiteral("Delta"), QStringLiteral("Epsilon")})});
    ASSERT_TRUE(merged);
    const Checked checked = check(*merged);
    EXPECT_EQ(checked.complaints, QByteArray()) << "the file needed repairs";
    EXPECT_EQ(checked.pages, 5);
    // simplified collapses the line and page breaks pdftotext emits between pages into single
    // spaces, so the five words split cleanly.
    const QStringList words = checked.text.simplified().split(QLatin1Char(' '));
    EXPECT_EQ(words, (QStringList {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"}));
}

TEST_F(PdfMergerTest, refusesWhatItCannotRead)
{
    EXPECT_FALSE(PdfMerger::merge({qtPdf({QStringLiteral("A")}), QByteArray("%PDF-1.4\nnot really\n")}));
    EXPECT_FALSE(PdfMerger::merge({qtPdf({QStringLiteral("A")}), QByteArray()}));
    const QByteArray one = qtPdf({QStringLiteral("A")});
    // A single input is expected back byte for byte.
    EXPECT_EQ(PdfMerger::merge({one}), one) << "a single file is already whole";
}

} // namespace
