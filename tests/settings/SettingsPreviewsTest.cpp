/*
 * Checks the ink writing and paper customisation previews. The ink sample must be laid out by the
 * editor's own InkLayoutManager and follow worn ink, type size and ink strength; the paper
 * sample's text, font size, colour and accessible value must follow the preferences and the
 * motion. Rendering checks grab the widget as ARGB32 and count dark pixels, or compare lightness
 * with PaperSurface's colour for the same paper and mode.
 */
#include <gtest/gtest.h>

#include "InkLayoutManager.h"
#include "InkSampleView.h"
#include "InkWritingPreview.h"
#include "PaperCustomizationPreview.h"
#include "PaperSurface.h"

#include <QImage>
#include <QTextDocument>

namespace {

QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// How many pixels are darker than the paper they are drawn on: the letters' ink.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 150;
    }
    return count;
}

} // namespace

TEST(InkWritingPreview, theSampleIsInkedByTheEditorsOwnLayout)
{
    InkWritingPreview preview;
    preview.resize(620, 116);
    WritingPreferences worn;
    worn.wornInk = true;
    worn.inkBuildup = 1;
    preview.setPreferences(worn);
    InkSampleView *sample = preview.sample();
    // The sample's document must use InkLayoutManager as its layout, so the preview draws with the
    // same code as the editor.
    ASSERT_TRUE(qobject_cast<InkLayoutManager *>(sample->storage()->documentLayout()));
    EXPECT_EQ(sample->storage()->toPlainText(), InkSampleView::sampleText);
    EXPECT_TRUE(sample->inkLayout()->wornInk());
    EXPECT_EQ(sample->inkLayout()->inkBuildup(), 1);
    const QImage wornPicture = picture(preview);
    const double wornHeight = sample->usedHeight();

    WritingPreferences even = worn;
    even.wornInk = false;
    preview.setPreferences(even);
    EXPECT_FALSE(sample->inkLayout()->wornInk());
    const QImage evenPicture = picture(preview);
    EXPECT_GT(inkedPixels(evenPicture), 200);
    // Turning worn ink off must change the picture and still leave over 200 inked pixels.
    EXPECT_NE(wornPicture, evenPicture);
    EXPECT_EQ(preview.accessibleDescription(), QStringLiteral("Courier, even ink"));

    // A larger size lays the sample out again, taller.
    even.fontSize = 28;
    preview.setPreferences(even);
    // Moving to size 28 must grow the used height by more than a fifth over the default worn
    // layout.
    EXPECT_GT(sample->usedHeight(), wornHeight * 1.2);
    QColor ink = sample->inkColor();
    // The ink colour's alpha carries the ink strength.
    EXPECT_NEAR(ink.alphaF(), even.inkStrength, 0.01);
}

TEST(PaperCustomizationPreview, sampleFollowsTheMotionSizeAndNight)
{
    EXPECT_EQ(PaperCustomizationPreview::sampleText(PaperMotion::sheet),
        QStringLiteral("The rain is soft.\nA little room to write."));
    EXPECT_EQ(PaperCustomizationPreview::sampleText(PaperMotion::roll),
        QStringLiteral("The paper rises.\nThe next line waits."));

    const struct {
        double size;
        double width;
        double shown;
    } sizes[] = {{28, 500, 22}, {28, 501, 28}, {20, 300, 20}, {22, 400, 22}};
    for (const auto &c : sizes)
        EXPECT_EQ(PaperCustomizationPreview::sampleFontSize(c.size, c.width), c.shown)
            << c.size << " at " << c.width;

    WritingPreferences p;
    p.inkStrength = 0.5;
    // At night the sample colour is fixed; by day its alpha follows inkStrength.
    EXPECT_EQ(PaperCustomizationPreview::sampleColor(p, true), QColor(216, 214, 200));
    EXPECT_NEAR(PaperCustomizationPreview::sampleColor(p, false).alphaF(), 0.5, 0.01);
    p.paperTexture = PaperTexture::laid;
    p.paperEmbossing = PaperEmbossing::monogram;
    p.writingFont = WritingFont::ibmPlexMono;
    EXPECT_EQ(PaperCustomizationPreview::accessibleValue(p),
        QStringLiteral("Sheet, laid, monogram, IBM Plex Mono"));
}

TEST(PaperCustomizationPreview, drawsTheDesksSheetByDayAndByNight)
{
    PaperCustomizationPreview preview;
    preview.resize(620, 190);
    WritingPreferences p;
    p.paperTexture = PaperTexture::smooth;
    p.paper = PaperKind::white;
    // The sheet's pixel near the top middle must come within 12 lightness of PaperSurface's colour
    // for the same paper and mode.
    for (const bool dark : {false, true}) {
        preview.setPreferences(p, dark);
        const QColor middle = picture(preview).pixelColor(310, 20);
        const QColor sheet = PaperSurface::color(PaperKind::white, dark);
        EXPECT_NEAR(middle.lightness(), sheet.lightness(), 12) << (dark ? "night" : "day");
    }
}
