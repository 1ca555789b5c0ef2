#include "platform/media/RegionsOfInterestControl.h"

#include "platform/foundation/PlatformError.h"
#include "platform/media/CaptureSession.h"

namespace vek::media {

bool RegionsOfInterestControl::AutoFocusSupported() const {
    return _session->Camera("RegionsOfInterestControl.AutoFocusSupported")
        ->Capabilities()
        .RegionsOfInterest.AutoFocusSupported;
}

uint32_t RegionsOfInterestControl::MaxRegions() const {
    return _session->Camera("RegionsOfInterestControl.MaxRegions")
        ->Capabilities()
        .RegionsOfInterest.MaxRegions;
}

foundation::Task<void>
RegionsOfInterestControl::SetRegionsAsync(std::vector<std::shared_ptr<RegionOfInterest>> regions,
                                          bool lockValues) {
    auto camera = _session->Camera("RegionsOfInterestControl.SetRegionsAsync");
    std::vector<hardware::CameraRegion> converted;
    for (const auto& region : regions) {
        if (!region) {
            foundation::Throw(foundation::ErrorKind::InvalidArgument, "SetRegionsAsync: a region is null");
        }
        auto bounds = region->Bounds();
        converted.push_back({region->AutoFocusEnabled(), region->BoundsNormalized(), bounds.X, bounds.Y,
                             bounds.Width, bounds.Height, static_cast<int>(region->Type()),
                             region->Weight()});
    }
    co_await camera->SetRegionsAsync(std::move(converted), lockValues);
}

foundation::Task<void> RegionsOfInterestControl::ClearRegionsAsync() {
    auto camera = _session->Camera("RegionsOfInterestControl.ClearRegionsAsync");
    co_await camera->ClearRegionsAsync();
}

} // namespace vek::media
