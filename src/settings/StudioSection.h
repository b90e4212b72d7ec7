#pragma once

#include <QList>
#include <QString>

/// A section of the Settings window, in the order the section picker lists them. The raw value of
/// each is its segment title.
enum class StudioSection { paper, type, machine, desk, sound, light, storage };

inline const QList<StudioSection> &allStudioSections()
{
    static const QList<StudioSection> all {StudioSection::paper, StudioSection::type, StudioSection::machine,
        StudioSection::desk, StudioSection::sound, StudioSection::light, StudioSection::storage};
    return all;
}

inline QString rawValue(StudioSection section)
{
    switch (section) {
    case StudioSection::paper:
        return QStringLiteral("Paper");
    case StudioSection::type:
        return QStringLiteral("Type");
    case StudioSection::machine:
        return QStringLiteral("Machine");
    case StudioSection::desk:
        return QStringLiteral("Desk");
    case StudioSection::sound:
        return QStringLiteral("Sound");
    case StudioSection::light:
        return QStringLiteral("Light");
    case StudioSection::storage:
        break;
    }
    return QStringLiteral("Storage");
}
