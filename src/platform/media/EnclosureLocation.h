// Where a device is built into the enclosure (absent for an external device).
#pragma once

#include "platform/media/Panel.h"

namespace vek::media {

class EnclosureLocation {
public:
    explicit EnclosureLocation(media::Panel panel) : _panel(panel) {}
    media::Panel Panel() const { return _panel; }

private:
    media::Panel _panel;
};

} // namespace vek::media
