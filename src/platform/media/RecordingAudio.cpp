#include "platform/media/RecordingAudio.h"

#include "hardware/audio/MicrophoneRegistry.h"
#include "platform/media/RecordingSink.h"

#include <exception>
#include <utility>

namespace vek::media::detail {

RecordingAudio::RecordingAudio(std::shared_ptr<hardware::MicrophoneDevice> microphone)
    : _microphone(std::move(microphone)) {}

RecordingAudio::~RecordingAudio() {
    Stop();
}

bool RecordingAudio::Start() {
    {
        std::lock_guard lock(_mutex);
        if (_running) {
            return true;
        }
        _failed = false;
    }
    try {
        _microphone->Start(weak_from_this());
    } catch (const std::exception& error) {
        ReportRecordingNotice("recording without sound: the microphone \"" + _microphone->DisplayName() +
                              "\" did not start (" + error.what() + ")");
        return false;
    }
    // Running even when it failed at once (then the failure has been told): Stop lets it go.
    std::lock_guard lock(_mutex);
    _running = true;
    return true;
}

void RecordingAudio::Attach(std::shared_ptr<IRecordingSink> sink) {
    std::lock_guard lock(_mutex);
    _sink = std::move(sink);
}

void RecordingAudio::SetPassing(bool passing) {
    _passing.store(passing);
}

bool RecordingAudio::IsRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

void RecordingAudio::Stop() {
    _passing.store(false);
    bool running = false;
    {
        std::lock_guard lock(_mutex);
        running = std::exchange(_running, false);
    }
    if (running) {
        _microphone->Stop();
    }
}

void RecordingAudio::OnAudio(const hardware::AudioBlockPtr& block) {
    if (!_passing.load()) {
        return;
    }
    std::shared_ptr<IRecordingSink> sink;
    {
        std::lock_guard lock(_mutex);
        sink = _sink;
    }
    if (sink) {
        sink->PushAudio(block);
    }
}

void RecordingAudio::OnMicrophoneFailed(const std::string& reason) {
    std::shared_ptr<IRecordingSink> sink;
    {
        std::lock_guard lock(_mutex);
        if (_failed) {
            return;
        }
        _failed = true;
        _running = false;
        sink = _sink;
    }
    _passing.store(false);
    ReportRecordingNotice("the microphone \"" + _microphone->DisplayName() +
                          "\" failed; the video goes on without sound (" + reason + ")");
    if (sink) {
        sink->EndAudio();
    }
}

std::shared_ptr<RecordingAudio> StartRecordingAudio() {
    auto& registry = hardware::MicrophoneRegistry::Instance();
    auto microphone = registry.Microphone();
    if (!microphone) {
        std::string reason = registry.ReasonWhenNone();
        if (!reason.empty()) {
            ReportRecordingNotice("recording without sound: " + reason);
        }
        return nullptr;
    }
    auto audio = std::make_shared<RecordingAudio>(std::move(microphone));
    if (!audio->Start()) {
        return nullptr;
    }
    return audio;
}

} // namespace vek::media::detail
