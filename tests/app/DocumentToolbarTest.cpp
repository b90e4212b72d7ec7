/*
 * Renders the document toolbar in the light and the dark palette and checks that the checked mode
 * segment stands out from the bar more than the unchecked ones. A stub application target reports
 * mode 1 as checked, and the dispatcher makes three mode actions that the toolbar shows as
 * "mode-N" buttons. fill() gives each area's dominant colour, and distance() compares colours.
 */
#include "window/DocumentToolbar.h"

#include <gtest/gtest.h>

#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandTarget.h"
#include "settings/DesktopAppearance.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QToolButton>

#include <cmath>

namespace {

// The application end of the chain, with the split mode chosen.
struct SplitMode : CommandTarget {
    // Answers only the document-mode command, so every other command gets no target here.
    bool respondsToCommand(const QString &command) const override
    {
        return command == Command::selectDocumentMode;
    }
    void validateCommand(const QString &, const QVariant &argument, CommandState &state) const override
    {
        // The action whose argument is 1 is checked, and the others are not.
        state.checked = argument.toInt() == 1;
    }
    // Performing does nothing; only validation affects what is drawn.
    void performCommand(const QString &, const QVariant &) override { }
};

// The colour most pixels of `image` have: a control's fill, whatever its label.
QRgb fill(const QImage &image)
{
    // Counts every pixel's colour and returns the most frequent. A tie goes to whichever colour
    // the hash visits first.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // An empty image returns 0.
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return most;
}

double distance(QRgb a, QRgb b)
{
    // Straight-line distance between the red, green and blue components, ignoring alpha; it runs
    // from 0 to about 441.7.
    return std::hypot(qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b));
}

} // namespace

TEST(DocumentToolbar, theChosenModeSegmentIsTheOneThatStandsOutByDayAndByNight)
{
    for (const bool dark : {false, true}) {
        CommandDispatcher dispatcher;
        SplitMode target;
        dispatcher.setApplicationTarget(&target);
        for (int mode = 0; mode < 3; ++mode)
            dispatcher.makeAction(QString::number(mode), Command::selectDocumentMode, mode);
        DocumentToolbar toolbar(dispatcher);
        toolbar.setPalette(dark ? DesktopAppearance::darkPalette() : DesktopAppearance::lightPalette());
        toolbar.resize(900, 44);
        // Revalidated before showing, so the checked state is on the buttons when the toolbar is
        // grabbed.
        dispatcher.revalidate();
        toolbar.show();
        QCoreApplication::processEvents();

        const QImage shot = toolbar.grab().toImage();
        const auto segment = [&](int mode) {
            const auto *button = toolbar.findChild<QToolButton *>(QStringLiteral("mode-%1").arg(mode));
            const QRect area(button->mapTo(&toolbar, QPoint()), button->size());
            // Two pixels are trimmed from each edge so that the segment's border does not count
            // toward its fill.
            return fill(shot.copy(area.adjusted(2, 2, -2, -2)));
        };
        ASSERT_TRUE(toolbar.findChild<QToolButton *>(QStringLiteral("mode-1"))->isChecked());
        // The bar's colour is the dominant colour of the whole toolbar image.
        const QRgb bar = fill(shot);
        const QRgb chosen = segment(1);
        for (const int other : {0, 2}) {
            EXPECT_EQ(segment(other), segment(0)) << "the others look alike";
            // Each unchecked segment must match segment 0 exactly, and the chosen one must be more
            // than 20 further from the bar's colour than it is.
            EXPECT_GT(distance(chosen, bar), distance(segment(other), bar) + 20)
                << (dark ? "dark" : "light") << ": chosen " << std::hex << chosen << ", other "
                << segment(other) << ", toolbar " << bar;
        }
    }
}
