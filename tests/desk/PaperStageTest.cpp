#include "PaperStage.h"

#include <gtest/gtest.h>

#include "DeskPalette.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "LampAppearance.h"
#include "LampBeamProfile.h"
#include "LampFootprint.h"
#include "LitPaperSurface.h"
#include "NightLighting.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "PaperStageLayout.h"
#include "PaperSurface.h"
#include "QuietButton.h"
#include "RailView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <memory>

namespace {

struct Stage {
    explicit Stage(const QString &text = {}, WritingPreferences preferences = {})
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.preferences = preferences;
        editor = new PaperEditor(content);
        stage = std::make_unique<PaperStage>(editor);
        stage->setReduceMotion(true);
        stage->postNotification
            = [this](const QString &name, const QVariant &object, const QVariantMap &info) {
                  posted.append({name, object, info});
                  editor->handleNotification(name, object, info);
              };
        stage->resize(900, 640);
        stage->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stage.get()));
        settle();
    }
    void settle() { QTest::qWait(30); }
    InkTextView *view() const { return editor->textView(); }
    void type(const QString &text)
    {
        view()->setFocus();
        for (const QChar c : text)
            QTest::keyClick(view(), c.toLatin1());
        settle();
    }

    struct Post {
        QString name;
        QVariant object;
        QVariantMap info;
    };
    PaperEditor *editor;
    std::unique_ptr<PaperStage> stage;
    QList<Post> posted;
};

// Collects what the viewport paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

