#pragma once

#include "SettingsEnum.h"

/// The colour of the classic machine's capsule. Stored by raw value; an unknown raw value makes a stored
/// record unreadable.
enum class CapsuleFinish { porcelain, sage, cobalt, terracotta, graphite };

template<> struct SettingsEnumTraits<CapsuleFinish> {
    static constexpr std::array cases {
        SettingsCase<CapsuleFinish> {CapsuleFinish::porcelain, "porcelain", "Porcelain"},
        SettingsCase<CapsuleFinish> {CapsuleFinish::sage, "sage", "Sage"},
        SettingsCase<CapsuleFinish> {CapsuleFinish::cobalt, "cobalt", "Cobalt"},
        SettingsCase<CapsuleFinish> {CapsuleFinish::terracotta, "terracotta", "Terracotta"},
        SettingsCase<CapsuleFinish> {CapsuleFinish::graphite, "graphite", "Graphite"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::strict;
};

inline std::optional<CapsuleFinish> capsuleFinishFromRawValue(QStringView raw)
{
    return fromRawValue<CapsuleFinish>(raw);
}
