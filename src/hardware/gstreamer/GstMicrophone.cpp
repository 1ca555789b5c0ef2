#include "hardware/gstreamer/GstMicrophone.h"

#include "hardware/gstreamer/DeviceMonitor.h"
#include "hardware/gstreamer/GstHandles.h"
#include "platform/foundation/PlatformError.h"

#include <gst/app/gstappsink.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace vek::hardware::gst {

using foundation::ErrorKind;
using foundation::Throw;

namespace {

// How long a start waits for the device's first sound (a PipeWire link takes well under 0.1 s).
constexpr auto kStartLimit = std::chrono::seconds(3);

int64_t SteadyNs(std::chrono::steady_clock::time_point point) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count();
}

// A monitor of a speaker's output is listed as a source too; it is not a microphone.
bool IsMonitor(const MediaDevice& device) {
    return device.Property("device.class") == "monitor" ||
           device.Property("media.class").find("Sink") != std::string::npos;
}

MediaDevicePtr Choose(const std::string& wanted) {
    auto& monitor = DeviceMonitor::Instance();
    if (!wanted.empty()) {
        return monitor.Find(wanted);
    }
    for (const auto& device : monitor.Devices(MediaDeviceKind::Microphone)) {
        if (!IsMonitor(*device)) {
            return device;
        }
    }
    return nullptr;
}

int ChannelsOf(const MediaDevice& device) {
    CapsPtr caps = device.Caps();
    if (!caps) {
        return 1;
    }
    int most = 1;
    for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps.get(), i);
        const GValue* value = gst_structure_get_value(structure, "channels");
        if (value == nullptr) {
            continue;
        }
        if (G_VALUE_HOLDS_INT(value)) {
            most = std::max(most, g_value_get_int(value));
        } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
            most = std::max(most, gst_value_get_int_range_max(value));
        }
    }
    return most >= 2 ? 2 : 1;
}

} // namespace

struct GstMicrophone::Stream {
    MediaDevicePtr Device;
    std::atomic<int> Channels{1}; // from the device's caps

    int64_t OriginNs = 0;
    std::weak_ptr<MicrophoneClient> Client;
    ElementPtr Pipeline;
    GstElement* Sink = nullptr; // owned by the pipeline
    BusPtr Bus;
    std::thread BusThread;
    std::atomic<bool> Stopping{false};
    std::atomic<bool> Failed{false};
    DeviceMonitor::Subscription Removal;

    std::mutex Mutex;
    std::condition_variable Changed;
    bool Sounding = false; // guarded by Mutex
    std::string Problem;   // guarded by Mutex: why the start or the stream failed

    void Fail(const std::string& reason) {
        {
            std::lock_guard lock(Mutex);
            if (Problem.empty()) {
                Problem = reason;
            }
        }
        Changed.notify_all();
        if (Failed.exchange(true)) {
            return;
        }
        bool told = false;
        {
            std::lock_guard lock(Mutex);
            told = Sounding; // a start that has not seen sound reports it itself
        }
        if (told && !Stopping.load()) {
            if (auto client = Client.lock()) {
                client->OnMicrophoneFailed(reason);
            }
        }
    }

    GstFlowReturn OnSample(GstAppSink* sink) {
        SamplePtr sample(gst_app_sink_pull_sample(sink));
        if (!sample || Stopping.load() || Failed.load()) {
            return GST_FLOW_OK;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        GstMapInfo map;
        if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            return GST_FLOW_OK;
        }
        auto block = std::make_shared<AudioBlock>();
        block->Channels = Channels.load();
        block->Samples.resize(map.size / sizeof(float));
        std::memcpy(block->Samples.data(), map.data, block->Samples.size() * sizeof(float));
        gst_buffer_unmap(buffer, &map);
        block->Samples.resize(block->Frames() * static_cast<size_t>(block->Channels));

        // Capture time on the pipeline's clock (the monotonic system clock, as the steady clock):
        // the base time plus the buffer's running time; the arrival time when the buffer has none.
        int64_t nowNs = SteadyNs(std::chrono::steady_clock::now());
        int64_t durationNs = static_cast<int64_t>(block->Frames()) * 1'000'000'000 / AudioSampleRate;
        int64_t captureNs = nowNs - durationNs;
        const GstSegment* segment = gst_sample_get_segment(sample.get());
        if (GST_BUFFER_PTS_IS_VALID(buffer) && segment != nullptr) {
            guint64 running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            if (running != GST_CLOCK_TIME_NONE) {
                int64_t stamped = static_cast<int64_t>(gst_element_get_base_time(Pipeline.get()) + running);
                // Trust it only when it is plausible (a source with a clock of its own is not).
                if (std::llabs(stamped - captureNs) < 1'000'000'000) {
                    captureNs = stamped;
                }
            }
        }
        block->TimestampUs = (captureNs - OriginNs) / 1000;
        {
            std::lock_guard lock(Mutex);
            Sounding = true;
        }
        Changed.notify_all();
        if (auto client = Client.lock()) {
            client->OnAudio(block);
        }
        return GST_FLOW_OK;
    }

    void WatchBus() {
        while (!Stopping.load()) {
            MessagePtr message(
                gst_bus_timed_pop_filtered(Bus.get(), 100 * GST_MSECOND,
                                           static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
            if (!message || Stopping.load()) {
                continue;
            }
            if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
                Fail("the microphone's stream ended");
                continue;
            }
            GError* raw = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message.get(), &raw, &debug);
            ErrorPtr error(raw);
            CharPtr details(debug);
            Fail(error && error->message ? error->message : "the microphone's stream failed");
        }
    }

