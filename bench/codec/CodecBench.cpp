// Recording cost: the MP4 recorder at 720p and 1080p, 30 fps, as a multiple of real time, in cores
// used, and in CPU time against an anchor that owes nothing to our settings: ffmpeg's libx264 at
// preset veryfast, tune zerolatency, one thread and the same keyframe interval, counting the CPU of
// its encode calls alone (ffmpeg's -benchmark_all), not its start or the reading of the frames.
#include "BenchProcess.h"
#include "BenchTargets.h"

#include "platform/media/codec/Mp4Recorder.h"
#include "platform/media/codec/X264Settings.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using vek::hardware::VideoFrame;
using vek::hardware::VideoFramePtr;
using vek::media::Mp4Recorder;

constexpr int Fps = 30;
constexpr int FrameCount = 120; // four seconds of video

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Camera-like frames: a moving gradient, a moving bright square and a little sensor noise.
std::vector<VideoFramePtr> MakeFrames(int width, int height) {
    std::vector<VideoFramePtr> frames;
    uint32_t seed = 12345;
    for (int index = 0; index < FrameCount; ++index) {
        auto frame = VideoFrame::Allocate(width, height);
        uint8_t* y = frame->Y();
        int squareX = (index * 12) % (width - width / 6);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                seed = seed * 1664525u + 1013904223u;
                int value = ((column + index * 3) / 4 + row / 3) % 200 + 20 + static_cast<int>(seed >> 29);
                if (column >= squareX && column < squareX + width / 6 && row >= height / 3 &&
                    row < height / 2) {
                    value = 230 + static_cast<int>(seed >> 30);
                }
                y[static_cast<size_t>(row) * width + column] = static_cast<uint8_t>(value);
            }
        }
        for (int row = 0; row < height / 2; ++row) {
            for (int column = 0; column < width / 2; ++column) {
                size_t at = static_cast<size_t>(row) * (width / 2) + column;
                frame->U()[at] = static_cast<uint8_t>(110 + (column + index) % 40);
                frame->V()[at] = static_cast<uint8_t>(140 - (row + index) % 40);
            }
        }
        frame->TimestampUs = static_cast<int64_t>(index) * 1000000 / Fps;
        frame->Sequence = static_cast<uint64_t>(index);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// A folder for the raw frames and the outputs, removed at exit.
class Scratch {
public:
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vek-bench-codec-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        _path = buffer.data();
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

const std::filesystem::path& ScratchFolder() {
    static const Scratch scratch;
    return scratch.Path();
}

struct Footage {
    std::vector<VideoFramePtr> Frames;
    std::string RawPath; // the same frames, raw I420, for the command line
};

const Footage& FootageFor(int width, int height) {
    static std::map<std::pair<int, int>, Footage> cache;
    auto found = cache.find({width, height});
    if (found != cache.end()) {
        return found->second;
    }
    Footage footage;
    footage.Frames = MakeFrames(width, height);
    footage.RawPath =
        (ScratchFolder() / (std::to_string(width) + "x" + std::to_string(height) + ".yuv")).string();
    std::ofstream raw(footage.RawPath, std::ios::binary | std::ios::trunc);
    for (const VideoFramePtr& frame : footage.Frames) {
        raw.write(reinterpret_cast<const char*>(frame->Data.data()),
                  static_cast<std::streamsize>(frame->Data.size()));
    }
    return cache.emplace(std::pair{width, height}, std::move(footage)).first->second;
}

// CPU seconds (user + system) that ffmpeg's encode calls took (the sum of its -benchmark_all
// "encode_video" lines, in microseconds); negative when ffmpeg is missing or fails.
double FfmpegEncodeCpuSeconds(const Footage& footage, int width, int height) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string output = (ScratchFolder() / ("anchor-" + size + ".mp4")).string();
    std::string log = (ScratchFolder() / ("anchor-" + size + ".log")).string();
    std::vector<std::string> arguments = {"ffmpeg",     "-nostdin",
                                          "-nostats",   "-benchmark_all",
                                          "-f",         "rawvideo",
                                          "-pix_fmt",   "yuv420p",
                                          "-s",         size,
                                          "-framerate", std::to_string(Fps),
                                          "-i",         footage.RawPath,
                                          "-c:v",       "libx264",
                                          "-preset",    "veryfast",
                                          "-tune",      "zerolatency",
                                          "-g",         std::to_string(Fps),
                                          "-threads",   "1",
                                          "-f",         "mp4",
                                          "-y",         output};
    if (!vek::bench::RunProgram(std::move(arguments), log)) {
        return -1;
    }
    std::ifstream in(log);
    std::string line;
    double micros = 0;
    int lines = 0;
    while (std::getline(in, line)) {
        // "bench: U user S sys R real encode_video 0.0", possibly after a progress line.
        auto at = line.find("bench:");
        if (at == std::string::npos || line.find("encode_video") == std::string::npos) {
            continue;
        }
        long long user = 0, sys = 0, real = 0;
        if (std::sscanf(line.c_str() + at, "bench: %lld user %lld sys %lld real", &user, &sys, &real) == 3) {
            micros += static_cast<double>(user + sys);
            ++lines;
        }
    }
    return lines > 0 ? micros * 1e-6 : -1;
}

