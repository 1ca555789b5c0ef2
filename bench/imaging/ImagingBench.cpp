// Imaging costs as ratios against their natural baselines, each pair measured in the same run and
// interleaved so that disk and CPU noise hit both sides alike.
#include "BenchStatistics.h"
#include "BenchTargets.h"
#include "PosixFileStream.h"

#include "platform/foundation/Clock.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/BitmapEncoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/Thumbnailer.h"
#include "platform/storage/StorageFolder.h"
#include "platform/ui/CoreDispatcher.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

using namespace vek;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Disk timings have outliers (journal commits, other processes): their counters are medians.
class Samples {
public:
    void Add(double ms) { _values.push_back(ms); }
    double Median() const { return vek::bench::Median(_values); }

private:
    std::vector<double> _values;
};

// A 12-megapixel I420 frame with smooth shapes and sensor-like noise (about 2 MB as a JPEG at 90).
struct Frame {
    int Width, Height;
    std::vector<uint8_t> Data;
    Frame(int w, int h) : Width(w), Height(h), Data(static_cast<size_t>(w) * h * 3 / 2) {
        std::mt19937 noise(1);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Data[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
                    60 + 50 * std::sin(x / 97.0) * std::cos(y / 61.0) + 40.0 * x / w + noise() % 10);
            }
        }
        const size_t chroma = static_cast<size_t>(w / 2) * (h / 2);
        for (size_t i = 0; i < 2 * chroma; ++i) {
            const int x = static_cast<int>(i % (w / 2)), y = static_cast<int>(i / (w / 2) % (h / 2));
            Data[static_cast<size_t>(w) * h + i] = static_cast<uint8_t>(128 + 20 * std::sin((x + y) / 50.0));
        }
    }
    imaging::YuvPlanes Planes() const {
        const uint8_t* y = Data.data();
        const uint8_t* u = y + static_cast<size_t>(Width) * Height;
        return {y, u, u + static_cast<size_t>(Width / 2) * (Height / 2), Width, Height, Width, Width / 2};
    }
};

const Frame& TwelveMegapixels() {
    static const Frame frame(4000, 3000);
    return frame;
}

ui::CoreDispatcher& Dispatcher() {
    static const auto dispatcher = [] {
        auto d = std::make_shared<ui::CoreDispatcher>(std::make_shared<foundation::ManualClock>());
        d->BindToCurrentThread();
        return d;
    }();
    return *dispatcher;
}

template <class T> T Finish(foundation::Task<T>&& task) {
    foundation::Task<T> t(std::move(task));
    Dispatcher().RunUntilIdle();
    return t.Get();
}
void Finish(foundation::Task<void>&& task) {
    foundation::Task<void> t(std::move(task));
    Dispatcher().RunUntilIdle();
    t.Get();
}

std::string TempFile(const char* name) {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-imaging-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return std::filesystem::path(pattern);
    }();
    return (dir / name).string();
}

// The captured photo as the camera hands it over: a memory stream that holds the JPEG. Filling it
// is the capture's work, not the save's, so it is made before a save is timed (timing it on the
// save side only was a 2 MB copy into fresh pages that the compared write never paid).
std::shared_ptr<storage::InMemoryRandomAccessStream> Captured(const std::vector<uint8_t>& jpeg) {
    auto input = std::make_shared<storage::InMemoryRandomAccessStream>();
    input->Write(jpeg);
    input->Seek(0);
    return input;
}

// The save road of a photo: decoder over the captured stream, transcoding encoder into a file,
// the orientation tag, the flush (fsync).
void Transcode(std::shared_ptr<storage::InMemoryRandomAccessStream> input,
               std::shared_ptr<storage::IRandomAccessStream> output) {
    auto decoder = Finish(imaging::BitmapDecoder::CreateAsync(input));
    auto encoder = Finish(imaging::BitmapEncoder::CreateForTranscodingAsync(output, decoder));
    imaging::BitmapPropertySet set;
    set.Add("System.Photo.Orientation", imaging::BitmapTypedValue(foundation::PropertyValue::CreateUInt16(6),
                                                                  foundation::PropertyType::UInt16));
    Finish(encoder->BitmapProperties().SetPropertiesAsync(set));
    Finish(encoder->FlushAsync());
    output->Close();
}