    void Teardown() {
        Stopping.store(true);
        Removal.Reset();
        if (Pipeline) {
            gst_element_set_state(Pipeline.get(), GST_STATE_NULL);
        }
        if (BusThread.joinable()) {
            BusThread.join();
        }
        Pipeline.reset();
    }
};

GstMicrophone::GstMicrophone(std::string deviceId, std::chrono::steady_clock::time_point origin)
    : _wantedId(std::move(deviceId)), _origin(origin) {
    if (auto device = Choose(_wantedId)) {
        _displayName = device->DisplayName;
    }
}

GstMicrophone::~GstMicrophone() {
    Stop();
}

bool GstMicrophone::SystemHasMicrophone() {
    auto& monitor = DeviceMonitor::Instance();
    return !monitor.Problem() && Choose({}) != nullptr;
}

int GstMicrophone::Channels() const {
    {
        std::lock_guard lock(_mutex);
        if (_stream) {
            return _stream->Channels.load();
        }
    }
    auto device = Choose(_wantedId);
    return device ? ChannelsOf(*device) : 1;
}

void GstMicrophone::SetOrigin(std::chrono::steady_clock::time_point origin) {
    std::lock_guard lock(_mutex);
    _origin = origin;
}

void GstMicrophone::Start(std::weak_ptr<MicrophoneClient> client) {
    std::lock_guard lock(_mutex);
    if (_stream) {
        Throw(ErrorKind::InvalidState, "the microphone is already running");
    }
    if (auto problem = DeviceMonitor::Instance().Problem()) {
        Throw(ErrorKind::General, "GStreamer is not available: " + *problem);
    }
    MediaDevicePtr device = Choose(_wantedId);
    if (!device) {
        Throw(ErrorKind::General, "no microphone found");
    }
    _id = device->Id;
    _displayName = device->DisplayName;

    auto stream = std::make_unique<Stream>();
    stream->Device = device;
    stream->Channels.store(ChannelsOf(*device));
    stream->OriginNs = SteadyNs(_origin);
    stream->Client = std::move(client);

    ElementPtr source = device->CreateElement();
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source.get()), "do-timestamp")) {
        g_object_set(source.get(), "do-timestamp", TRUE, nullptr);
    }
    stream->Pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("vek-microphone"))));
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!stream->Pipeline || !convert || !resample || !sink) {
        for (GstElement* made : {convert, resample, sink}) {
            if (made) {
                gst_object_unref(gst_object_ref_sink(made));
            }
        }
        Throw(ErrorKind::General, "the GStreamer audio elements are missing (gstreamer1.0-plugins-base)");
    }
    // Mono or stereo as the device's caps tell (a device with more channels is mixed down to two).
    CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout", G_TYPE_STRING,
                                     "interleaved", "rate", G_TYPE_INT, AudioSampleRate, "channels",
                                     G_TYPE_INT, stream->Channels.load(), nullptr));
    g_object_set(sink, "caps", caps.get(), "sync", FALSE, "max-buffers", 200, "drop", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(stream->Pipeline.get()), GST_ELEMENT(gst_object_ref(source.get())), convert,
                     resample, sink, nullptr);
    if (!gst_element_link_many(source.get(), convert, resample, sink, nullptr)) {
        Throw(ErrorKind::General,
              "the microphone \"" + device->DisplayName + "\" gives no sound we can take");
    }
    stream->Sink = sink;
    // One clock for every source: the monotonic system clock, which the steady clock also reads.
    ObjectPtr<GstClock> clock(gst_system_clock_obtain());
    gst_pipeline_use_clock(GST_PIPELINE(stream->Pipeline.get()), clock.get());

    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* appsink, gpointer data) {
        return static_cast<Stream*>(data)->OnSample(appsink);
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, stream.get(), nullptr);

    stream->Bus.reset(gst_element_get_bus(stream->Pipeline.get()));
    Stream* running = stream.get();
    stream->BusThread = std::thread([running] { running->WatchBus(); });
    std::string id = device->Id;
    stream->Removal =
        DeviceMonitor::Instance().Subscribe([running, id](const MediaDevicePtr& gone, bool added) {
            if (!added && gone && gone->Id == id) {
                running->Fail("the microphone was removed");
            }
        });
    if (DeviceMonitor::Instance().Find(id) == nullptr) {
        stream->Fail("the microphone was removed");
    }

    if (gst_element_set_state(stream->Pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stream->Fail("the microphone \"" + device->DisplayName + "\" cannot be opened");
    }
    std::string problem;
    {
        std::unique_lock wait(stream->Mutex);
        bool started = stream->Changed.wait_for(wait, kStartLimit,
                                                [&] { return stream->Sounding || !stream->Problem.empty(); });
        if (!stream->Problem.empty()) {
            problem = stream->Problem;
        } else if (!started) {
            problem = "the microphone \"" + device->DisplayName + "\" gave no sound";
        }
    }
    if (!problem.empty()) {
        stream->Teardown();
        Throw(ErrorKind::General, problem);
    }
    _stream = std::move(stream);
}

void GstMicrophone::Stop() {
    std::unique_ptr<Stream> stream;
    {
        std::lock_guard lock(_mutex);
        stream = std::move(_stream);
    }
    if (stream) {
        stream->Teardown();
    }
}

} // namespace vek::hardware::gst
