// A microphone without hardware: a steady sine tone (1 kHz at -20 dBFS by default), the same
// every run. It keeps time like the simulated cameras: in blocks emitted when the host says
// (headless runs and tests) or by a thread of its own on the steady clock from the cameras' epoch
// (the window). Tests can fail its start or fail it while it runs, and make its sample clock run
// fast or slow against the cameras' clock.
#pragma once

#include "hardware/audio/MicrophoneDevice.h"
#include "hardware/camera/SimulatedCamera.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vek::hardware {

class SimulatedMicrophone final : public MicrophoneDevice {
public:
    struct Config {
        std::string Id = "simulated-microphone";
        std::string DisplayName = "Simulated microphone";
        int Channels = 1;
        int FrequencyHz = 1000;
        double LevelDbfs = -20.0; // the sine's peak against full scale
        int BlockFrames = 480;    // 10 ms
        // How much faster (positive) or slower the sample clock runs than the cameras' clock, in
        // parts per million: a real microphone's crystal is never exactly the camera's.
        double ClockSkewPpm = 0.0;
    };

    SimulatedMicrophone();
    explicit SimulatedMicrophone(Config config);
    ~SimulatedMicrophone() override;

    const std::string& Id() const override { return _config.Id; }
    const std::string& DisplayName() const override { return _config.DisplayName; }
    int Channels() const override { return _config.Channels; }
    void Start(std::weak_ptr<MicrophoneClient> client) override;
    void Stop() override;

    // Real-time pacing counts time from `epoch` (give the cameras' epoch so that both clocks are
    // one); manual pacing counts only what EmitUntil is told.
    void SetPacing(FramePacing pacing,
                   std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now());
    // Manual pacing: delivers every block that is complete by `timeUs`, on the calling thread
    // (nothing while stopped; time still moves). Returns how many blocks were delivered.
    int EmitUntil(int64_t timeUs);

    // The sample with absolute index `index` as this microphone produces it (channel 0).
    float SampleAt(int64_t index) const;

    // --- tests ---
    // The next Start fails with this text.
    void FailNextStart(std::string reason);
    // The running microphone fails now: its client hears OnMicrophoneFailed on the calling thread
    // and no sound follows until the next Start.
    void FailNow(const std::string& reason);
    bool IsRunning() const;
    int StartCount() const;

private:
    int64_t BlockStartUs(int64_t block) const;
    int64_t NowUsLocked() const;
    std::shared_ptr<AudioBlock> MakeBlock(int64_t block) const;
    void ThreadLoop();
    void StopThread(std::unique_lock<std::mutex>& lock);

    Config _config;
    double _amplitude = 0.1;
    double _framesPerSecond = 48000.0; // the sample clock on the cameras' clock

    mutable std::mutex _mutex;
    std::weak_ptr<MicrophoneClient> _client;
    bool _running = false;
    int _starts = 0;
    std::optional<std::string> _failNextStart;
    FramePacing _pacing = FramePacing::Manual;
    std::chrono::steady_clock::time_point _epoch = std::chrono::steady_clock::now();
    int64_t _manualNowUs = 0;
    int64_t _nextBlock = 0;
    std::thread _thread;
    bool _threadStop = false;
    std::condition_variable _wake;
};

} // namespace vek::hardware
