// The microphone of one recording: started when the recording is prepared, its sound passed to
// the recording's sink from the start to the stop, stopped with the recording. A microphone that
// cannot start or fails later costs the recording its sound, never its picture: the user is told
// why in one line. Internal to the media room.
#pragma once

#include "hardware/audio/MicrophoneDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace vek::media {

class IRecordingSink;

namespace detail {

class RecordingAudio final : public hardware::MicrophoneClient,
                             public std::enable_shared_from_this<RecordingAudio> {
public:
    explicit RecordingAudio(std::shared_ptr<hardware::MicrophoneDevice> microphone);
    ~RecordingAudio() override;

    // Starts the microphone (blocking; run on the executor). False, with the notice given, when it
    // cannot start.
    bool Start();
    // The sink that receives the sound once passing is on.
    void Attach(std::shared_ptr<IRecordingSink> sink);
    // Sound goes to the sink while on.
    void SetPassing(bool passing);
    bool IsRunning() const;
    int Channels() const { return _microphone->Channels(); }
    // Stops the microphone and the passing of sound. Idempotent.
    void Stop();

    // hardware::MicrophoneClient
    void OnAudio(const hardware::AudioBlockPtr& block) override;
    void OnMicrophoneFailed(const std::string& reason) override;

private:
    std::shared_ptr<hardware::MicrophoneDevice> _microphone;
    mutable std::mutex _mutex;
    std::shared_ptr<IRecordingSink> _sink;
    bool _running = false;
    bool _failed = false;
    std::atomic<bool> _passing{false};
};

// The microphone a new recording uses, started, or null (after telling why there is none).
std::shared_ptr<RecordingAudio> StartRecordingAudio();

} // namespace detail
} // namespace vek::media
