// What a CaptureElement shows: the newest frame of a running preview and the turn to show it with.
#pragma once

#include "hardware/VideoFrame.h"

#include <functional>

namespace vek::ui {

class IPreviewSource {
public:
    virtual ~IPreviewSource() = default;
    // The newest preview frame, or null while no preview runs. Callable from the UI thread while
    // frames arrive on another.
    virtual hardware::VideoFramePtr LatestPreviewFrame() const = 0;
    // Clockwise degrees (0, 90, 180, 270) by which the preview picture is to be shown turned.
    virtual int PreviewRotationDegrees() const = 0;
    // Calls `arrived` on the thread that delivers the frames whenever a new one becomes the newest,
    // so that whoever shows the preview draws it when it comes instead of polling for it; null
    // stops the calls. Returns false for a source that cannot tell (it is then polled).
    virtual bool SetPreviewFrameArrived(std::function<void()> arrived) {
        (void)arrived;
        return false;
    }
};

} // namespace vek::ui
