/*
 * Turns caps into concrete modes and back, and runs the pipeline that brings one camera's stream
 * into pooled frames. Frames travel on GStreamer's streaming thread from OnNewSample to
 * HandleSample, which checks, copies and stamps them before the Frame callback. A second thread,
 * in WatchBus, looks for errors, the end of the stream and silence. Both threads report a loss
 * through Fail, whose atomic flags let one report through and drop those made after stopping has
 * begun. Stop ends the streaming and joins the bus thread, and does nothing unless Start came
 * first.
 */
#include "hardware/gstreamer/VideoPipeline.h"

#include "hardware/gstreamer/FrameCopy.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"

#include <algorithm>

namespace vek::hardware::gst {

using foundation::ErrorKind;
using foundation::Throw;

namespace {

// Frames refused one after the other before the stream counts as broken.
constexpr int kRefusalsInARow = 10;
// How often the bus thread looks at the watchdog while no message comes.
constexpr GstClockTime kBusPoll = 50 * GST_MSECOND;

// The steady clock does not jump when the system time is changed, so differences between two
// readings stay valid for the watchdog.
int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reduces a caps field to concrete numbers. A fixed value is returned even when it differs from
// `wanted`, a range gives the one value nearest to `wanted`, and a list gives the results of its
// entries in order. With 1280 wanted, a range of 160 to 640 gives 640 and a range of 160 to 1920
// gives 1280. A missing field or another type gives an empty vector, and the caller's loops then
// make no mode.
std::vector<int> IntChoices(const GValue* value, int wanted) {
    if (!value) {
        return {};
    }
    if (G_VALUE_HOLDS_INT(value)) {
        return {g_value_get_int(value)};
    }
    if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        int low = gst_value_get_int_range_min(value);
        int high = gst_value_get_int_range_max(value);
        return {std::clamp(wanted, low, high)};
    }
    std::vector<int> values;
    if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            auto more = IntChoices(gst_value_list_get_value(value, i), wanted);
            values.insert(values.end(), more.begin(), more.end());
        }
    }
    return values;
}

// Sorts a framerate field into single rates and low/high pairs. It appends to both vectors, so the
// recursion flattens a list that mixes the two; a missing field leaves them as they were.
void RateChoices(const GValue* value, std::vector<RateChoice>& fixed,
                 std::vector<std::pair<RateChoice, RateChoice>>& ranges) {
    if (!value) {
        return;
    }
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        fixed.push_back({gst_value_get_fraction_numerator(value), gst_value_get_fraction_denominator(value)});
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        const GValue* low = gst_value_get_fraction_range_min(value);
        const GValue* high = gst_value_get_fraction_range_max(value);
        ranges.push_back(
            {{gst_value_get_fraction_numerator(low), gst_value_get_fraction_denominator(low)},
             {gst_value_get_fraction_numerator(high), gst_value_get_fraction_denominator(high)}});
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            RateChoices(gst_value_list_get_value(value, i), fixed, ranges);
        }
    }
}

std::vector<std::string> FormatChoices(const GValue* value) {
    if (!value) {
        return {};
    }
    if (G_VALUE_HOLDS_STRING(value)) {
        return {g_value_get_string(value)};
    }
    std::vector<std::string> formats;
    if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            auto more = FormatChoices(gst_value_list_get_value(value, i));
            formats.insert(formats.end(), more.begin(), more.end());
        }
    }
    return formats;
}

ElementPtr MakeElement(const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element) {
        Throw(ErrorKind::NotSupported, std::string("the GStreamer element '") + factory +
                                           "' is missing (gstreamer1.0-plugins-base/good)");
    }
    // The factory hands out a floating reference; sinking it gives the handle a reference of its
    // own.
    return ElementPtr(GST_ELEMENT(gst_object_ref_sink(element)));
}

} // namespace

