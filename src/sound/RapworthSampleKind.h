#pragma once

/// What a key sample sounds like: an ordinary key going down, a heavy key (Return, Space, the
/// erase keys) going down, or a key coming back up.
enum class RapworthSampleKind { down, heavy, up };

inline constexpr int rapworthSampleKindCount = 3;