void TranscodeIntoFile(std::shared_ptr<storage::InMemoryRandomAccessStream> input, const std::string& path) {
    Transcode(std::move(input), std::make_shared<vek::imaging::testing::PosixFileStream>(path));
}

void WriteWithFsync(const std::vector<uint8_t>& bytes, const std::string& path) {
    vek::imaging::testing::PosixFileStream file(path);
    file.Write(bytes);
    file.Flush();
}

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

// What a transcoder without the lossless path would do: decode every pixel and encode again.
void DecodeAndReencode(const std::vector<uint8_t>& jpeg) {
    static std::unique_ptr<void, TjDeleter> dec(tjInitDecompress()), enc(tjInitCompress());
    int w = 0, h = 0, sub = 0, cs = 0;
    tjDecompressHeader3(dec.get(), jpeg.data(), jpeg.size(), &w, &h, &sub, &cs);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    tjDecompress2(dec.get(), jpeg.data(), jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, 0);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(enc.get(), rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    benchmark::DoNotOptimize(size);
    tjFree(out);
}

// libjpeg-turbo's own 1/8-scale decode: the floor of any thumbnail that has to touch the image data.
void DecodeEighth(const std::vector<uint8_t>& jpeg) {
    static std::unique_ptr<void, TjDeleter> dec(tjInitDecompress());
    int w = 0, h = 0, sub = 0, cs = 0;
    tjDecompressHeader3(dec.get(), jpeg.data(), jpeg.size(), &w, &h, &sub, &cs);
    const tjscalingfactor eighth{1, 8};
    const int sw = TJSCALED(w, eighth), sh = TJSCALED(h, eighth);
    std::vector<uint8_t> rgb(static_cast<size_t>(sw) * sh * 3);
    tjDecompress2(dec.get(), jpeg.data(), jpeg.size(), rgb.data(), sw, 0, sh, TJPF_RGB, 0);
    benchmark::DoNotOptimize(rgb.data());
}

void BM_OrientationTranscode(benchmark::State& state) {
    const auto jpeg = imaging::EncodeCameraJpeg(TwelveMegapixels().Planes());
    const std::string path = TempFile("transcoded.jpg"), plain = TempFile("plain.jpg");
    Samples transcode, write, reencode, inMemory;
    for (auto _ : state) {
        // Alternate which side goes first: an fsync can wait for the journal commit of the other.
        const bool writeFirst = state.iterations() % 2 == 0;
        auto measureWrite = [&] {
            auto t0 = Clock::now();
            WriteWithFsync(jpeg, plain);
            write.Add(Ms(Clock::now() - t0));
        };
        if (writeFirst) {
            measureWrite();
        }
        auto captured = Captured(jpeg);
        auto t1 = Clock::now();
        TranscodeIntoFile(captured, path);
        auto t2 = Clock::now();
        if (!writeFirst) {
            measureWrite();
        }
        auto t3 = Clock::now();
        DecodeAndReencode(jpeg);
        captured = Captured(jpeg);
        auto t4 = Clock::now();
        Transcode(captured, std::make_shared<storage::InMemoryRandomAccessStream>());
        auto t5 = Clock::now();
        transcode.Add(Ms(t2 - t1));
        reencode.Add(Ms(t4 - t3));
        inMemory.Add(Ms(t5 - t4));
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["jpeg_MB"] = static_cast<double>(jpeg.size()) / 1e6;
    state.counters["transcode_ms"] = transcode.Median();
    state.counters["fsync_write_ms"] = write.Median();
    state.counters["reencode_ms"] = reencode.Median();
    state.counters["transcode_in_memory_ms"] = inMemory.Median();
    vek::bench::CheckAtMost(state, "orientation_transcode_x_of_fsync_write",
                            transcode.Median() / write.Median(), 1.5, "x");
    // Both sides without the disk, which costs them the same.
    vek::bench::CheckAtLeast(state, "orientation_transcode_times_faster_than_reencode",
                             reencode.Median() / inMemory.Median(), 20, "x");
}
BENCHMARK(BM_OrientationTranscode)->UseManualTime()->Iterations(41)->Unit(benchmark::kMillisecond);

// The same comparison on the application's own road: the storage room's file stream (a hidden
// working file, fsync, rename, fsync of the folder) on both sides.
void BM_OrientationTranscodeIntoStorageFile(benchmark::State& state) {
    const auto jpeg = imaging::EncodeCameraJpeg(TwelveMegapixels().Planes());
    auto folder = Finish(storage::StorageFolder::GetFolderFromPathAsync(
        std::filesystem::path(TempFile("x")).parent_path().string()));
    auto openNew = [&](const char* name) {
        auto file = Finish(folder->CreateFileAsync(name, storage::CreationCollisionOption::ReplaceExisting));
        return Finish(file->OpenAsync(storage::FileAccessMode::ReadWrite));
    };
    Samples transcode, write;
    for (auto _ : state) {
        auto plain = openNew("plain-storage.jpg");
        auto tagged = openNew("tagged-storage.jpg");
        // Alternate which side goes first: a flush can wait for the journal commit of the other.
        const bool writeFirst = state.iterations() % 2 == 0;
        auto measureWrite = [&] {
            auto t0 = Clock::now();
            Finish(plain->WriteAsync(jpeg));
            Finish(plain->FlushAsync());
            write.Add(Ms(Clock::now() - t0));
        };
        if (writeFirst) {
            measureWrite();
        }
        auto captured = Captured(jpeg);
        auto t1 = Clock::now();
        Transcode(captured, tagged);
        auto t2 = Clock::now();
        if (!writeFirst) {
            measureWrite();
        }
        plain->Close();
        transcode.Add(Ms(t2 - t1));
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["transcode_ms"] = transcode.Median();
    state.counters["storage_write_ms"] = write.Median();
    vek::bench::CheckAtMost(state, "orientation_transcode_into_storage_file_x_of_storage_write",
                            transcode.Median() / write.Median(), 1.5, "x");
}
BENCHMARK(BM_OrientationTranscodeIntoStorageFile)
    ->UseManualTime()
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);

void BM_Thumbnail80Of12Megapixels(benchmark::State& state) {
    const auto jpeg = imaging::EncodeJpeg(TwelveMegapixels().Planes()); // no embedded preview
    double thumb = 0, eighth = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        DecodeEighth(jpeg);
        auto t1 = Clock::now();
        auto result = imaging::MakeJpegThumbnail(jpeg, 80);
        auto t2 = Clock::now();
        if (!result) {
            state.SkipWithError("no thumbnail");
            return;
        }
        eighth += Ms(t1 - t0);
        thumb += Ms(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["thumbnail_ms"] = thumb / n;
    state.counters["tj_eighth_decode_ms"] = eighth / n;
    vek::bench::CheckAtMost(state, "thumbnail80_of_12MP_x_of_eighth_decode", thumb / eighth, 1.3, "x");
}
BENCHMARK(BM_Thumbnail80Of12Megapixels)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Thumbnail80OfCameraPhoto(benchmark::State& state) {
    const auto jpeg = imaging::EncodeCameraJpeg(TwelveMegapixels().Planes());
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto result = imaging::MakeJpegThumbnail(jpeg, 80);
        benchmark::DoNotOptimize(result);
        total += Ms(Clock::now() - t0);
    }
    vek::bench::CheckAtMost(state, "thumbnail80_of_camera_photo_ms",
                            total / static_cast<double>(state.iterations()), 2.0, "ms");
}
BENCHMARK(BM_Thumbnail80OfCameraPhoto)->Unit(benchmark::kMillisecond);

// What the embedded preview adds to a capture, at the camera's usual frame size.
void BM_CameraJpegOverBareEncode(benchmark::State& state) {
    const Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double camera = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(imaging::EncodeJpeg(frame.Planes()));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(imaging::EncodeCameraJpeg(frame.Planes()));
        auto t2 = Clock::now();
        bare += Ms(t1 - t0);
        camera += Ms(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["camera_jpeg_ms"] = camera / n;
    state.counters["bare_encode_ms"] = bare / n;
    state.counters["x_of_bare_encode"] = camera / bare;
}
BENCHMARK(BM_CameraJpegOverBareEncode)
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

VEK_BENCHMARK_MAIN();
