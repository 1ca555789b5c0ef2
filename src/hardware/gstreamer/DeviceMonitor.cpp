/*
 * Keeps a list of cameras and microphones current and tells listeners about arrivals and
 * departures. Start takes the first list and launches one thread, which then pops bus messages,
 * lets Added or Removed update _devices, wakes the waiting calls and runs the listeners through
 * Notify. The list and the listener table share _mutex, which is released while a listener runs so
 * that it can call back into the monitor. A Subscription ties a listener's registration to its own
 * lifetime, and _calling lets Unsubscribe wait for a call in progress.
 */
#include "hardware/gstreamer/DeviceMonitor.h"

#include "hardware/gstreamer/GstRuntime.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"

#include <algorithm>
#include <utility>

namespace vek::hardware::gst {

namespace {

constexpr const char* kVideoClass = "Video/Source";
constexpr const char* kAudioClass = "Audio/Source";

std::string ValueText(const GValue* value) {
    // Strings are taken as they are because gst_value_serialize may quote and escape them, which
    // would spoil ids and property comparisons. Other types go through the serializer.
    if (G_VALUE_HOLDS_STRING(value)) {
        const char* text = g_value_get_string(value);
        return text ? text : "";
    }
    return TakeString(gst_value_serialize(value));
}

} // namespace

// --- MediaDevice ---

std::string MediaDevice::Property(const std::string& key) const {
    auto found = Properties.find(key);
    return found == Properties.end() ? std::string() : found->second;
}

CapsPtr MediaDevice::Caps() const {
    return CapsPtr(gst_device_get_caps(Device.get()));
}

ElementPtr MediaDevice::CreateElement() const {
    GstElement* element = gst_device_create_element(Device.get(), nullptr);
    if (!element) {
        foundation::Throw(foundation::ErrorKind::NotSupported,
                          "the device '" + DisplayName + "' cannot be opened");
    }
    // The element comes floating; the handle owns it outright.
    return ElementPtr(GST_ELEMENT(gst_object_ref_sink(element)));
}

// --- Subscription ---

DeviceMonitor::Subscription::Subscription(Subscription&& other) noexcept
    : _monitor(std::exchange(other._monitor, nullptr)), _id(std::exchange(other._id, 0)) {}

DeviceMonitor::Subscription& DeviceMonitor::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Ends the subscription held so far; overwriting the fields alone would leave its listener
        // registered with no handle to remove it. The self-assignment check keeps this from
        // dropping a subscription moved onto itself.
        Reset();
        _monitor = std::exchange(other._monitor, nullptr);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

DeviceMonitor::Subscription::~Subscription() {
    Reset();
}

void DeviceMonitor::Subscription::Reset() {
    // A default-constructed, moved-from or already reset subscription has no monitor, so resetting
    // it does nothing.
    if (_monitor) {
        _monitor->Unsubscribe(_id);
        _monitor = nullptr;
        _id = 0;
    }
}

// --- DeviceMonitor ---

DeviceMonitor& DeviceMonitor::Instance() {
    // Deliberately never destroyed (see the header): the monitor and its thread end with the
    // process. The pointer keeps it reachable for leak checkers.
    static DeviceMonitor* monitor = [] {
        // The static's initialiser runs once, and other threads making the first call wait for it,
        // so no caller sees the monitor before Start has returned.
        auto created = std::make_unique<DeviceMonitor>(Key{});
        created->Start();
        return created.release();
    }();
    return *monitor;
}

// The constructor is public for make_unique, but Key is private, so code outside the class cannot
// name the argument it needs.
DeviceMonitor::DeviceMonitor(Key) {}

void DeviceMonitor::Start() {
    try {
        EnsureGstreamer();
    } catch (const std::exception& e) {
        // The monitor stays usable after a failure: Problem gives the reason, the device list is
        // empty and no thread runs.
        _problem = e.what();
        return;
    }
    _monitor.reset(gst_device_monitor_new());
    gst_device_monitor_add_filter(_monitor.get(), kVideoClass, nullptr);
    gst_device_monitor_add_filter(_monitor.get(), kAudioClass, nullptr);
    _bus.reset(gst_device_monitor_get_bus(_monitor.get()));
    if (!gst_device_monitor_start(_monitor.get())) {
        _problem = "no GStreamer device provider could start";
        return;
    }
    GList* listed = gst_device_monitor_get_devices(_monitor.get());
    {
        std::lock_guard lock(_mutex);
        for (GList* item = listed; item; item = item->next) {
            auto described = Describe(GST_DEVICE(item->data));
            // Two providers, or one provider twice, may list what comes out as the same id; the
            // first entry wins, which keeps ids unique for Find and WaitForRemoval.
            bool duplicate = std::any_of(_devices.begin(), _devices.end(),
                                         [&](const MediaDevicePtr& d) { return d->Id == described->Id; });
            if (!duplicate) {
                _devices.push_back(std::move(described));
            }
        }
    }
    // Frees the list along with the device references it carries; each MediaDevice holds its own
    // through Device.
    g_list_free_full(listed, gst_object_unref);
    // Started last, once the first list is complete. A device that arrived meanwhile may be both
    // listed and announced on the bus; Added then finds its id and drops it.
    _thread = std::thread([this] { Run(); });
}

MediaDevicePtr DeviceMonitor::Describe(GstDevice* device) const {
    auto described = std::make_shared<MediaDevice>();
    described->Device = Ref(device);
    described->DisplayName = TakeString(gst_device_get_display_name(device));
    // The monitor's filters admit just the two classes, so whatever is not an audio source is
    // taken as a camera.
    described->Kind =
        gst_device_has_classes(device, kAudioClass) ? MediaDeviceKind::Microphone : MediaDeviceKind::Camera;
    StructurePtr properties(gst_device_get_properties(device));
    std::string structureName;
    if (properties) {
        structureName = gst_structure_get_name(properties.get());
        int fields = gst_structure_n_fields(properties.get());
        for (int i = 0; i < fields; ++i) {
            const char* key = gst_structure_nth_field_name(properties.get(), static_cast<guint>(i));
            described->Properties[key] = ValueText(gst_structure_get_value(properties.get(), key));
        }
    }
    std::string serial = described->Property("object.serial");
    std::string path = described->Property("api.v4l2.path");
    if (path.empty()) {
        path = described->Property("device.path");
    }
    // The serial takes precedence over the path: serial "57" with path "/dev/video0" gives
    // "pipewire:57", and without the serial the id is "v4l2:/dev/video0". Removed relies on the
    // same properties giving the same id again.
    if (!serial.empty()) {
        described->Id = "pipewire:" + serial;
    } else if (!path.empty()) {
        described->Id = "v4l2:" + path;
    } else {
        described->Id = (structureName.empty() ? "device" : structureName) + ":" + described->DisplayName;
    }
    return described;
}

// Runs for the life of the process. After Start, list changes and listener calls all happen on
// this thread, so listeners run one at a time and a slow one delays later changes.
void DeviceMonitor::Run() {
    for (;;) {
        MessagePtr message(gst_bus_timed_pop_filtered(
            _bus.get(), GST_CLOCK_TIME_NONE,
            static_cast<GstMessageType>(GST_MESSAGE_DEVICE_ADDED | GST_MESSAGE_DEVICE_REMOVED)));
        if (!message) {
            continue;
        }
        GstDevice* device = nullptr;
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_DEVICE_ADDED) {
            gst_message_parse_device_added(message.get(), &device);
            // The parse call hands over a reference, which this handle releases once Added has
            // returned.
            ObjectPtr<GstDevice> owned(device);
            Added(device);
        } else {
            gst_message_parse_device_removed(message.get(), &device);
            ObjectPtr<GstDevice> owned(device);
            Removed(device);
        }
    }
}