double luminance(const QColor &color)
{
    const auto channel
        = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

TEST(PaperStageTest, PlaceholderShowsOnlyOnAnEmptyPage)
{
    Stage empty;
    EXPECT_TRUE(empty.stage->placeholderShown());
    const QRectF where = empty.stage->layers().placeholderRect();
    EXPECT_GT(where.width(), 40);
    // It starts where the caret waits for the first letter.
    EXPECT_NEAR(where.left(), empty.stage->caret().x, 0.5);
    const QImage before = empty.view()->viewport()->grab().toImage();
    empty.type(QStringLiteral("a"));
    EXPECT_FALSE(empty.stage->placeholderShown());
    // The placeholder's pixels are gone with it: beyond the typed letter the line is bare paper.
    const QImage after = empty.view()->viewport()->grab().toImage();
    int changed = 0;
    for (int y = int(where.top()); y < int(where.bottom()); ++y) {
        for (int x = int(where.center().x()); x < int(where.right()); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    EXPECT_GT(changed, 40);

    Stage written(QStringLiteral("Some words."));
    EXPECT_FALSE(written.stage->placeholderShown());
}

TEST(PaperStageTest, FormattingButtonsPostTheToggleForTheirPageAsOneUndoStep)
{
    Stage s(QStringLiteral("one word"));
    const QList<QuietButton *> buttons = s.stage->formattingButtons();
    ASSERT_EQ(buttons.size(), 4);
    QStringList symbols;
    for (QuietButton *button : buttons)
        symbols << button->symbol();
    EXPECT_EQ(
        symbols, QStringList({"bold", "italic", "strikethrough", "chevron.left.forwardslash.chevron.right"}));
    // They sit under the editor, so they never cover the paper the viewport scrolls.
    EXPECT_GE(buttons.first()->geometry().top(), s.editor->geometry().bottom());

    QTextCursor cursor = s.view()->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    s.view()->setTextCursor(cursor);
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    s.settle();
    ASSERT_EQ(s.posted.size(), 1);
    EXPECT_EQ(s.posted[0].name, PaperEditor::toggleEmphasisNotification);
    EXPECT_EQ(s.posted[0].object.toLongLong(), TextEmphasis::bold.rawValue);
    EXPECT_EQ(s.posted[0].info.value(QStringLiteral("pageID")).toUuid(), s.editor->content().pageID);
    EXPECT_EQ(s.editor->text(), QStringLiteral("one **word**"));
    s.view()->undoEdit();
    EXPECT_EQ(s.editor->text(), QStringLiteral("one word"));
}

TEST(PaperStageTest, FocusModeShowsNoFormattingButtons)
{
    Stage s(QStringLiteral("text"));
    s.stage->setFocusMode(true);
    EXPECT_TRUE(s.stage->formattingButtons().isEmpty());
    s.stage->setFocusMode(false);
    EXPECT_EQ(s.stage->formattingButtons().size(), 4);
    bool opened = false;
    s.stage->setMenuActions(nullptr, [&opened] { opened = true; });
    ASSERT_EQ(s.stage->formattingButtons().size(), 5);
    EXPECT_EQ(s.stage->formattingButtons().last()->symbol(), QStringLiteral("tablecells"));
    QTest::mouseClick(s.stage->formattingButtons().last(), Qt::LeftButton);
    EXPECT_TRUE(opened);
}

TEST(PaperStageTest, CapsuleClickedTwiceReturnsNightModeToItsValue)
{
    Stage s(QStringLiteral("a line"));
    QList<bool> stored;
    s.stage->onPreferencesChange = [&stored](const WritingPreferences &p) { stored.append(p.nightMode); };
    const QPoint capsule = s.stage->layers().capsuleRect().center().toPoint();
    EXPECT_FALSE(s.stage->layers().toolTip(capsule).isEmpty());
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, {}, capsule);
    EXPECT_TRUE(s.stage->preferences().nightMode);
    EXPECT_TRUE(s.view()->hasFocus());
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, {}, capsule);
    EXPECT_FALSE(s.stage->preferences().nightMode);
    EXPECT_EQ(stored, QList<bool>({true, false}));
    // The click went to the capsule, not to the text: the caret stayed at the end.
    EXPECT_EQ(s.view()->textCursor().position(), 6);
}

TEST(PaperStageTest, MachineFollowsTheCaretAlongTheWritingLine)
{
    Stage s(QStringLiteral("Typing on the line"));
    const CaretPosition caret = s.stage->caret();
    const double width = s.view()->viewport()->width();
    EXPECT_EQ(s.stage->headX(), PaperStageLayout::capsuleX(caret.x, width));
    EXPECT_EQ(s.stage->railY(), std::min(std::max(caret.bottom + 42, 150.0), s.stage->height() - 108.0));
    const double before = s.stage->headX();
    s.type(QStringLiteral("abc"));
    EXPECT_GT(s.stage->headX(), before);
}

TEST(PaperStageTest, TheMachineNeverCoversTheLineBeingTyped)
{
    // A fresh page, and one long enough that the paper has fed to its lowest writing line.
    QString longPage;
    for (int i = 0; i < 60; ++i)
        longPage += QStringLiteral("Line %1 of a page long enough to feed the paper.\n\n").arg(i);
    for (const QString &text : {QStringLiteral("Typing on the line"), longPage}) {
        Stage s(text);
        QTextCursor end = s.view()->textCursor();
        end.movePosition(QTextCursor::End);
        s.view()->setTextCursor(end);
        s.type(QStringLiteral("abc"));
        const CaretPosition caret = s.stage->caret();
        const QRectF capsule = s.stage->layers().capsuleRect();
        EXPECT_GE(capsule.top(), caret.bottom)
            << "caret line " << caret.top << "-" << caret.bottom << ", capsule from " << capsule.top();
        // And it stays clear of the formatting buttons under it.
        for (const QuietButton *button : s.stage->formattingButtons())
            EXPECT_LE(capsule.bottom(), button->geometry().top());
    }
}

// What the window shows of the viewport, and what a full repaint of it draws.
QImage shownViewport(Stage &s)
{
    QWidget *viewport = s.view()->viewport();
    return QGuiApplication::primaryScreen()
        ->grabWindow(s.stage->window()->winId())
        .toImage()
        .copy(QRect(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size()))
        .convertToFormat(QImage::Format_RGB32);
}

QImage fullyRepainted(Stage &s)
{
    return s.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest channel difference over the first `rows` rows, outside `skipped`.
int largestDifference(const QImage &a, const QImage &b, int rows, const QRect &skipped = {})
{
    int largest = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (skipped.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

TEST(PaperStageTest, KeystrokeRepaintsOnlyTheCapsuleBandsAndTheChangedLine)
{
    Stage s(QStringLiteral("A first paragraph to type after.\n\nAnd the line being typed"));
    s.type(QStringLiteral("x"));
    QTest::qWait(100);
    const QRect oldCapsule = s.stage->layers().capsuleBand().toAlignedRect();
    const double railY = s.stage->railY();
    PaintRecorder recorder(s.view()->viewport());
    s.type(QStringLiteral("y"));
    QTest::qWait(50);
    ASSERT_FALSE(recorder.painted.isEmpty());
    ASSERT_EQ(s.stage->railY(), railY);
    ASSERT_NE(s.stage->layers().capsuleBand().toAlignedRect(), oldCapsule);
    const CaretPosition caret = s.stage->caret();
    // The changed line with the room the layout keeps around it for ink that reaches past it.
    const QRect line(
        0, int(caret.top) - 20, s.view()->viewport()->width(), int(caret.bottom - caret.top) + 40);
    // The rail stayed where it was: its band across the paper is not drawn again.
    const QRegion allowed = QRegion(oldCapsule) + s.stage->layers().capsuleBand().toAlignedRect() + line;
    const QRegion beyond = recorder.painted - allowed;
    EXPECT_TRUE(beyond.isEmpty()) << "painted beyond the bands: " << beyond.boundingRect().x() << ","
                                  << beyond.boundingRect().y() << " " << beyond.boundingRect().width() << "x"
                                  << beyond.boundingRect().height() << " caret " << caret.top << "-"
                                  << caret.bottom;
    // Far less than the whole viewport.
    qint64 area = 0;
    for (const QRect &r : recorder.painted)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, qint64(s.view()->viewport()->width()) * s.view()->viewport()->height() / 3);
}

TEST(PaperStageTest, TheRailFollowsTheCaretToAnotherLineWithoutLeavingItselfBehind)
{
    // A short page: the writing line, and the rail under it, go with the caret from line to line.
    Stage s(QStringLiteral("A first line\n\nA second line"));
    s.view()->moveCursor(QTextCursor::End);
    s.type(QStringLiteral("x"));
    // Long enough for the letter's strike to settle.
    QTest::qWait(600);
    const double railY = s.stage->railY();
    QTest::keyClick(s.view(), Qt::Key_Up);
    QTest::keyClick(s.view(), Qt::Key_Up);
    QTest::qWait(100);
    ASSERT_LT(s.stage->railY(), railY);
    const QImage shown = shownViewport(s);
    const QImage full = fullyRepainted(s);
    ASSERT_EQ(shown.size(), full.size());
    // The caret blinks on its own time.
    const CaretPosition caret = s.stage->caret();
    const QRect blinking(int(caret.x) - 3, int(caret.top) - 3, 7, int(caret.bottom - caret.top) + 6);
    EXPECT_LE(largestDifference(shown, full, full.height(), blinking), 4);
}

TEST(PaperStageTest, TheRailRepaintsOnlyTheRowsItDrawsWhenItMoves)
{
    Stage s(QStringLiteral("A short line"));
    const QRegion machine = s.stage->layers().machineRegion();
    const QRectF band = PaperStageLayout::railBand(s.stage->railY(), s.view()->viewport()->width());
    // Across the middle of the paper, away from the capsule and the end caps: the bar and its
    // shadow, not the bare paper around them.
    const int column = int(band.width()) - 120;
    ASSERT_FALSE(s.stage->layers().capsuleBand().contains(QPointF(column, s.stage->railY())));
    int rows = 0;
    for (int y = int(band.top()) - 40; y < int(band.bottom()) + 40; ++y)
        rows += machine.contains(QPoint(column, y));
    EXPECT_GE(rows, int(RailView::barHeight));
    EXPECT_LE(rows, int(RailView::barHeight / 2 + RailView::shadowDepth) + 3);
}

TEST(PaperStageLayersTest, WhatTheMachineCoversOpaquelyItDrawsOpaque)
{
    // The paper and its text are left undrawn under the opaque region: any pixel of it the rail
    // or the capsule let through would show whatever was there before.
    for (const MechanismStyle style :
        {MechanismStyle::classic, MechanismStyle::walnut, MechanismStyle::champagne})
        for (const bool night : {false, true})
            for (const bool striking : {false, true}) {
                PaperStageLayers layers;
                PaperStageLayers::State state;
                state.preferences.mechanismStyle = style;
                state.preferences.nightMode = night;
                state.nightBlend = night ? 1 : 0;
                state.paper = QSizeF(600, 400);
                state.headX = 200.5;
                state.railY = 300.4;
                state.striking = striking;
                layers.setState(state);
                QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                layers.paintMachine(painter, image.rect());
                painter.end();
                const QRegion opaque = layers.opaqueRegion();
                ASSERT_TRUE(opaque.contains(layers.capsuleRect().center().toPoint()));
                ASSERT_TRUE(opaque.contains(QPoint(400, 300)));
                int seen = 0;
                for (const QRect &rect : opaque)
                    for (int y = rect.top(); y <= rect.bottom(); ++y)
                        for (int x = rect.left(); x <= rect.right(); ++x) {
                            ++seen;
                            ASSERT_EQ(qAlpha(image.pixel(x, y)), 255)
                                << int(style) << " night " << night << " striking " << striking << " at " << x
                                << "," << y;
                        }
                EXPECT_GT(seen, 2000);
            }
}

TEST(PaperStageTest, ByNightTheDarkOutsideTheLampPoolsIsNeitherRepaintedNorLeftStale)
{
    WritingPreferences night;
    night.nightMode = true;
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Line %1 of the paper that feeds as the writer types.\n\n").arg(i);
    Stage s(text + QStringLiteral("And the line"), night);
    s.view()->moveCursor(QTextCursor::End);
    s.type(QStringLiteral("x"));
    QTest::qWait(100);
    const QRect lampBefore = s.stage->layers().lampRegion();
    ASSERT_FALSE(lampBefore.isEmpty());
    const QRegion oldMachine = s.stage->layers().machineRegion();
    PaintRecorder recorder(s.view()->viewport());
    // Enough letters that the pool steps along the line.
    s.type(QStringLiteral(" being typed on"));
    QTest::qWait(50);
    ASSERT_NE(s.stage->layers().lampRegion(), lampBefore);
    const CaretPosition caret = s.stage->caret();
    const QRect line(
        0, int(caret.top) - 20, s.view()->viewport()->width(), int(caret.bottom - caret.top) + 40);
    const QRegion allowed
        = oldMachine + s.stage->layers().machineRegion() + lampBefore + s.stage->layers().lampRegion() + line;
    EXPECT_TRUE((recorder.painted - allowed).isEmpty());

    // A new line feeds the paper: the dark scrolls with it and only the pool is drawn again,
    // leaving the window as a full repaint would.
    QTest::keyClick(s.view(), Qt::Key_Return);
    s.type(QStringLiteral("more"));
    QTest::qWait(100);
    // The letters just typed are inked afresh in a full repaint; compare the paper above them.
    const int typed = int(s.stage->caret().top) - 2 * int(caret.bottom - caret.top) - 20;
    const QImage shown = shownViewport(s);
    s.view()->inkLayout()->setLinePicturesEnabled(false);
    const QImage full = fullyRepainted(s);
    ASSERT_EQ(shown.size(), full.size());
    ASSERT_GT(typed, full.height() / 2);
    EXPECT_LE(largestDifference(shown, full, typed), 4);
}

TEST(PaperStageTest, ARollCurlsAtTheTopAndACurvedOneShowsTheDeskAboveItsEdge)
{
    const QString text = QStringLiteral("A line on the paper");
    WritingPreferences sheet;
    sheet.paperTexture = PaperTexture::smooth;
    WritingPreferences roll = sheet;
    roll.paperMotion = PaperMotion::roll;
    roll.curvedPaper = false;
    WritingPreferences curved = roll;
    curved.curvedPaper = true;

    const auto shown = [&text](const WritingPreferences &preferences) {
        Stage s(text, preferences);
        return fullyRepainted(s);
    };
    const QImage flat = shown(sheet);
    const QImage rolled = shown(roll);
    const QImage bowed = shown(curved);
    const int middle = flat.width() / 2;
    // The flat sheet is one colour from its top down; the roll darkens toward the fold.
    EXPECT_EQ(flat.pixel(middle, 1), flat.pixel(middle, 40));
    EXPECT_LT(qGray(rolled.pixel(middle, 12)) + 6, qGray(rolled.pixel(middle, 300)));
    EXPECT_LT(qGray(rolled.pixel(middle, 12)), qGray(flat.pixel(middle, 12)));
    // Only the curved roll shows the desk above the corners of its edge.
    const QColor desk(QRgb(DeskPalette::background));
    EXPECT_EQ(QColor(bowed.pixel(1, 1)), desk);
    EXPECT_NE(QColor(rolled.pixel(1, 1)), desk);
    EXPECT_NE(QColor(bowed.pixel(middle, 1)), desk);
}

TEST(NightLightingTest, CutsOnePoolOutOfTheDarkWhereverTheHeadGoes)
{
    NightLighting lighting;
    for (const double headX : {300.0, 348.0, 492.0}) {
        QImage dark(900, 700, QImage::Format_ARGB32_Premultiplied);
        dark.fill(Qt::transparent);
        QPainter painter(&dark);
        lighting.paint(painter, dark.rect(), headX, 600, 0.82);
        painter.end();
        // Dark far from the lamp, clear just above the typing head.
        EXPECT_EQ(qAlpha(dark.pixel(5, 695)), NightLighting::darkAlpha);
        EXPECT_EQ(qAlpha(dark.pixel(5, 20)), NightLighting::darkAlpha);
        // The pool's edge meets the dark around it without a seam.
        EXPECT_NEAR(qAlpha(dark.pixel(int(headX) + 358, 400)), NightLighting::darkAlpha, 1);
        EXPECT_LT(qAlpha(dark.pixel(int(headX), 600 - 22 - 30)), 60);
    }
    EXPECT_EQ(lighting.builds(), 1);
    // A dimmer lamp clears less of the dark.
    const QImage bright = NightLighting::pool(1);
    const QImage dim = NightLighting::pool(0.25);
    const QPoint source(LampBeamProfile::width / 2, LampBeamProfile::sourceY - 30);
    EXPECT_GT(qAlpha(dim.pixel(source)), qAlpha(bright.pixel(source)) + 40);
}

TEST(LitPaperSurfaceTest, NightInkOnTheLampLitPaperStaysReadable)
{
    for (const PaperKind kind : {PaperKind::ivory, PaperKind::cream, PaperKind::white}) {
        for (const double warmth : {0.0, 0.65, 1.0}) {
            WritingPreferences preferences;
            preferences.nightMode = true;
            preferences.paper = kind;
            preferences.lampWarmth = warmth;
            preferences.lampIntensity = 1;
            preferences.inkStrength = WritingPreferences::inkStrengthRange.minimum;
            PaperEditorContent content;
            content.pageID = QUuid::createUuid();
            content.preferences = preferences;
            PaperEditor editor(content);
            editor.resize(800, 600);
            editor.show();
            QTest::qWait(20);
            const QColor ink = editor.textView()->palette().color(QPalette::Text);

            QImage paper(800, 600, QImage::Format_RGB32);
            QPainter painter(&paper);
            PaperSurface::paint(painter, QRectF(0, 0, 800, 600), QPointF(), 800, preferences, true);
            LitPaperSurface::paintWash(painter, 400, 500, preferences);
            // The ink drawn over the brightest part of the pool.
            const QColor lit = paper.pixelColor(400, 500 - 22 - 60);
            painter.fillRect(QRect(0, 0, 4, 4), lit);
            painter.fillRect(QRect(0, 0, 4, 4), ink);
            painter.end();
            const QColor inked = paper.pixelColor(1, 1);
            const double lighter = std::max(luminance(inked), luminance(lit));
            const double darker = std::min(luminance(inked), luminance(lit));
            EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5)
                << int(kind) << " " << warmth << " ink " << ink.name(QColor::HexArgb).toStdString()
                << " paper " << lit.name().toStdString();
            // The lamp does light the paper.
            EXPECT_GT(luminance(lit), luminance(PaperSurface::color(kind, true)));
        }
    }
}

TEST(LitPaperSurfaceTest, WashLightsThePaperAsTheLampsLightScreenedOverIt)
{
    for (const double warmth : {0.0, 0.5, 1.0}) {
        WritingPreferences preferences;
        preferences.nightMode = true;
        preferences.paper = PaperKind::cream;
        preferences.paperTexture = PaperTexture::cotton;
        preferences.lampWarmth = warmth;
        preferences.lampIntensity = 0.9;
        QImage paper(800, 600, QImage::Format_RGB32);
        QPainter painter(&paper);
        PaperSurface::paint(painter, QRectF(0, 0, 800, 600), QPointF(), 800, preferences, true);
        painter.end();

        QImage washed = paper;
        painter.begin(&washed);
        LitPaperSurface::paintWash(painter, 400, 500, preferences);
        painter.end();

        // The light's colour screened over the paper through the footprint, at the wash's strength.
        const LampAppearance lamp(warmth, preferences.lampIntensity);
        const LampRGB light = lamp.lightRGB();
        const double strength = LampAppearance::paperTintOpacity * 0.2 * lamp.intensity();
        const QRect pool = LitPaperSurface::washRect(400, 500).toRect();
        int largest = 0;
        int lifted = 0;
        for (int y = pool.top(); y <= pool.bottom(); y += 3)
            for (int x = pool.left(); x <= pool.right(); x += 3) {
                const double a
                    = strength * qAlpha(LampFootprint::mask().pixel(x - pool.left(), y - pool.top())) / 255.0;
                const QRgb d = paper.pixel(x, y);
                const QRgb got = washed.pixel(x, y);
                const auto screen = [a](int channel, double s) {
                    const double v = channel / 255.0;
                    return int(std::lround((v + a * s * (1 - v)) * 255));
                };
                largest = std::max({largest, std::abs(qRed(got) - screen(qRed(d), light.red)),
                    std::abs(qGreen(got) - screen(qGreen(d), light.green)),
                    std::abs(qBlue(got) - screen(qBlue(d), light.blue))});
                lifted += qRed(got) > qRed(d) + 4;
            }
        EXPECT_LE(largest, 2) << warmth;
        EXPECT_GT(lifted, 1000) << warmth;
    }
}

} // namespace
