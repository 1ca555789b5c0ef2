/*
 * Computes a sine tone in fixed blocks and hands each to a client held weakly, once the block's
 * end has passed on the clock in use. Start picks the first block; after that either EmitUntil on
 * the caller's thread or ThreadLoop on its own thread advances _nextBlock. One mutex guards the
 * changing state and is released around client callbacks, so a client may call back into the
 * microphone.
 */
#include "hardware/audio/SimulatedMicrophone.h"

#include "platform/foundation/PlatformError.h"

#include <cmath>
#include <numbers>

namespace vek::hardware {

using foundation::ErrorKind;
using foundation::Throw;

SimulatedMicrophone::SimulatedMicrophone() : SimulatedMicrophone(Config{}) {}

SimulatedMicrophone::SimulatedMicrophone(Config config) : _config(std::move(config)) {
    if (_config.Channels != 1 && _config.Channels != 2) {
        Throw(ErrorKind::InvalidArgument, "a microphone has one or two channels");
    }
    // The tone must stay below half the sample rate (24000 Hz), above which samples could not
    // represent it.
    if (_config.BlockFrames < 1 || _config.FrequencyHz < 1 || _config.FrequencyHz >= AudioSampleRate / 2) {
        Throw(ErrorKind::InvalidArgument, "unsupported simulated microphone settings");
    }
    // Decibels to a linear peak: -20 dBFS gives 10^(-20/20) = 0.1.
    _amplitude = std::pow(10.0, _config.LevelDbfs / 20.0);
    // A skew of +100 ppm gives 48004.8 frames per second, so blocks start slightly earlier on the
    // cameras' clock.
    _framesPerSecond = AudioSampleRate * (1.0 + _config.ClockSkewPpm / 1e6);
}

SimulatedMicrophone::~SimulatedMicrophone() {
    std::unique_lock lock(_mutex);
    StopThread(lock);
}

float SimulatedMicrophone::SampleAt(int64_t index) const {
    // The phase from integers, so that sample n is the same however long the run has been.
    int64_t turn = (static_cast<int64_t>(_config.FrequencyHz) * index) % AudioSampleRate;
    return static_cast<float>(_amplitude *
                              std::sin(2.0 * std::numbers::pi * static_cast<double>(turn) / AudioSampleRate));
}

int64_t SimulatedMicrophone::BlockStartUs(int64_t block) const {
    // Worked out from the block number rather than summed up, so rounding never builds up: block 3
    // of 480 frames without skew starts at 30000 us.
    return std::llround(static_cast<double>(block) * _config.BlockFrames * 1e6 / _framesPerSecond);
}

int64_t SimulatedMicrophone::NowUsLocked() const {
    if (_pacing == FramePacing::Manual) {
        return _manualNowUs;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _epoch)
        .count();
}

std::shared_ptr<AudioBlock> SimulatedMicrophone::MakeBlock(int64_t block) const {
    auto audio = std::make_shared<AudioBlock>();
    audio->Channels = _config.Channels;
    audio->TimestampUs = BlockStartUs(block);
    audio->Samples.resize(static_cast<size_t>(_config.BlockFrames) * _config.Channels);
    int64_t first = block * _config.BlockFrames;
    for (int frame = 0; frame < _config.BlockFrames; ++frame) {
        float value = SampleAt(first + frame);
        for (int channel = 0; channel < _config.Channels; ++channel) {
            audio->Samples[static_cast<size_t>(frame) * _config.Channels + channel] = value;
        }
    }
    return audio;
}

void SimulatedMicrophone::Start(std::weak_ptr<MicrophoneClient> client) {
    std::unique_lock lock(_mutex);
    ++_starts;
    // An injected failure is used up by this one attempt, which still counts in _starts, and
    // leaves the running state untouched.
    if (_failNextStart) {
        std::string reason = std::move(*_failNextStart);
        _failNextStart.reset();
        Throw(ErrorKind::General, reason);
    }
    if (_running) {
        Throw(ErrorKind::InvalidState, "the microphone is already running");
    }
    _client = std::move(client);
    _running = true;
    // The first block is the first one that begins at or after now.
    int64_t now = NowUsLocked();
    // The division only estimates the block; the two loops below correct its rounding. At 25000 us
    // with 10 ms blocks the estimate is 2 (start 20000), and the second loop moves on to 3 (start
    // 30000).
    _nextBlock =
        static_cast<int64_t>(static_cast<double>(now) / 1e6 * _framesPerSecond / _config.BlockFrames);
    while (_nextBlock > 0 && BlockStartUs(_nextBlock - 1) >= now) {
        --_nextBlock;
    }
    while (BlockStartUs(_nextBlock) < now) {
        ++_nextBlock;
    }
    if (_pacing == FramePacing::RealTime) {
        _threadStop = false;
        _thread = std::thread([this] { ThreadLoop(); });
    }
}

void SimulatedMicrophone::Stop() {
    std::unique_lock lock(_mutex);
    _running = false;
    _client.reset();
    StopThread(lock);
}

// Called with the lock held and returns with it held, but releases it in between: ThreadLoop needs
// the mutex to see the stop flag and end, so joining under the lock would deadlock.
void SimulatedMicrophone::StopThread(std::unique_lock<std::mutex>& lock) {
    if (!_thread.joinable()) {
        return;
    }
    _threadStop = true;
    _wake.notify_all();
    // Moved out while still locked, so a second caller finds nothing to join.
    std::thread thread = std::move(_thread);
    lock.unlock();
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach(); // stopped from one of its own callbacks: it ends by itself
    } else {
        thread.join();
    }
    lock.lock();
}