void BM_Record(benchmark::State& state) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    const Footage& footage = FootageFor(width, height);
    std::string path = (ScratchFolder() / "recording.mp4").string();
    double wallTotal = 0;
    double cpuTotal = 0;
    double cliTotal = 0;
    int64_t dropped = 0;
    for (auto _ : state) {
        // The recorder makes its file itself and never records over one that holds something.
        std::filesystem::remove(path);
        double wallStart = WallSeconds();
        double cpuStart = ProcessCpuSeconds();
        auto recorder = Mp4Recorder::Open({path, width, height, Fps, 90});
        for (int index = 0; index < FrameCount; ++index) {
            recorder->PushFrame(footage.Frames[static_cast<size_t>(index)]);
            // As fast as the encoder goes, but never so far ahead that the queue drops frames;
            // the wait sleeps, so it costs no CPU time.
            while (index + 1 - recorder->FramesWritten() > 8) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        recorder->Finish();
        double wall = WallSeconds() - wallStart;
        double cpu = ProcessCpuSeconds() - cpuStart;
        dropped += recorder->FramesDropped();
        state.SetIterationTime(wall);
        wallTotal += wall;
        cpuTotal += cpu;

        state.PauseTiming();
        double cli = FfmpegEncodeCpuSeconds(footage, width, height);
        if (cli < 0) {
            state.SkipWithError("the ffmpeg command line failed");
            return;
        }
        cliTotal += cli;
        state.ResumeTiming();
    }
    double iterations = static_cast<double>(state.iterations());
    double videoSeconds = static_cast<double>(FrameCount) / Fps;
    state.counters["realtime_x"] = videoSeconds * iterations / wallTotal;
    state.counters["cores"] = cpuTotal / wallTotal;
    state.counters["cpu_ms_per_frame"] = cpuTotal * 1000 / (iterations * FrameCount);
    state.counters["anchor_encode_cpu_ms_per_frame"] = cliTotal * 1000 / (iterations * FrameCount);
    state.counters["cpu_vs_anchor"] = cpuTotal / cliTotal;
    state.counters["dropped"] = static_cast<double>(dropped);
    state.SetLabel(std::string("ours: ") + vek::media::x264::Preset(width, height) + ", " +
                   std::to_string(vek::media::x264::Threads(width, height)) +
                   " thread(s); anchor: veryfast, 1 thread");
    // Recording must keep up with the camera.
    vek::bench::CheckAtLeast(state, "record_" + std::to_string(height) + "p_realtime_x",
                             videoSeconds * iterations / wallTotal, 1.0, "x");
}

BENCHMARK(BM_Record)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->ArgNames({"w", "h"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

VEK_BENCHMARK_MAIN();
