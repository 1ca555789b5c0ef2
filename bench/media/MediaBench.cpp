// Costs of the camera service: a photo from capture to stream against a bare JPEG encode of the
// same frame (target: at most 1.15 times), and the simulated camera's cost per 720p frame
// (target: at most 2 ms).
#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#include "platform/foundation/Clock.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/media/MediaCapture.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/ui/CoreDispatcher.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace vek;

namespace {

struct Rig {
    std::shared_ptr<ui::CoreDispatcher> dispatcher =
        std::make_shared<ui::CoreDispatcher>(std::make_shared<foundation::ManualClock>());
    std::shared_ptr<hardware::SimulatedCamera> camera = hardware::SimulatedCamera::CreateDefault("rear");
    std::shared_ptr<media::MediaCapture> capture = std::make_shared<media::MediaCapture>();

    Rig() {
        dispatcher->BindToCurrentThread();
        hardware::CameraRegistry::Instance().SetCameras({camera});
        auto settings = std::make_shared<media::MediaCaptureInitializationSettings>();
        settings->VideoDeviceId("rear");
        auto init = capture->InitializeAsync(settings);
        dispatcher->RunUntilIdle();
        init.Get();
    }
    ~Rig() {
        capture->Close();
        hardware::CameraRegistry::Instance().Reset();
        foundation::Scheduler::SetCurrent(nullptr);
    }
    size_t TakePhoto() {
        auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
        auto photo = capture->CapturePhotoToStreamAsync(media::ImageEncodingProperties::CreateJpeg(), stream);
        dispatcher->RunUntilIdle();
        photo.Get();
        return stream->Size();
    }
    hardware::VideoFramePtr PhotoFrame() {
        auto frame = camera->CapturePhotoAsync();
        return frame.Get();
    }
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Both measured in the same run, alternating, so the ratio is not skewed by machine load.
void BM_PhotoCaptureToStreamVsBareEncode(benchmark::State& state) {
    Rig rig;
    auto frame = rig.PhotoFrame();
    imaging::YuvPlanes planes{frame->Y(),    frame->U(),       frame->V(),       frame->Width,
                              frame->Height, frame->StrideY(), frame->StrideUV()};
    rig.TakePhoto(); // warm the camera's still picture
    double capture = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.TakePhoto());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(imaging::EncodeJpeg(planes, 90));
        auto t2 = std::chrono::steady_clock::now();
        capture += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["capture_ms"] = capture / n * 1000;
    state.counters["bare_encode_ms"] = bare / n * 1000;
    state.counters["ratio"] = capture / bare;
}
BENCHMARK(BM_PhotoCaptureToStreamVsBareEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SimulatedCamera720pFrame(benchmark::State& state) {
    auto camera = hardware::SimulatedCamera::CreateDefault("rear");
    auto caps = camera->Capabilities();
    caps.Zoom.Value = static_cast<float>(state.range(0)) / 10.0f;
    caps.Torch.Enabled = state.range(1) != 0;
    camera->SetCapabilities(caps);
    camera->RenderPreviewFrame(); // draws the still picture once
    for (auto _ : state) {
        benchmark::DoNotOptimize(camera->RenderPreviewFrame());
    }
}
BENCHMARK(BM_SimulatedCamera720pFrame)
    ->ArgNames({"zoom_x10", "torch"})
    ->Args({10, 0})
    ->Args({25, 1})
    ->Unit(benchmark::kMicrosecond);

// The first frame after a zoom change redraws the still picture.
void BM_SimulatedCamera720pFrameAfterZoomChange(benchmark::State& state) {
    auto camera = hardware::SimulatedCamera::CreateDefault("rear");
    auto client = std::weak_ptr<hardware::CameraClient>();
    auto open = camera->OpenAsync(client);
    open.Get();
    float zoom = 1.0f;
    for (auto _ : state) {
        zoom = zoom >= 3.9f ? 1.0f : zoom + 0.1f;
        camera->ConfigureZoom(zoom, 1);
        benchmark::DoNotOptimize(camera->RenderPreviewFrame());
    }
}
BENCHMARK(BM_SimulatedCamera720pFrameAfterZoomChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
