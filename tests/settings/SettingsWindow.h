// A Settings view over in-memory bindings, with look-ups of the rows on show.
#pragma once

#include "FakeSettingsBindings.h"
#include "SettingsSegmentedControl.h"
#include "StudioSettingsView.h"

#include <memory>

inline StudioSettingsOptions applicationLayout()
{
    return StudioSettingsOptions {};
}

/// The letter desk's layout: every section, the storage one included.
inline StudioSettingsOptions letterLayout()
{
    return StudioSettingsOptions {false, true};
}

struct Window {
    explicit Window(StudioSettingsOptions options = applicationLayout(), WritingPreferences start = {})
    {
        bindings.values = start;
        // The letter desk offers neither a theme nor a strike direction.
        if (!options.usesWendleLayout) {
            bindings.theme.reset();
            bindings.strike.reset();
        }
        view = std::make_unique<StudioSettingsView>(&bindings, options, [this] { ++closes; });
    }

    // A row or control of the section on show, by its label; null when the section has none.
    template<typename T = QWidget> T *find(const QString &label) const
    {
        const QList<T *> all = view->currentPage()->findChildren<T *>();
        for (T *widget : all) {
            if (widget->objectName() == label || widget->accessibleName() == label)
                return widget;
        }
        return nullptr;
    }
    bool shows(const QString &label) const
    {
        const QWidget *row = find(label);
        return row && row->isVisibleTo(view.get());
    }
    QStringList sectionTitles() const { return view->sectionPicker()->titles(); }

    FakeSettingsBindings bindings;
    std::unique_ptr<StudioSettingsView> view;
    int closes = 0;
};
