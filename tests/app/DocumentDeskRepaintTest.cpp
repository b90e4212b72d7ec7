#include <gtest/gtest.h>

#include "FakeAppearance.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "content/DocumentDesk.h"
#include "content/EditorHost.h"
#include "document/MarkdownDocument.h"
#include "settings/WendlePreferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

class BlankPreview : public PreviewPane {
public:
    using PreviewPane::PreviewPane;
    void showContent(const RenderedMarkdown &) override { }
};

// What the window shows now, as the platform holds it.
QImage shown(QWidget *window)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between two images of one size. A line drawn from
// its picture blends a level or two apart from the same line drawn directly; a line left stale
// or drawn twice differs by far more.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return largest;
}

// A task list, a quote and a link, several times over, so that the caret's line at the end sits
// on the writing line with the paper fed.
QString notes()
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral(
            "# Notes %1\n\n- [ ] buy paper\n- [x] oil the typewriter\n- [ ] write the letter\n\n"
            "> A quote that goes on for a while so that it wraps over more than one line of the "
            "paper when the window is split in two.\n\n"
            "A paragraph with a [link](https://example.org) in it, and more words after the "
            "link to fill the line out.\n\n")
                    .arg(i);
    return text + QStringLiteral("Last line.");
}

struct Desk {
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat};
    FakeAppearance appearance;
    WendlePreferences preferences {&settings, &appearance};
    MarkdownDocument document {nullptr};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    DocumentDesk *desk = nullptr;

    Desk()
    {
        DocumentDesk::setPreviewFactory(
            [](QWidget *parent) -> PreviewPane * { return new BlankPreview(parent); });
        document.textEdited(notes());
        desk = new DocumentDesk(&document, &preferences, EditorHost::create(nullptr), window.get());
        window->resize(1000, 700);
        desk->resize(1000, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        QTextEdit *text = desk->editor()->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        settle();
    }
    ~Desk()
    {
        window.reset();
        DocumentDesk::setPreviewFactory({});
    }

    // Lets the deferred updates, the paper feed and the pictures made between paints run.
    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QTest::qWait(50);
    }
};

} // namespace

struct LayoutChange {
    const char *name;
    std::function<void(Desk &)> change;
};

class DeskLayoutChange : public ::testing::TestWithParam<LayoutChange> { };

TEST_P(DeskLayoutChange, leaves_the_window_as_a_full_repaint_would)
{
    Desk desk;
    GetParam().change(desk);
    Desk::settle();
    const QImage partial = shown(desk.window.get());
    // The whole window painted anew into an image of its own, every letter inked again rather
    // than taken from a line picture: what the screen should hold.
    static_cast<InkTextView *>(desk.desk->editor()->textView())->inkLayout()->setLinePicturesEnabled(false);
    const QImage full = desk.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(largestDifference(partial, full), 4) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Changes, DeskLayoutChange,
    ::testing::Values(LayoutChange {"split_and_back_to_edit",
                          [](Desk &desk) {
                              desk.document.setViewMode(DocumentViewMode::split);
                              Desk::settle();
                              desk.document.setViewMode(DocumentViewMode::edit);
                          }},
        LayoutChange {"focus_mode_twice",
            [](Desk &desk) {
                desk.document.setFocusMode(true);
                Desk::settle();
                desk.document.setFocusMode(false);
            }},
        LayoutChange {"dark_mode_in_split",
            [](Desk &desk) {
                desk.document.setViewMode(DocumentViewMode::split);
                Desk::settle();
                desk.appearance.apply(WendleAppearance::dark);
            }}),
    [](const auto &info) { return std::string(info.param.name); });
