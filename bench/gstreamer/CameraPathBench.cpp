// The real camera path's cost per frame against a bare `pipewiresrc ! videoconvert ! appsink`
// pipeline on the same PipeWire node in the same run (target: at most 1.1 times), and the time from
// the preview start to the first frame (target: at most 250 ms; 43 to 88 ms were measured for a
// bare consumer). Both consumers run in this process, one after the other, on a private session;
// the cost is this process's CPU time (user and system) per frame delivered.
#include "BenchStatistics.h"
#include "hardware/gstreamer/DeviceMonitor.h"
#include "hardware/gstreamer/GstCamera.h"
#include "support/PipeWireSession.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace vek;
using namespace std::chrono_literals;

namespace {

using vek::bench::Median;

constexpr auto kWindow = 4s; // how long each consumer is measured
constexpr int kRounds = 5;   // rounds of both consumers, in turns
constexpr int kBringUps = 5; // preview starts timed
constexpr double kCostTarget = 1.1;
constexpr double kFirstFrameTargetMs = 250;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Counts the frames a camera hands on, as the capture service keeps the newest.
class CountingClient final : public hardware::CameraClient {
public:
    void OnPreviewFrame(const hardware::VideoFramePtr& frame) override {
        std::lock_guard lock(_mutex);
        _latest = frame;
        ++Frames;
        _came.notify_all();
    }
    void OnRecordFrame(const hardware::VideoFramePtr&) override {}
    void OnFailed(uint32_t, const std::string& message) override {
        std::fprintf(stderr, "failed: %s\n", message.c_str());
    }
    void OnRecordLimitationExceeded() override {}
    std::atomic<uint64_t> Frames{0};

private:
    std::mutex _mutex;
    std::condition_variable _came;
    hardware::VideoFramePtr _latest;
};

struct Measure {
    double CpuPerFrameMs = 0;
    uint64_t Frames = 0;
};

Measure MeasureOurs(const hardware::gst::MediaDevicePtr& device) {
    auto camera =
        std::make_shared<hardware::gst::GstCamera>(hardware::gst::SourceFromDevice(device), nullptr);
    auto client = std::make_shared<CountingClient>();
    auto open = camera->OpenAsync(client);
    open.Get();
    auto start = camera->StartPreviewAsync();
    start.Get();
    std::this_thread::sleep_for(500ms); // past the start
    uint64_t frames0 = client->Frames;
    double cpu0 = CpuSeconds();
    std::this_thread::sleep_for(kWindow);
    double cpu = CpuSeconds() - cpu0;
    uint64_t frames = client->Frames - frames0;
    camera->Close();
    return {frames ? cpu * 1000 / frames : 0, frames};
}

// The anchor: the bare pipeline, pulling each sample and reading its planes once mapped.
Measure MeasureBare(const std::string& serial, double* firstFrameMs = nullptr) {
    std::string description = "pipewiresrc target-object=" + serial +
                              " do-timestamp=true ! video/x-raw,format=YUY2,width=1280,height=720,"
                              "framerate=30/1 ! videoconvert ! video/x-raw,format=I420 ! appsink name=sink "
                              "max-buffers=2 drop=true sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "bare pipeline: %s\n", error ? error->message : "?");
        return {};
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    std::atomic<uint64_t> frames{0};
    std::atomic<bool> stop{false};
    auto begin = std::chrono::steady_clock::now();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::atomic<double> first{-1};
    std::thread puller([&] {
        while (!stop) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 100 * GST_MSECOND);
            if (!sample) {
                continue;
            }
            if (first < 0) {
                first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                            .count();
            }
            GstMapInfo map;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
            ++frames;
        }
    });
    Measure result;
    if (firstFrameMs) {
        while (first < 0 && std::chrono::steady_clock::now() - begin < 3s) {
            std::this_thread::sleep_for(1ms);
        }
        *firstFrameMs = first;
    } else {
        std::this_thread::sleep_for(500ms);
        uint64_t frames0 = frames;
        double cpu0 = CpuSeconds();
        std::this_thread::sleep_for(kWindow);
        double cpu = CpuSeconds() - cpu0;
        result.Frames = frames - frames0;
        result.CpuPerFrameMs = result.Frames ? cpu * 1000 / result.Frames : 0;
    }
    stop = true;
    puller.join();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return result;
}

