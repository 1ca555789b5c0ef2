// The metadata an encoder writes with its image; only the photo orientation is supported.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/imaging/BitmapPropertySet.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace vek::imaging {

class BitmapProperties {
public:
    static constexpr const char* OrientationKey = "System.Photo.Orientation";

    // Accepts "System.Photo.Orientation" as PropertyType::UInt16 with a value 1..8. Any other name
    // fails with NotSupported, another type or value with InvalidArgument; a set that fails changes
    // nothing.
    foundation::Task<void> SetPropertiesAsync(const BitmapPropertySet& properties);

    // The orientation to write, when one was set.
    std::optional<uint16_t> Orientation() const;

private:
    mutable std::mutex _mutex;
    std::optional<uint16_t> _orientation;
};

} // namespace vek::imaging
