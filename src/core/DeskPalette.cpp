/*
 * Maps paper kinds, capsule finishes and rail finishes to 0xRRGGBB colours, and derives each night
 * paper by scaling its day colour channel by channel.
 */
#include "DeskPalette.h"

#include <cmath>

namespace {

quint32 scaled(quint32 rgb, double red, double green, double blue)
{
    // Each channel is masked to its byte, multiplied and rounded; with the factors used here, all
    // below 1, the result stays within the byte.
    const auto channel
        = [](quint32 value, double factor) { return quint32(std::lround(double(value & 0xFF) * factor)); };
    return channel(rgb >> 16, red) << 16 | channel(rgb >> 8, green) << 8 | channel(rgb, blue);
}

} // namespace

quint32 DeskPalette::paperColor(PaperKind kind)
{
    switch (kind) {
    case PaperKind::cream:
        return 0xE5D7B7;
    case PaperKind::white:
        return 0xF3F1E9;
    case PaperKind::ivory:
        // Ivory falls through to the shared paper constant, as does any value outside the listed
        // cases.
        break;
    }
    return paper;
}

quint32 DeskPalette::nightPaperColor(PaperKind kind)
{
    // Blue is kept a little lower so the dark sheet stays warm rather than grey.
    return scaled(paperColor(kind), 0.24, 0.24, 0.22);
}

quint32 DeskPalette::capsuleColor(CapsuleFinish finish)
{
    switch (finish) {
    case CapsuleFinish::sage:
        return 0x86977C;
    case CapsuleFinish::cobalt:
        return 0x3D609C;
    case CapsuleFinish::terracotta:
        return 0xAD6548;
    case CapsuleFinish::graphite:
        return 0x454C4A;
    case CapsuleFinish::porcelain:
        break;
    }
    return 0xE5E2D6;
}

QList<quint32> DeskPalette::railStops(RailFinish finish)
{
    switch (finish) {
    case RailFinish::brass:
        // Brass and steel have five stops and charcoal four, so callers cannot rely on a fixed
        // count.
        return {0xF1DCA0, 0xD1B46E, 0xA88645, 0xC9A862, 0x6E5527};
    case RailFinish::charcoal:
        return {0x5A5F5D, 0x3A3F3D, 0x262A29, 0x141716};
    case RailFinish::steel:
        break;
    }
    return {0xF4F6F5, 0xC9CFCD, 0x99A2A0, 0xB7BEBC, 0x5E6664};
}