void SimulatedMicrophone::SetPacing(FramePacing pacing, std::chrono::steady_clock::time_point epoch) {
    std::unique_lock lock(_mutex);
    StopThread(lock);
    _pacing = pacing;
    _epoch = epoch;
    if (_running && _pacing == FramePacing::RealTime) {
        _threadStop = false;
        _thread = std::thread([this] { ThreadLoop(); });
    }
}

int SimulatedMicrophone::EmitUntil(int64_t timeUs) {
    int delivered = 0;
    for (;;) {
        std::shared_ptr<MicrophoneClient> client;
        int64_t block = 0;
        {
            std::lock_guard lock(_mutex);
            if (_pacing != FramePacing::Manual) {
                Throw(ErrorKind::InvalidState, "EmitUntil needs manual pacing");
            }
            _manualNowUs = std::max(_manualNowUs, timeUs);
            // A block goes out once the next one's start is reached: with 10 ms blocks, 25000 us
            // delivers blocks 0 and 1 and leaves block 2, which ends at 30000. The running state
            // is read anew each round because a callback may stop the microphone.
            if (!_running || BlockStartUs(_nextBlock + 1) > timeUs) {
                break;
            }
            block = _nextBlock++;
            // The block number is spent even if the client is gone, so sound keeps its place in
            // time.
            client = _client.lock();
        }
        if (client) {
            client->OnAudio(MakeBlock(block));
            ++delivered;
        }
    }
    return delivered;
}

void SimulatedMicrophone::ThreadLoop() {
    std::unique_lock lock(_mutex);
    while (!_threadStop) {
        // A block is complete when its last sample has been "heard".
        auto due = _epoch + std::chrono::microseconds(BlockStartUs(_nextBlock + 1));
        // The wait releases the mutex; it returns true only for a stop, false when the block is
        // due.
        if (_wake.wait_until(lock, due, [this] { return _threadStop; })) {
            break;
        }
        int64_t block = _nextBlock++;
        auto client = _client.lock();
        lock.unlock();
        if (client) {
            client->OnAudio(MakeBlock(block));
        }
        lock.lock();
    }
}

void SimulatedMicrophone::FailNextStart(std::string reason) {
    std::lock_guard lock(_mutex);
    _failNextStart = std::move(reason);
}

void SimulatedMicrophone::FailNow(const std::string& reason) {
    std::shared_ptr<MicrophoneClient> client;
    {
        std::unique_lock lock(_mutex);
        if (!_running) {
            return;
        }
        _running = false;
        client = _client.lock();
        _client.reset();
        // The thread is stopped before the client hears of the failure, so no sound from it
        // follows the failure call.
        StopThread(lock);
    }
    if (client) {
        client->OnMicrophoneFailed(reason);
    }
}

bool SimulatedMicrophone::IsRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

int SimulatedMicrophone::StartCount() const {
    std::lock_guard lock(_mutex);
    return _starts;
}

} // namespace vek::hardware
