// Decodes arbitrary bytes as stored writing preferences. Whatever decodes must be in range and
// finite, survive clamp() unchanged, and read back equal from its own encoding.
#include "WritingPreferences.h"
#include "WritingPreferencesError.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// NaN and infinities fail isfinite before the comparisons; both bounds are inclusive.
void requireInRange(double value, const WritingPreferences::Range &range)
{
    require(std::isfinite(value) && value >= range.minimum && value <= range.maximum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzzer's bytes without copying; they stay valid for the whole call.
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    WritingPreferences decoded;
    try {
        decoded = writingPreferencesFromJsonText(text);
    } catch (const WritingPreferencesError &) {
        return 0;
    }

    requireInRange(decoded.textureStrength, WritingPreferences::textureStrengthRange);
    requireInRange(decoded.embossingDepth, WritingPreferences::embossingDepthRange);
    requireInRange(decoded.fontSize, WritingPreferences::fontSizeRange);
    requireInRange(decoded.inkStrength, WritingPreferences::inkStrengthRange);
    requireInRange(decoded.inkBuildup, WritingPreferences::inkBuildupRange);
    requireInRange(decoded.soundVolume, WritingPreferences::soundVolumeRange);
    requireInRange(decoded.lampIntensity, WritingPreferences::lampIntensityRange);
    requireInRange(decoded.lampWarmth, WritingPreferences::lampWarmthRange);

    // Decoded values are already in range, so clamping must leave every field as it was.
    WritingPreferences clamped = decoded;
    clamped.clamp();
    require(clamped == decoded);

    const QByteArray encoded = toJsonText(decoded);
    // Not guarded: a throw here escapes the entry point and is reported as a crash.
    const WritingPreferences reread = writingPreferencesFromJsonText(encoded);
    require(reread == decoded);
    // The encoding must be stable after one round trip, byte for byte.
    require(toJsonText(reread) == encoded);
    return 0;
}
