// The simulated camera's picture, drawn straight into I420: colour bars, a grid, an arrow that
// points to the top of the sensor, the camera's name, a marker that moves from frame to frame,
// cropped by the zoom factor and brightened while the torch is lit.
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
    // the same arguments give the same frame object, so a photo costs no drawing.
    VideoFramePtr Still(int width, int height, float zoom, bool torch);
    // A preview frame: the still picture with the moving marker placed for `sequence`.
    VideoFramePtr Frame(int width, int height, float zoom, bool torch, uint64_t sequence,
                        int64_t timestampUs);

    // Where the moving marker's left edge is for a frame (tests check that it moves).
    static int MarkerX(int width, int height, uint64_t sequence);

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
