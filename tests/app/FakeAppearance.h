// An appearance host for tests: "system" looks the way the simulated desktop does.
#pragma once

#include "settings/AppearanceHost.h"

class FakeAppearance : public AppearanceHost {
public:
    void apply(WendleAppearance appearance) override
    {
        applied = appearance;
        Q_EMIT effectiveAppearanceChanged();
    }
    bool isDark() const override
    {
        return applied == WendleAppearance::dark || (applied == WendleAppearance::system && desktopDark);
    }
    void switchDesktop(bool dark)
    {
        desktopDark = dark;
        Q_EMIT effectiveAppearanceChanged();
    }

    WendleAppearance applied = WendleAppearance::system;
    bool desktopDark = false;
};