void DeviceMonitor::Added(GstDevice* device) {
    auto described = Describe(device);
    {
        std::lock_guard lock(_mutex);
        for (const auto& known : _devices) {
            if (known->Id == described->Id) {
                return;
            }
        }
        _devices.push_back(described);
    }
    // The lock is already released here, because Notify takes _mutex itself and it is not
    // recursive.
    _changed.notify_all();
    Notify(described, true);
}

void DeviceMonitor::Removed(GstDevice* device) {
    MediaDevicePtr gone;
    {
        std::lock_guard lock(_mutex);
        auto found = std::find_if(_devices.begin(), _devices.end(),
                                  [&](const MediaDevicePtr& d) { return d->Device.get() == device; });
        if (found == _devices.end()) {
            // Providers may hand out another object for the same device: match by id.
            std::string id = Describe(device)->Id;
            found = std::find_if(_devices.begin(), _devices.end(),
                                 [&](const MediaDevicePtr& d) { return d->Id == id; });
        }
        if (found == _devices.end()) {
            return;
        }
        // Keeps the listed entry alive past the erase, so listeners receive the same object they
        // were given when it was added.
        gone = *found;
        _devices.erase(found);
    }
    _changed.notify_all();
    Notify(gone, false);
}

void DeviceMonitor::Notify(const MediaDevicePtr& device, bool added) {
    std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> listeners;
    {
        std::lock_guard lock(_mutex);
        // Works on a copy because listeners may subscribe or unsubscribe during the calls. The
        // shared pointer keeps a function alive even if it removes itself while running; one added
        // meanwhile does not hear of this change.
        listeners.assign(_listeners.begin(), _listeners.end());
    }
    for (const auto& [id, listener] : listeners) {
        {
            std::lock_guard lock(_mutex);
            if (!_listeners.count(id)) {
                continue; // unsubscribed meanwhile
            }
            // Set under the same lock as the check above, so an Unsubscribe on another thread
            // either removes the listener before its call or sees the id here and waits.
            _calling = id;
        }
        try {
            (*listener)(device, added);
        } catch (...) {
            // An exception that escaped would end the thread function and so the process;
            // reporting it lets the remaining listeners run and _calling be cleared.
            foundation::ReportUnhandledError(std::current_exception());
        }
        {
            std::lock_guard lock(_mutex);
            _calling = 0;
        }
        _callDone.notify_all();
    }
}

