// The current view's system media controls: the sound level the system grants the application
// and its changes, raised off the UI thread.
#pragma once

#include "platform/devices/SoundLevel.h"
#include "platform/devices/SystemMediaTransportControlsPropertyChangedEventArgs.h"
#include "platform/foundation/Event.h"

#include <memory>

namespace vek::devices {

class SystemMediaTransportControls : public std::enable_shared_from_this<SystemMediaTransportControls> {
public:
    // One object per view: every call hands out the same object until the devices are reset.
    static std::shared_ptr<SystemMediaTransportControls> GetForCurrentView();

    ~SystemMediaTransportControls();
    SystemMediaTransportControls(const SystemMediaTransportControls&) = delete;
    SystemMediaTransportControls& operator=(const SystemMediaTransportControls&) = delete;

    devices::SoundLevel SoundLevel() const;

    foundation::Event<SystemMediaTransportControls*,
                      const SystemMediaTransportControlsPropertyChangedEventArgs&>
        PropertyChanged;

private:
    struct Token {};

public:
    explicit SystemMediaTransportControls(Token);

private:
    foundation::EventToken _deviceSubscription;
};

} // namespace vek::devices
