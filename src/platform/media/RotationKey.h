// The key under which a rotation in degrees (Int32) is stored in a media stream's property set.
#pragma once

#include "platform/foundation/Guid.h"

namespace vek::media {

// C380465D-2271-428C-9B83-ECEA3B4A85C1
inline constexpr foundation::Guid RotationKey{
    0xC380465D, 0x2271, 0x428C, {0x9B, 0x83, 0xEC, 0xEA, 0x3B, 0x4A, 0x85, 0xC1}};

} // namespace vek::media