double FirstFrameOurs(const hardware::gst::MediaDevicePtr& device) {
    auto camera =
        std::make_shared<hardware::gst::GstCamera>(hardware::gst::SourceFromDevice(device), nullptr);
    auto client = std::make_shared<CountingClient>();
    auto open = camera->OpenAsync(client);
    open.Get();
    auto begin = std::chrono::steady_clock::now();
    auto start = camera->StartPreviewAsync(); // returns once the first frame has come
    start.Get();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    camera->Close();
    return ms;
}

} // namespace

int main() {
    testsupport::PipeWireSession session;
    if (session.Problem()) {
        std::printf("SKIP bench_gstreamer: no private PipeWire session: %s\n", session.Problem()->c_str());
        return 0;
    }
    session.ExportToThisProcess();
    testsupport::CameraNode node;
    node.Name = "Bench camera";
    std::string problem;
    auto provider = session.PublishCamera(node, &problem);
    if (!provider) {
        std::printf("SKIP bench_gstreamer: %s\n", problem.c_str());
        return 0;
    }
    auto device = hardware::gst::DeviceMonitor::Instance().WaitForDevice(
        hardware::gst::MediaDeviceKind::Camera, [](const auto& d) { return d.DisplayName == "Bench camera"; },
        10s);
    if (!device) {
        std::printf("FAIL bench_gstreamer: the device monitor did not list the node\n");
        return 1;
    }
    std::string serial = device->Property("object.serial");

    // Each round measures both consumers, the first of them in turns, and gives one ratio: the
    // machine's drift between rounds (other work, clock speed) touches both sides of a ratio.
    std::vector<double> ours, bare, ratios;
    for (int round = 0; round < kRounds; ++round) {
        Measure b;
        Measure o;
        if (round % 2 == 0) {
            b = MeasureBare(serial);
            o = MeasureOurs(device);
        } else {
            o = MeasureOurs(device);
            b = MeasureBare(serial);
        }
        std::printf("round %d: bare %.3f ms/frame (%llu frames), camera path %.3f ms/frame (%llu frames)\n",
                    round, b.CpuPerFrameMs, static_cast<unsigned long long>(b.Frames), o.CpuPerFrameMs,
                    static_cast<unsigned long long>(o.Frames));
        bare.push_back(b.CpuPerFrameMs);
        ours.push_back(o.CpuPerFrameMs);
        ratios.push_back(o.CpuPerFrameMs / std::max(1e-9, b.CpuPerFrameMs));
    }
    std::vector<double> firstOurs, firstBare;
    for (int i = 0; i < kBringUps; ++i) {
        firstOurs.push_back(FirstFrameOurs(device));
        double ms = -1;
        MeasureBare(serial, &ms);
        firstBare.push_back(ms);
    }
    double ratio = Median(ratios);
    double first = Median(firstOurs);
    std::printf("cost per frame: camera path %.3f ms, bare pipeline %.3f ms (medians of %d rounds); "
                "median of the rounds' ratios %.3f\n",
                Median(ours), Median(bare), kRounds, ratio);
    std::printf("first frame after bring-up: camera path %.1f ms, bare pipeline %.1f ms (medians of %d)\n",
                first, Median(firstBare), kBringUps);
    bool costPass = ratio <= kCostTarget;
    bool firstPass = first <= kFirstFrameTargetMs;
    std::printf("TARGET camera_path_cost_ratio: %.3f <= %.3f %s\n", ratio, kCostTarget,
                costPass ? "PASS" : "FAIL");
    std::printf("TARGET camera_first_frame: %.1f <= %.1f ms %s\n", first, kFirstFrameTargetMs,
                firstPass ? "PASS" : "FAIL");
    return costPass && firstPass ? 0 : 1;
}
