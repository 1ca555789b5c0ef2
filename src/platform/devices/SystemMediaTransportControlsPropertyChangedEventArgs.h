// Which property of the system media transport controls has changed.
#pragma once

namespace vek::devices {

enum class SystemMediaTransportControlsProperty { SoundLevel = 0 };

class SystemMediaTransportControlsPropertyChangedEventArgs {
public:
    explicit SystemMediaTransportControlsPropertyChangedEventArgs(
        SystemMediaTransportControlsProperty property)
        : _property(property) {}

    SystemMediaTransportControlsProperty Property() const noexcept { return _property; }

private:
    SystemMediaTransportControlsProperty _property;
};

} // namespace vek::devices
