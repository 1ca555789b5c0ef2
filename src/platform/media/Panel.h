// Which side of the device's enclosure a device sits on.
#pragma once

namespace vek::media {

enum class Panel { Unknown = 0, Front = 1, Back = 2, Top = 3, Bottom = 4, Left = 5, Right = 6 };

} // namespace vek::media
