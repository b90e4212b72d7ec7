#pragma once

#include "settings/WendleAppearance.h"

#include <QObject>

/// What the preferences need from the windowing side: put an appearance into effect, and say
/// whether the application now looks dark. Tests substitute their own.
class AppearanceHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void apply(WendleAppearance appearance) = 0;
    /// Whether the application's effective appearance is dark.
    virtual bool isDark() const = 0;

Q_SIGNALS:
    /// The effective appearance may have changed (the desktop switched, or `apply()` ran).
    void effectiveAppearanceChanged();
};
