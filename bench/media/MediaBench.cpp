// Costs of the camera service: a photo from the shutter to a durable file against a bare
// libjpeg-turbo encode plus write and fsync of the same frame (target: at most 1.15 times), a photo
// from capture to stream against a bare JPEG encode, and the simulated camera's cost per 720p frame
// (target: at most 2 ms).
#include "BenchStatistics.h"
#include "BenchTargets.h"

#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#include "platform/foundation/Clock.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/BitmapEncoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/media/MediaCapture.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/storage/StorageFile.h"
#include "platform/storage/StorageFolder.h"
#include "platform/ui/CoreDispatcher.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

using namespace vek;

namespace {

using vek::bench::Median;

hardware::SimulatedCamera::Config RearCamera(int photoWidth = 0, int photoHeight = 0) {
    auto config = hardware::SimulatedCamera::DefaultConfig("rear");
    if (photoWidth > 0) {
        config.PhotoWidth = photoWidth;
        config.PhotoHeight = photoHeight;
    }
    return config;
}

struct Rig {
    std::shared_ptr<ui::CoreDispatcher> dispatcher =
        std::make_shared<ui::CoreDispatcher>(std::make_shared<foundation::ManualClock>());
    std::shared_ptr<hardware::SimulatedCamera> camera;
    std::shared_ptr<media::MediaCapture> capture = std::make_shared<media::MediaCapture>();

