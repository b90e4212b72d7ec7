#pragma once

#include <memory>
#include <vector>

/// A decoded sample: mono float frames at the output's rate, shared between the thread that
/// loads it and the audio thread that plays it.
using SoundBuffer = std::shared_ptr<const std::vector<float>>;
