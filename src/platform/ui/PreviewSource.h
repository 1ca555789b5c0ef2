// What a CaptureElement shows: the newest frame of a running preview and the turn to show it with.
#pragma once

#include "hardware/VideoFrame.h"

namespace vek::ui {

class IPreviewSource {
public:
    virtual ~IPreviewSource() = default;
    // The newest preview frame, or null while no preview runs. Callable from the UI thread while
    // frames arrive on another.
    virtual hardware::VideoFramePtr LatestPreviewFrame() const = 0;
    // Clockwise degrees (0, 90, 180, 270) by which the preview picture is to be shown turned.
    virtual int PreviewRotationDegrees() const = 0;
};

} // namespace vek::ui
