/*
 * Turns the device monitor's current cameras into camera objects, keeping one object per device id
 * between calls. List rebuilds the map under the mutex, gathers messages as it goes and sends them
 * through Notice once the lock is released. Notice takes the same mutex to fetch the sink, so it
 * must not be called with that mutex held.
 */
#include "hardware/gstreamer/RealCameras.h"

#include "hardware/gstreamer/DeviceMonitor.h"
#include "hardware/gstreamer/GstCamera.h"

#include <utility>

namespace vek::hardware {

RealCameras& RealCameras::Instance() {
    static RealCameras cameras;
    return cameras;
}

void RealCameras::SetNoticeSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(_mutex);
    _sink = std::move(sink);
}

void RealCameras::Notice(const std::string& text) {
    // The sink is copied and then called without the lock, so it may itself call SetNoticeSink or
    // List without a deadlock.
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(_mutex);
        sink = _sink;
    }
    if (sink) {
        sink(text);
    }
}

std::optional<std::string> RealCameras::Problem() {
    return gst::DeviceMonitor::Instance().Problem();
}

std::vector<std::shared_ptr<CameraDevice>> RealCameras::List() {
    auto devices = gst::DeviceMonitor::Instance().Devices(gst::MediaDeviceKind::Camera);
    std::vector<std::shared_ptr<CameraDevice>> listed;
    std::vector<std::string> notices;
    // Cameras of devices that went die after the lock is let go (their threads may call Notice).
    std::map<std::string, std::shared_ptr<gst::GstCamera>> previous;
    {
        std::lock_guard lock(_mutex);
        std::map<std::string, std::shared_ptr<gst::GstCamera>> current;
        for (const auto& device : devices) {
            std::shared_ptr<gst::GstCamera> camera;
            auto known = _cameras.find(device->Id);
            if (known != _cameras.end()) {
                camera = known->second;
            } else {
                // Messages from the camera's own threads reach the sink set when they come.
                auto made = std::make_shared<gst::GstCamera>(
                    gst::SourceFromDevice(device), [this](const std::string& text) { Notice(text); });
                // _told outlives the camera objects: a device that goes and comes back under the
                // same id gets a new camera but no second message.
                if (!_told[device->Id]) {
                    _told[device->Id] = true;
                    if (made->Refusal()) {
                        notices.push_back(*made->Refusal() + "; it is not used");
                    } else if (!made->Choice()->Note.empty()) {
                        notices.push_back("the camera '" + device->DisplayName + "' " + made->Choice()->Note);
                    }
                }
                camera = made;
            }
            // Refused cameras stay in the map too, so the next call finds them instead of building
            // them again.
            current[device->Id] = camera;
            if (!camera->Refusal()) {
                listed.push_back(camera);
            }
        }
        // A device that went is forgotten; whoever still holds its camera keeps it.
        previous = std::exchange(_cameras, std::move(current));
    }
    for (const auto& text : notices) {
        Notice(text);
    }
    return listed;
}

} // namespace vek::hardware
