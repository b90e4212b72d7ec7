#pragma once

#include "RapworthSampleKind.h"
#include "TypewriterSound.h"

#include <QList>

#include <cstdint>

/// Where a sample lies in a recording, in frames at 48 kHz.
struct RapworthFrameRange {
    std::int64_t start = 0;
    std::int64_t length = 0;

    friend bool operator==(const RapworthFrameRange &, const RapworthFrameRange &) = default;
};

/// The samples cut from each set's recording. Only the classic and soft sets have recordings;
/// every other set has no ranges and plays nothing.
class RapworthSampleTable {
public:
    static constexpr int sampleRate = 48000;

    static bool hasRanges(TypewriterSound set);
    static const QList<RapworthFrameRange> &ranges(TypewriterSound set, RapworthSampleKind kind);
    /// "rapworth-classic.caf", "rapworth-soft.caf", ...
    static QString recordingName(TypewriterSound set);
};
