// The process's one device monitor: the cameras (Video/Source) and microphones (Audio/Source) that
// GStreamer's providers (PipeWire, V4L2, ...) list, kept current from their added and removed
// messages. It starts on first use and is never stopped: stopping a monitor while a PipeWire
// stream runs in the process can crash libpipewire 0.3.65, so it lives as long as the process.
#pragma once

#include "hardware/gstreamer/GstHandles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vek::hardware::gst {

enum class MediaDeviceKind { Camera = 0, Microphone = 1 };

// One device as its provider describes it. Immutable once listed; holds the provider's device.
struct MediaDevice {
    // Unique among the devices listed in this process: "pipewire:<object.serial>",
    // "v4l2:<device path>", else the provider's name with the display name.
    std::string Id;
    std::string DisplayName;
    MediaDeviceKind Kind = MediaDeviceKind::Camera;
    std::map<std::string, std::string> Properties; // the provider's properties, as text
    DevicePtr Device;

    // The property's text, or empty.
    std::string Property(const std::string& key) const;
    // The device's caps (what it can stream); null when the provider tells none.
    CapsPtr Caps() const;
    // A new source element for the device; throws NotSupported when the provider cannot make one.
    ElementPtr CreateElement() const;
};

using MediaDevicePtr = std::shared_ptr<const MediaDevice>;

class DeviceMonitor {
public:
    // Called on the monitor's own thread for each device added (true) or removed (false).
    using Listener = std::function<void(const MediaDevicePtr& device, bool added)>;

    // Ends a subscription when destroyed; after that the listener is not running and not called.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();
        void Reset();

    private:
        friend class DeviceMonitor;
        Subscription(DeviceMonitor* monitor, uint64_t id) : _monitor(monitor), _id(id) {}
        DeviceMonitor* _monitor = nullptr;
        uint64_t _id = 0;
    };

    // The process's monitor, started on first use (GStreamer is initialised then).
    static DeviceMonitor& Instance();

    // Why the monitor could not start (GStreamer missing or broken), or nothing.
    std::optional<std::string> Problem() const;

    // The devices of one kind listed now, in the order the providers listed them.
    std::vector<MediaDevicePtr> Devices(MediaDeviceKind kind) const;
    MediaDevicePtr Find(const std::string& id) const;

    Subscription Subscribe(Listener listener);

    // Waits at most `limit` for a listed device of `kind` that `accept` takes (checked at once and
    // after every change); null when none came.
    MediaDevicePtr WaitForDevice(MediaDeviceKind kind, const std::function<bool(const MediaDevice&)>& accept,
                                 std::chrono::milliseconds limit) const;
    // Waits at most `limit` until no device has `id`; true when it is gone. The list changes
    // before the listeners are told, so a listener may hear of the change just after this returns.
    bool WaitForRemoval(const std::string& id, std::chrono::milliseconds limit) const;

    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    explicit DeviceMonitor(Key);

private:
    void Start();
    void Run();
    MediaDevicePtr Describe(GstDevice* device) const;
    void Added(GstDevice* device);
    void Removed(GstDevice* device);
    void Notify(const MediaDevicePtr& device, bool added);
    void Unsubscribe(uint64_t id);

    DeviceMonitorPtr _monitor;
    BusPtr _bus;
    std::optional<std::string> _problem;
    std::thread _thread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<MediaDevicePtr> _devices;
    std::map<uint64_t, std::shared_ptr<Listener>> _listeners;
    uint64_t _nextListener = 1;
    // The listener being called now (0: none), so that an unsubscription waits for its call.
    uint64_t _calling = 0;
    std::condition_variable _callDone;
};

} // namespace vek::hardware::gst