    explicit Rig(const hardware::SimulatedCamera::Config& config = RearCamera())
        : camera(std::make_shared<hardware::SimulatedCamera>(config)) {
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
    template <class T> T Finish(foundation::Task<T>&& task) {
        foundation::Task<T> t(std::move(task));
        dispatcher->RunUntilIdle();
        return t.Get();
    }
    void Finish(foundation::Task<void>&& task) {
        foundation::Task<void> t(std::move(task));
        dispatcher->RunUntilIdle();
        t.Get();
    }
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::filesystem::path ScratchFolder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-media-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return std::filesystem::path(pattern);
    }();
    return dir;
}

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The anchor: libjpeg-turbo alone encodes the frame and the file is written and made durable with
// the plainest calls there are.
void BareEncodeWriteFsync(const hardware::VideoFrame& frame, const std::string& path) {
    static std::unique_ptr<void, TjDeleter> handle(tjInitCompress());
    const unsigned char* planes[3] = {frame.Y(), frame.U(), frame.V()};
    int strides[3] = {frame.StrideY(), frame.StrideUV(), frame.StrideUV()};
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompressFromYUVPlanes(handle.get(), planes, frame.Width, strides, frame.Height, TJSAMP_420, &jpeg,
                                &size, 90, 0) != 0) {
        throw std::runtime_error("tjCompressFromYUVPlanes failed");
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && write(fd, jpeg, size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
    if (fd >= 0) {
        close(fd);
    }
    tjFree(jpeg);
    if (!ok) {
        throw std::runtime_error("cannot write " + path);
    }
}

// What the page does from the shutter on: the capture into memory, the file created under a unique
// name, the transcode with the orientation tag into it, and its flush (the file and its name on
// the disk).
// Returns the milliseconds the capture into memory took, the first part of the road.
double ShutterToDurableFile(Rig& rig, storage::StorageFolder& folder) {
    auto t0 = std::chrono::steady_clock::now();
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    rig.Finish(rig.capture->CapturePhotoToStreamAsync(media::ImageEncodingProperties::CreateJpeg(), stream));
    const double captureMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    auto file = rig.Finish(folder.CreateFileAsync("VEKPhoto_20270101120000.jpg",
                                                  storage::CreationCollisionOption::GenerateUniqueName));
    auto decoder = rig.Finish(imaging::BitmapDecoder::CreateAsync(stream));
    auto output = rig.Finish(file->OpenAsync(storage::FileAccessMode::ReadWrite));
    auto encoder = rig.Finish(imaging::BitmapEncoder::CreateForTranscodingAsync(output, decoder));
    imaging::BitmapPropertySet properties;
    properties.Add("System.Photo.Orientation",
                   imaging::BitmapTypedValue(foundation::PropertyValue::CreateUInt16(6),
                                             foundation::PropertyType::UInt16));
    rig.Finish(encoder->BitmapProperties().SetPropertiesAsync(properties));
    rig.Finish(encoder->FlushAsync());
    output->Close();
    stream->Close();
    return captureMs;
}

// The shutter-to-file road at the camera's photo size. The simulated camera draws its scene for
// every photo, a cost no real sensor puts on the CPU: it is measured on its own and taken out of
// the compared figure.
void BM_PhotoShutterToDurableFile(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Rig rig(RearCamera(width, height));
    const auto folderPath = ScratchFolder() / ("photos-" + std::to_string(width));
    std::filesystem::create_directories(folderPath);
    auto folder = rig.Finish(storage::StorageFolder::GetFolderFromPathAsync(folderPath.string()));
    auto frame = rig.PhotoFrame();
    std::vector<double> road, scene, bare, capture;
    int index = 0;
    for (auto _ : state) {
        // Alternate the order: an fsync can wait for the journal commit of the other side.
        const bool bareFirst = index % 2 == 0;
        const std::string barePath = (folderPath / ("bare-" + std::to_string(index++) + ".jpg")).string();
        auto measureBare = [&] {
            auto t0 = std::chrono::steady_clock::now();
            BareEncodeWriteFsync(*frame, barePath);
            bare.push_back(Ms(std::chrono::steady_clock::now() - t0));
        };
        if (bareFirst) {
            measureBare();
        }
        auto t0 = std::chrono::steady_clock::now();
        capture.push_back(ShutterToDurableFile(rig, *folder));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.PhotoFrame());
        auto t2 = std::chrono::steady_clock::now();
        if (!bareFirst) {
            measureBare();
        }
        road.push_back(Ms(t1 - t0));
        scene.push_back(Ms(t2 - t1));
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        // The folder stays (the storage folder holds it open); its photos go.
        for (const auto& entry : std::filesystem::directory_iterator(folderPath)) {
            std::filesystem::remove(entry.path());
        }
        state.ResumeTiming();
    }
    const double roadMs = Median(road), sceneMs = Median(scene), bareMs = Median(bare);
    state.counters["shutter_to_file_ms"] = roadMs;
    state.counters["simulated_scene_ms"] = sceneMs;
    state.counters["bare_encode_write_fsync_ms"] = bareMs;
    // Of the road: the capture into memory (camera JPEG with its embedded preview), the rest being
    // the file's creation, the orientation rewrite, the write and the two flushes (data, name).
    state.counters["of_which_capture_ms"] = Median(capture);
    const std::string size = std::to_string(width * height / 1'000'000) + "MP";
    vek::bench::CheckAtMost(state, "photo_shutter_to_file_" + size + "_x_of_bare",
                            (roadMs - sceneMs) / bareMs, 1.15, "x");
}
BENCHMARK(BM_PhotoShutterToDurableFile)
    ->ArgNames({"w", "h"})
    ->Args({2592, 1944})
    ->Args({4000, 3000})
    ->Iterations(31)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    vek::bench::CheckAtMost(state, "photo_capture_to_stream_x_of_bare_encode", capture / bare, 1.15, "x");
}
BENCHMARK(BM_PhotoCaptureToStreamVsBareEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SimulatedCamera720pFrame(benchmark::State& state) {
    auto camera = hardware::SimulatedCamera::CreateDefault("rear");
    auto caps = camera->Capabilities();
    caps.Zoom.Value = static_cast<float>(state.range(0)) / 10.0f;
    caps.Torch.Enabled = state.range(1) != 0;
    camera->SetCapabilities(caps);
    camera->RenderPreviewFrame(); // draws the still picture once
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(camera->RenderPreviewFrame());
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    vek::bench::CheckAtMost(state,
                            "simulated_camera_720p_frame_zoom" + std::to_string(state.range(0)) + "_ms",
                            total / static_cast<double>(state.iterations()), 2.0, "ms");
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

VEK_BENCHMARK_MAIN();
