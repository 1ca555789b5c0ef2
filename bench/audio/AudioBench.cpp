// The sound path's cost: the simulated microphone's blocks through the recorder's AAC track into
// a fragmented MP4, in CPU time against the ffmpeg command line encoding the very same samples
// with the same encoder, rate and fragmenting (target: at most 1.1 times its CPU time).
#include "BenchProcess.h"
#include "hardware/audio/SimulatedMicrophone.h"
#include "platform/media/codec/AacTrack.h"
#include "platform/media/codec/Mp4Recorder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using vek::hardware::AudioBlock;
using vek::hardware::AudioBlockPtr;
using vek::hardware::AudioSampleRate;

constexpr int Seconds = 60;
constexpr double Target = 1.1;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The folder goes with the object that names it. (A cleanup registered with atexit while this
// static is being made would run after its destructor and read a freed path.)
struct Scratch {
    std::filesystem::path Path;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

const std::filesystem::path& ScratchFolder() {
    static const Scratch scratch = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vek-bench-audio-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return Scratch{std::filesystem::path(buffer.data())};
    }();
    return scratch.Path;
}

// A minute of the simulated microphone, and the same samples raw for the command line.
struct Sound {
    std::vector<AudioBlockPtr> Blocks;
    std::string RawPath;
};

struct Listener final : vek::hardware::MicrophoneClient {
    std::vector<AudioBlockPtr>* blocks;
    void OnAudio(const AudioBlockPtr& block) override { blocks->push_back(block); }
    void OnMicrophoneFailed(const std::string&) override {}
};

const Sound& SoundFor(int channels) {
    static std::map<int, Sound> cache;
    auto found = cache.find(channels);
    if (found != cache.end()) {
        return found->second;
    }
    Sound sound;
    vek::hardware::SimulatedMicrophone::Config config;
    config.Channels = channels;
    vek::hardware::SimulatedMicrophone microphone(config);
    auto listener = std::make_shared<Listener>();
    listener->blocks = &sound.Blocks;
    microphone.Start(listener);
    microphone.EmitUntil(static_cast<int64_t>(Seconds) * 1'000'000);
    microphone.Stop();
    sound.RawPath = (ScratchFolder() / ("tone-" + std::to_string(channels) + ".f32")).string();
    std::ofstream raw(sound.RawPath, std::ios::binary | std::ios::trunc);
    for (const auto& block : sound.Blocks) {
        raw.write(reinterpret_cast<const char*>(block->Samples.data()),
                  static_cast<std::streamsize>(block->Samples.size() * sizeof(float)));
    }
    return cache.emplace(channels, std::move(sound)).first->second;
}

double FfmpegCpuSeconds(const Sound& sound, int channels) {
    std::string output = (ScratchFolder() / "cli.mp4").string();
    std::vector<std::string> arguments = {"ffmpeg",
                                          "-nostdin",
                                          "-v",
                                          "error",
                                          "-f",
                                          "f32le",
                                          "-ar",
                                          std::to_string(AudioSampleRate),
                                          "-ac",
                                          std::to_string(channels),
                                          "-i",
                                          sound.RawPath,
                                          "-c:a",
                                          "aac",
                                          "-b:a",
                                          std::to_string(vek::media::AacTrack::BitRate),
                                          "-movflags",
                                          "frag_every_frame+empty_moov+default_base_moof",
                                          "-flush_packets",
                                          "1",
                                          "-f",
                                          "mp4",
                                          "-y",
                                          output};
    rusage usage{};
    if (!vek::bench::RunProgram(std::move(arguments), {}, &usage)) {
        return -1;
    }
    auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Two tiny frames give the sound its start and end; their cost is nothing beside a minute of AAC.
vek::hardware::VideoFramePtr Frame(int64_t timestampUs) {
    auto frame = vek::hardware::VideoFrame::Allocate(16, 16);
    frame->TimestampUs = timestampUs;
    return frame;
}

void BM_SoundPath(benchmark::State& state) {
    int channels = static_cast<int>(state.range(0));
    const Sound& sound = SoundFor(channels);
    std::string path = (ScratchFolder() / "recording.mp4").string();
    double ours = 0;
    double cli = 0;
    for (auto _ : state) {
        // The recorder makes its file itself and never records over one that holds something.
        std::filesystem::remove(path);
        double start = ProcessCpuSeconds();
        vek::media::Mp4RecorderSettings settings{path, 16, 16, 30, 360};
        settings.AudioChannels = channels;
        auto recorder = vek::media::Mp4Recorder::Open(settings);
        recorder->PushFrame(Frame(0));
        for (size_t i = 0; i < sound.Blocks.size(); ++i) {
            recorder->PushAudio(sound.Blocks[i]);
            // Never so far ahead that the queue would drop sound; the wait sleeps (no CPU time).
            while (i > 500 &&
                   recorder->AudioPacketsWritten() * 1024 + 100 * 480 < static_cast<int64_t>(i) * 480) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        recorder->PushFrame(Frame(static_cast<int64_t>(Seconds) * 1'000'000 - 33'333));
        recorder->Finish();
        ours += ProcessCpuSeconds() - start;

        state.PauseTiming();
        double command = FfmpegCpuSeconds(sound, channels);
        if (command < 0) {
            state.SkipWithError("the ffmpeg command line failed");
            return;
        }
        cli += command;
        state.ResumeTiming();
    }
    double iterations = static_cast<double>(state.iterations());
    double ratio = ours / cli;
    state.counters["cpu_ms_per_second"] = ours * 1000 / (iterations * Seconds);
    state.counters["ffmpeg_cpu_ms_per_second"] = cli * 1000 / (iterations * Seconds);
    state.counters["cpu_vs_ffmpeg"] = ratio;
    std::printf("sound path, %s: %.3f x the CPU time of ffmpeg -c:a aac (target <= %.1f): %s\n",
                channels == 1 ? "mono" : "stereo", ratio, Target, ratio <= Target ? "PASS" : "FAIL");
}

BENCHMARK(BM_SoundPath)->Arg(1)->Arg(2)->ArgName("channels")->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
