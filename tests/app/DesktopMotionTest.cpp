/*
 * Tests how DesktopMotion reads the desktop animation setting, both from the portal and from
 * gsettings output, and how it tracks its reduce-motion state. Only an explicit false reduces
 * motion. The change signal fires only when that state flips.
 */
#include "settings/DesktopMotion.h"

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QSignalSpy>

TEST(DesktopMotion, readsThePortalsValueWrappedOnceOrTwice)
{
    // The portal value may arrive as a plain bool or wrapped in one or two QDBusVariant layers;
    // any value that is not a bool, even the string "false" or an unsigned zero, gives no answer.
    const struct {
        QVariant value;
        std::optional<bool> expected;
    } cases[] = {
        {QVariant(false), false},
        {QVariant(true), true},
        {QVariant::fromValue(QDBusVariant(false)), false},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false)))), false},
        {QVariant(QStringLiteral("false")), std::nullopt}, // not what the key holds
        {QVariant(uint(0)), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopMotion::animationsFromPortal(c.value), c.expected) << c.value.typeName();
}

TEST(DesktopMotion, readsWhatGsettingsPrintsForGetAndForMonitor)
{
    // gsettings get prints the bare value and monitor prints "key: value", and both forms parse,
    // while an error message, empty output or a word that only begins with false give nothing.
    const struct {
        QByteArray output;
        std::optional<bool> expected;
    } cases[] = {
        {"false\n", false},
        {"true\n", true},
        {"enable-animations: false\n", false},
        {"enable-animations: true", true},
        {"No such schema “org.gnome.desktop.interface”\n", std::nullopt},
        {"", std::nullopt},
        {"falsehood\n", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopMotion::animationsFromGsettings(c.output), c.expected) << c.output.constData();
}

TEST(DesktopMotion, reducesMotionOnlyWhenTheDesktopTurnedAnimationsOff)
{
    DesktopMotion motion;
    QSignalSpy changes(&motion, &DesktopMotion::reduceMotionChanged);
    EXPECT_FALSE(motion.reducesMotion()) << "unknown until the desktop says";

    // Of the five calls below, only the first false and the nullopt change the state, so exactly
    // two signals fire, carrying true and then false.
    motion.setAnimationsEnabled(false);
    EXPECT_TRUE(motion.reducesMotion());
    motion.setAnimationsEnabled(false);
    motion.setAnimationsEnabled(std::nullopt); // the setting went away: animate again
    EXPECT_FALSE(motion.reducesMotion());
    motion.setAnimationsEnabled(true);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
}
