// The regions of the picture that the camera's automatic focus works on.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/media/RegionOfInterest.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::media {

namespace detail {
class CaptureSession;
}

// Fails with InvalidState once the capture object is closed; on a camera without regions of
// interest the operations fail with NotSupported.
class RegionsOfInterestControl {
public:
    explicit RegionsOfInterestControl(std::shared_ptr<detail::CaptureSession> session)
        : _session(std::move(session)) {}

    bool AutoFocusSupported() const;
    uint32_t MaxRegions() const;
    // More regions than MaxRegions, or a region outside the frame (including infinite or
    // undefined bounds), fails with InvalidArgument and changes nothing.
    foundation::Task<void> SetRegionsAsync(std::vector<std::shared_ptr<RegionOfInterest>> regions,
                                           bool lockValues);
    foundation::Task<void> ClearRegionsAsync();

private:
    std::shared_ptr<detail::CaptureSession> _session;
};

} // namespace vek::media
