// One running camera stream: the device's source element, the chosen mode, a conversion to I420
// at the chosen size, and an appsink whose frames are copied out packed. A YUY2 stream (the
// common webcam format) at an even size skips GStreamer's conversion: its frames are converted
// straight into the packed frames, which saves a copy of every frame. Errors on the bus, the
// end of the stream and a stream that stops sending frames are reported once, as text.
#pragma once

#include "hardware/VideoFrame.h"
#include "hardware/gstreamer/CameraModes.h"
#include "hardware/gstreamer/FrameCopy.h"
#include "hardware/gstreamer/GstHandles.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vek::hardware::gst {

// The modes that caps offer, made concrete (ranges clamped towards 1280x720 at 30); modes in
// memory other than system memory (DMA buffers) are left out.
std::vector<VideoMode> ModesFromCaps(const GstCaps* caps);
// The caps that ask for exactly `mode`.
CapsPtr CapsForMode(const VideoMode& mode);

// How long a stream that has sent frames may go without one before it counts as lost.
constexpr std::chrono::milliseconds kFrameWatchdog{2000};

class VideoPipeline {
public:
    struct Callbacks {
        // On GStreamer's streaming thread, for every frame; must return quickly.
        std::function<void(const VideoFramePtr&)> Frame;
        // On the pipeline's own thread, at most once: the stream is lost (the text says why).
        std::function<void(const std::string&)> Failure;
    };

    // Builds the pipeline around `source` (owned from now on); throws NotSupported when an element
    // is missing.
    VideoPipeline(ElementPtr source, const StreamChoice& choice, Callbacks callbacks);
    ~VideoPipeline(); // stops
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // Sets the pipeline playing; throws General when GStreamer refuses at once.
    void Start();
    // Stops streaming (no callback runs after it returns). Not from a callback.
    void Stop();

    // Frames handed on and frames refused (wrong size or format, short buffers) so far.
    uint64_t FramesDelivered() const { return _delivered.load(); }
    uint64_t FramesRefused() const { return _refused.load(); }

private:
    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
    GstFlowReturn HandleSample(GstSample* sample);
    void WatchBus();
    void Fail(const std::string& reason);

    StreamChoice _choice;
    bool _direct = false; // YUY2 converted here, not by videoconvert
    Callbacks _callbacks;
    std::shared_ptr<FramePool> _pool = std::make_shared<FramePool>();
    ElementPtr _pipeline;
    GstElement* _sink = nullptr; // owned by the pipeline
    std::thread _busThread;
    std::atomic<bool> _stopping{false};
    std::atomic<bool> _failed{false};
    std::atomic<bool> _started{false};
    std::atomic<uint64_t> _delivered{0};
    std::atomic<uint64_t> _refused{0};
    int _refusedInARow = 0; // streaming thread only
    std::string _lastRefusal;
    std::atomic<int64_t> _lastFrameNs{0}; // steady clock, 0 before the first frame
    std::chrono::steady_clock::time_point _startTime;
    std::mutex _stopMutex;
};

} // namespace vek::hardware::gst
