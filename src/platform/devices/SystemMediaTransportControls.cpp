#include "platform/devices/SystemMediaTransportControls.h"

#include "platform/devices/DeviceBridge.h"

namespace vek::devices {

std::shared_ptr<SystemMediaTransportControls> SystemMediaTransportControls::GetForCurrentView() {
    // The devices are made first so that they outlive the view object at exit.
    detail::Devices();
    static detail::ViewSingleton<SystemMediaTransportControls> view;
    return view.Get([] {
        auto controls = std::make_shared<SystemMediaTransportControls>(Token{});
        // Raised on the audio system's own thread; the handler holds the object only while it raises.
        std::weak_ptr<SystemMediaTransportControls> weak = controls;
        controls->_deviceSubscription = detail::Devices().SoundLevelChanged.Add([weak](hardware::AudioLevel) {
            if (auto self = weak.lock()) {
                SystemMediaTransportControlsPropertyChangedEventArgs args(
                    SystemMediaTransportControlsProperty::SoundLevel);
                self->PropertyChanged.Raise(self.get(), args);
            }
        });
        return controls;
    });
}

SystemMediaTransportControls::SystemMediaTransportControls(Token) {}

SystemMediaTransportControls::~SystemMediaTransportControls() {
    detail::Devices().SoundLevelChanged.Remove(_deviceSubscription);
}

devices::SoundLevel SystemMediaTransportControls::SoundLevel() const {
    return detail::ToPlatform(detail::Devices().SoundLevel());
}

} // namespace vek::devices