DeviceMonitor::Subscription DeviceMonitor::Subscribe(Listener listener) {
    std::lock_guard lock(_mutex);
    uint64_t id = _nextListener++;
    _listeners[id] = std::make_shared<Listener>(std::move(listener));
    return Subscription(this, id);
}

void DeviceMonitor::Unsubscribe(uint64_t id) {
    std::unique_lock lock(_mutex);
    _listeners.erase(id);
    // On the monitor's thread, waiting would deadlock a listener that ends its own subscription,
    // since that thread clears _calling. Other threads block until the call returns, so they must
    // not hold a lock the listener needs.
    if (std::this_thread::get_id() != _thread.get_id()) {
        _callDone.wait(lock, [&] { return _calling != id; });
    }
}

std::optional<std::string> DeviceMonitor::Problem() const {
    // Needs no lock: _problem is written in Start alone, before Instance hands out the monitor.
    return _problem;
}

std::vector<MediaDevicePtr> DeviceMonitor::Devices(MediaDeviceKind kind) const {
    std::lock_guard lock(_mutex);
    std::vector<MediaDevicePtr> devices;
    for (const auto& device : _devices) {
        if (device->Kind == kind) {
            devices.push_back(device);
        }
    }
    return devices;
}

MediaDevicePtr DeviceMonitor::Find(const std::string& id) const {
    std::lock_guard lock(_mutex);
    for (const auto& device : _devices) {
        if (device->Id == id) {
            return device;
        }
    }
    return nullptr;
}

MediaDevicePtr DeviceMonitor::WaitForDevice(MediaDeviceKind kind,
                                            const std::function<bool(const MediaDevice&)>& accept,
                                            std::chrono::milliseconds limit) const {
    std::unique_lock lock(_mutex);
    MediaDevicePtr found;
    // The predicate, and so `accept`, runs with _mutex held: it must not call monitor methods that
    // lock. Inside a listener this can find just what is already listed, because the waiting
    // thread is the one that updates the list.
    _changed.wait_for(lock, limit, [&] {
        for (const auto& device : _devices) {
            if (device->Kind == kind && accept(*device)) {
                found = device;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool DeviceMonitor::WaitForRemoval(const std::string& id, std::chrono::milliseconds limit) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, limit, [&] {
        return std::none_of(_devices.begin(), _devices.end(),
                            [&](const MediaDevicePtr& d) { return d->Id == id; });
    });
}

} // namespace vek::hardware::gst