std::vector<VideoMode> ModesFromCaps(const GstCaps* caps) {
    std::vector<VideoMode> modes;
    // ANY caps hold no structure to read a size from, so they give no modes, just like null.
    if (!caps || gst_caps_is_any(caps)) {
        return modes;
    }
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        GstCapsFeatures* features = gst_caps_get_features(caps, i);
        if (features && !gst_caps_features_is_any(features) &&
            !gst_caps_features_contains(features, GST_CAPS_FEATURE_MEMORY_SYSTEM_MEMORY)) {
            continue;
        }
        const GstStructure* s = gst_caps_get_structure(caps, i);
        std::string media = gst_structure_get_name(s);
        // The single empty format makes the loop below run once for media such as image/jpeg, and
        // CapsForMode then leaves the field out. Raw video replaces it with the formats offered,
        // so a raw structure without a format gives no mode.
        std::vector<std::string> formats = {""};
        if (media == "video/x-raw") {
            formats = FormatChoices(gst_structure_get_value(s, "format"));
        }
        std::vector<RateChoice> fixedRates;
        std::vector<std::pair<RateChoice, RateChoice>> rateRanges;
        RateChoices(gst_structure_get_value(s, "framerate"), fixedRates, rateRanges);
        RateChoice rate = ChooseRate(fixedRates, rateRanges);
        // Every combination becomes a mode with the structure's one chosen rate: two formats,
        // three listed widths and one height make six modes.
        for (const auto& format : formats) {
            for (int width : IntChoices(gst_structure_get_value(s, "width"), 1280)) {
                for (int height : IntChoices(gst_structure_get_value(s, "height"), 720)) {
                    modes.push_back({media, format, width, height, rate.Numerator, rate.Denominator});
                }
            }
        }
    }
    return modes;
}

CapsPtr CapsForMode(const VideoMode& mode) {
    CapsPtr caps(gst_caps_new_simple(mode.Media.c_str(), "width", G_TYPE_INT, mode.Width, "height",
                                     G_TYPE_INT, mode.Height, nullptr));
    GstStructure* s = gst_caps_get_structure(caps.get(), 0);
    if (!mode.Format.empty()) {
        gst_structure_set(s, "format", G_TYPE_STRING, mode.Format.c_str(), nullptr);
    }
    // Without a positive numerator no rate is asked for, which leaves it to negotiation.
    if (mode.RateNumerator > 0) {
        gst_structure_set(s, "framerate", GST_TYPE_FRACTION, mode.RateNumerator, mode.RateDenominator,
                          nullptr);
    }
    return caps;
}

VideoPipeline::VideoPipeline(ElementPtr source, const StreamChoice& choice, Callbacks callbacks)
    : _choice(choice), _callbacks(std::move(callbacks)) {
    _pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    // PipeWire sources stamp no buffers unless told to; the recorder needs the capture times.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source.get()), "do-timestamp")) {
        g_object_set(source.get(), "do-timestamp", TRUE, nullptr);
    }
    ElementPtr deviceFilter = MakeElement("capsfilter");
    CapsPtr deviceCaps = CapsForMode(choice.Mode);
    g_object_set(deviceFilter.get(), "caps", deviceCaps.get(), nullptr);
    // The order in the vector is the order of linking. A JPEG mode gives source, capsfilter,
    // jpegdec, videoconvert, videoscale, capsfilter and appsink; a direct YUY2 stream gives just
    // source, capsfilter and appsink.
    std::vector<ElementPtr> chain;
    chain.push_back(std::move(source));
    chain.push_back(std::move(deviceFilter));
    // YUY2 at the size handed on needs neither GStreamer's conversion nor its scaler: the frames
    // are converted here straight into pooled frames, one pass over each instead of a conversion
    // into a new buffer and a copy of that.
    _direct = choice.Mode.Media == "video/x-raw" && choice.Mode.Format == "YUY2" &&
              choice.Mode.Width == choice.OutputWidth && choice.Mode.Height == choice.OutputHeight &&
              choice.OutputWidth > 0 && choice.OutputHeight > 0 &&
              ((choice.OutputWidth | choice.OutputHeight) & 1) == 0;
    // An odd width or height leaves _direct false: 640 | 361 has its lowest bit set, so that
    // stream takes the converting branch, while 1280 | 720 does not.
    CapsPtr outputCaps;
    if (_direct) {
        // The sink then asks for the very caps of the device, so the frames reach HandleSample
        // still as YUY2.
        outputCaps.reset(gst_caps_copy(deviceCaps.get()));
    } else {
        if (choice.Mode.Media == "image/jpeg") {
            chain.push_back(MakeElement("jpegdec"));
        }
        chain.push_back(MakeElement("videoconvert"));
        // Passes frames through untouched when the size is already the one handed on.
        chain.push_back(MakeElement("videoscale"));
        ElementPtr outputFilter = MakeElement("capsfilter");
        outputCaps.reset(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                             G_TYPE_INT, choice.OutputWidth, "height", G_TYPE_INT,
                                             choice.OutputHeight, nullptr));
        g_object_set(outputFilter.get(), "caps", outputCaps.get(), nullptr);
        chain.push_back(std::move(outputFilter));
    }
    ElementPtr sink = MakeElement("appsink");
    _sink = sink.get();
    // The newest frames only: a slow consumer drops frames instead of stalling the camera.
    g_object_set(sink.get(), "caps", outputCaps.get(), "max-buffers", 2u, "drop", TRUE, "sync", FALSE,
                 "emit-signals", FALSE, nullptr);
    GstAppSinkCallbacks sinkCallbacks{};
    // The callback gets a plain pointer to this object, so streaming must have ended before the
    // object goes; the destructor sees to that by calling Stop.
    sinkCallbacks.new_sample = &VideoPipeline::OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &sinkCallbacks, this, nullptr);
    chain.push_back(std::move(sink));

    for (auto& element : chain) {
        gst_bin_add(GST_BIN(_pipeline.get()), GST_ELEMENT(gst_object_ref(element.get())));
    }
    // Elements must share a bin before they can be linked, which is why all of them are added
    // first.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (!gst_element_link(chain[i].get(), chain[i + 1].get())) {
            Throw(ErrorKind::NotSupported, "the camera's stream could not be set up (" +
                                               std::string(GST_ELEMENT_NAME(chain[i].get())) + " to " +
                                               GST_ELEMENT_NAME(chain[i + 1].get()) + ")");
        }
    }
}

