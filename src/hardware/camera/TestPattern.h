// The simulated camera's picture, drawn straight into I420: colour bars, a grid, an arrow that
// points to the top of the sensor, the camera's name, a marker that moves with time, cropped by
// the zoom factor and brightened while the torch is lit. Every frame size shows the same scene:
// the marker stands at the same fraction of the frame's width at the same instant, so a photo
// shows what the preview showed.
#pragma once

#include "hardware/VideoFrame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vek::hardware {

class TestPattern {
public:
    explicit TestPattern(std::string label);

    // The still picture (no moving marker) for a frame size, zoom factor and torch state. Cached:
    // the same arguments give the same frame object, so each frame only copies it.
    VideoFramePtr Still(int width, int height, float zoom, bool torch);
    // A frame of the scene at `timestampUs` on the camera's clock: the still picture with the
    // moving marker placed for that instant.
    VideoFramePtr Frame(int width, int height, float zoom, bool torch, uint64_t sequence,
                        int64_t timestampUs);

    // Where the moving marker's left edge is at an instant: its centre goes back and forth between
    // a tenth and nine tenths of the width, three seconds each way.
    static int MarkerX(int width, int height, int64_t timestampUs);

private:
    struct Base {
        std::vector<uint8_t> data; // I420 of the unzoomed picture
    };
    struct StillEntry {
        float zoom = 0;
        bool torch = false;
        VideoFramePtr frame;
    };

    const Base& BaseFor(int width, int height);
    std::shared_ptr<VideoFrame> Render(int width, int height, float zoom, bool torch);
    void DrawBase(int width, int height, std::vector<uint8_t>& data) const;

    std::string _label;
    std::mutex _mutex;
    std::map<std::pair<int, int>, Base> _bases;
    std::map<std::pair<int, int>, StillEntry> _stills;
};

} // namespace vek::hardware
