// The real cameras of the machine, as the camera registry lists them: one camera object per device
// the device monitor lists now (the same object for as long as the device stays), so that a camera
// plugged in later is found at the next search. Names no GStreamer type.
#pragma once

#include "hardware/camera/CameraDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vek::hardware {

namespace gst {
class GstCamera;
}

class RealCameras {
public:
    static RealCameras& Instance();

    // Where the cameras' messages for the user go (a failure, a refused or converted format).
    void SetNoticeSink(std::function<void(const std::string&)> sink);
    // Why no real camera can be listed at all (GStreamer cannot start), or nothing.
    std::optional<std::string> Problem();
    // The usable real cameras listed now, in the monitor's order. A camera whose formats are all
    // refused is left out (and said once).
    std::vector<std::shared_ptr<CameraDevice>> List();

private:
    void Notice(const std::string& text);

    std::mutex _mutex;
    std::function<void(const std::string&)> _sink;
    std::map<std::string, std::shared_ptr<gst::GstCamera>> _cameras; // by device id
    std::map<std::string, bool> _told;                               // refusals and notes already said
};

} // namespace vek::hardware
