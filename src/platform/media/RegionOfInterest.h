// A part of the picture that the camera is to focus on.
#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>

namespace vek::media {

enum class RegionOfInterestType { Unknown = 0, Face = 1 };

class RegionOfInterest {
public:
    bool AutoFocusEnabled() const { return _autoFocusEnabled; }
    void AutoFocusEnabled(bool enabled) { _autoFocusEnabled = enabled; }
    // True: Bounds are fractions (0 to 1) of the frame; false: preview pixels.
    bool BoundsNormalized() const { return _boundsNormalized; }
    void BoundsNormalized(bool normalized) { _boundsNormalized = normalized; }
    foundation::Rect Bounds() const { return _bounds; }
    void Bounds(foundation::Rect bounds) { _bounds = bounds; }
    RegionOfInterestType Type() const { return _type; }
    void Type(RegionOfInterestType type) { _type = type; }
    uint32_t Weight() const { return _weight; }
    void Weight(uint32_t weight) { _weight = weight; }

private:
    bool _autoFocusEnabled = false;
    bool _boundsNormalized = false;
    foundation::Rect _bounds;
    RegionOfInterestType _type = RegionOfInterestType::Unknown;
    uint32_t _weight = 0;
};

} // namespace vek::media
