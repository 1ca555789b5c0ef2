// How loud the system lets the application be; Muted when another application has the audio.
#pragma once

namespace vek::devices {

enum class SoundLevel { Muted = 0, Low = 1, Full = 2 };

} // namespace vek::devices