VideoPipeline::~VideoPipeline() {
    Stop();
}

// The bus thread starts before the state change, so errors posted while the pipeline starts up are
// picked up at once. _started is set before it as well: Stop returns early without it and would
// leave the thread unjoined when the change fails.
void VideoPipeline::Start() {
    _startTime = std::chrono::steady_clock::now();
    _stopping = false;
    _busThread = std::thread([this] { WatchBus(); });
    _started = true;
    // Only an immediate refusal is caught here. An asynchronous change counts as started, and a
    // later error arrives on the bus.
    if (gst_element_set_state(_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Stop();
        Throw(ErrorKind::General, "the camera's stream could not be started");
    }
}

// A repeated call finds _started false and returns, so Start's failure path and the destructor can
// both use it; a concurrent call waits on the mutex until the first is done. It waits for both
// threads, and a thread cannot wait for its own end, which is why callbacks must not call it.
void VideoPipeline::Stop() {
    std::lock_guard lock(_stopMutex);
    if (!_started) {
        return;
    }
    _started = false;
    // Raised before the state change, so that the bus thread leaves its loop and errors caused by
    // the shutdown are not reported as a lost camera.
    _stopping = true;
    // Waits for the streaming thread: no frame callback runs after this.
    gst_element_set_state(_pipeline.get(), GST_STATE_NULL);
    if (_busThread.joinable()) {
        _busThread.join();
    }
}

GstFlowReturn VideoPipeline::OnNewSample(GstAppSink* sink, gpointer self) {
    SamplePtr sample(gst_app_sink_pull_sample(sink));
    // A null sample means that the stream has ended or the sink is stopping, which is no fault of
    // a frame.
    if (!sample) {
        return GST_FLOW_OK;
    }
    try {
        return static_cast<VideoPipeline*>(self)->HandleSample(sample.get());
    } catch (...) {
        // No exception may unwind through GStreamer's C code. One thrown by the copy or by the
        // Frame callback is reported here, and the stream goes on with the next frame.
        foundation::ReportUnhandledError(std::current_exception());
        return GST_FLOW_OK;
    }
}

// The checks build on each other: `info` can be read only after the first has filled it, and the
// buffer is mapped only when nothing was refused. A refused frame still returns OK, because an
// error code would end the streaming.
GstFlowReturn VideoPipeline::HandleSample(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    std::string refusal;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) {
        refusal = "a frame came without a readable format";
    } else if (GST_VIDEO_INFO_FORMAT(&info) != (_direct ? GST_VIDEO_FORMAT_YUY2 : GST_VIDEO_FORMAT_I420) ||
               GST_VIDEO_INFO_WIDTH(&info) != _choice.OutputWidth ||
               GST_VIDEO_INFO_HEIGHT(&info) != _choice.OutputHeight) {
        refusal = "a frame came at " + std::to_string(GST_VIDEO_INFO_WIDTH(&info)) + "x" +
                  std::to_string(GST_VIDEO_INFO_HEIGHT(&info)) + " instead of " +
                  std::to_string(_choice.OutputWidth) + "x" + std::to_string(_choice.OutputHeight);
    } else if (gst_buffer_get_size(buffer) < GST_VIDEO_INFO_SIZE(&info)) {
        // In the default I420 layout, 640x480 needs 640 * 480 * 3 / 2 = 460800 bytes; reading a
        // shorter buffer would run past its end.
        refusal = "a frame of " + std::to_string(gst_buffer_get_size(buffer)) +
                  " bytes came, shorter than the " + std::to_string(GST_VIDEO_INFO_SIZE(&info)) +
                  " bytes its format needs";
    }
    GstVideoFrame mapped;
    if (refusal.empty() && !gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        refusal = "a frame could not be read";
    }
    if (!refusal.empty()) {
        ++_refused;
        _lastRefusal = refusal;
        // An accepted frame sets the count back to 0, so nine bad frames, a good one and nine more
        // bad ones do not fail the stream, while ten in a row do.
        if (++_refusedInARow >= kRefusalsInARow) {
            Fail("the camera sends unusable frames (" + refusal + ")");
        }
        return GST_FLOW_OK;
    }
    std::shared_ptr<VideoFrame> frame = _pool->Take(_choice.OutputWidth, _choice.OutputHeight);
    try {
        if (_direct) {
            ConvertYuy2Into(*frame, {static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
                                     GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0)});
        } else {
            std::array<PlaneView, 3> planes;
            for (guint p = 0; p < 3; ++p) {
                planes[p] = {static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, p)),
                             GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, p)};
            }
            CopyI420Into(*frame, planes);
        }
    } catch (...) {
        // A failed copy must release the mapping before the exception goes on to OnNewSample.
        gst_video_frame_unmap(&mapped);
        throw;
    }
    gst_video_frame_unmap(&mapped);
    _refusedInARow = 0;
    // The buffer's time is in nanoseconds and is cut to whole microseconds: 33366700 becomes
    // 33366. A buffer without a valid time gets the time passed since Start instead.
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    frame->TimestampUs = GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<int64_t>(pts / GST_USECOND)
                                                      : std::chrono::duration_cast<std::chrono::microseconds>(
                                                            std::chrono::steady_clock::now() - _startTime)
                                                            .count();
    // Numbers start at 1 and count accepted frames only, so a refused or dropped frame leaves no
    // gap in them.
    frame->Sequence = ++_delivered;
    // Stamped before the callback, so the time the callback takes counts towards the watchdog's
    // limit. Refused frames do not reach this line and do not keep the stream alive.
    _lastFrameNs = SteadyNs();
    if (_callbacks.Frame) {
        _callbacks.Frame(frame);
    }
    return GST_FLOW_OK;
}

