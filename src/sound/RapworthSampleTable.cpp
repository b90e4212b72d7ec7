/*
 * Maps each typewriter set and sample kind to the frame ranges cut from that set's recording, and
 * names that recording. Only classic and soft have tables; every other set, and the soft set's
 * key-up, gets one shared empty list.
 */
#include "RapworthSampleTable.h"

namespace {

using Ranges = QList<RapworthFrameRange>;

// One empty list with static lifetime, so a caller may keep the returned reference for any set or
// kind without samples.
const Ranges &none()
{
    static const Ranges empty;
    return empty;
}

} // namespace

bool RapworthSampleTable::hasRanges(TypewriterSound set)
{
    return set == TypewriterSound::classic || set == TypewriterSound::soft;
}

// The lists are function-local statics, built on the first call and returned by reference; each
// entry is a start frame and a length, so {1920, 4837} covers frames 1920 up to but not including
// 6757.
const QList<RapworthFrameRange> &RapworthSampleTable::ranges(TypewriterSound set, RapworthSampleKind kind)
{
    static const Ranges classicDown {{1920, 4837}, {8677, 3810}, {14407, 3408}, {19735, 3253}, {24908, 4099},
        {30927, 3525}, {36372, 5162}, {43454, 3670}};
    static const Ranges classicHeavy {{49044, 5280}, {56244, 3451}, {61615, 3732}};
    static const Ranges classicUp {
        {67267, 3360}, {72547, 3360}, {77827, 3360}, {83107, 3360}, {88387, 3360}, {93667, 3360}};
    static const Ranges softDown {{1920, 4032}, {7872, 3072}, {12864, 3984}, {18768, 5184}, {25872, 3360},
        {31152, 2880}, {35952, 2928}};
    static const Ranges softHeavy {{40800, 3120}, {45840, 4992}};

    switch (set) {
    case TypewriterSound::classic:
        switch (kind) {
        case RapworthSampleKind::down:
            return classicDown;
        case RapworthSampleKind::heavy:
            return classicHeavy;
        case RapworthSampleKind::up:
            return classicUp;
        }
        // Reached only for a kind outside the three enumerators; it ends in the empty list.
        break;
    case TypewriterSound::soft:
        switch (kind) {
        case RapworthSampleKind::down:
            return softDown;
        case RapworthSampleKind::heavy:
            return softHeavy;
        case RapworthSampleKind::up:
            return none();
        }
        break;
    default:
        break;
    }
    return none();
}

QString RapworthSampleTable::recordingName(TypewriterSound set)
{
    // Built from the set's raw value, so every set gets a name, even one that hasRanges rejects.
    return QStringLiteral("rapworth-") + rawValue(set) + QStringLiteral(".caf");
}