// exchange returns the earlier value, so when both threads fail together just one of them sees
// false and goes on. _stopping is tested first, so a report dropped during a stop does not set
// _failed.
void VideoPipeline::Fail(const std::string& reason) {
    if (_stopping || _failed.exchange(true)) {
        return;
    }
    if (_callbacks.Failure) {
        // On the bus thread an escaping exception would end the process, so it is caught here.
        try {
            _callbacks.Failure(reason);
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    }
}

// Without an error or end of stream the pop returns null after 50 ms, so a quiet stream has
// _stopping and the watchdog looked at about twenty times a second. The filtered pop discards
// other messages, which keeps them from piling up on the bus. The loop goes on after a failure,
// until Stop raises _stopping.
void VideoPipeline::WatchBus() {
    BusPtr bus(gst_element_get_bus(_pipeline.get()));
    while (!_stopping) {
        MessagePtr message(gst_bus_timed_pop_filtered(
            bus.get(), kBusPoll, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        // Stop may have been called during the wait, and a message that came with it no longer
        // matters.
        if (_stopping) {
            break;
        }
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            GError* raw = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message.get(), &raw, &debug);
            ErrorPtr error(raw);
            std::string details = TakeString(debug);
            std::string text = error ? error->message : "unknown error";
            // GStreamer's message is often general; the reason a stream stopped, such as
            // not-negotiated, stands in the debug text.
            if (details.find("not-negotiated") != std::string::npos) {
                Fail("the camera changed to a picture format it was not opened with (" + text + ")");
            } else {
                Fail("the camera's stream failed: " + text);
            }
        } else if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
            Fail("the camera ended its stream");
        }
        int64_t last = _lastFrameNs.load();
        // Zero means that no frame has come yet, so a camera slow to start is not counted as lost.
        // With the last frame at 5.0 s, a look at 7.0 s still passes, and the first look after
        // that reports the loss.
        if (last != 0 && SteadyNs() - last > std::chrono::nanoseconds(kFrameWatchdog).count()) {
            Fail("the camera sent no frame for " + std::to_string(kFrameWatchdog.count() / 1000) +
                 " seconds");
        }
    }
}

} // namespace vek::hardware::gst
