/*
 * Drives one prepared recording through its states and keeps the session, the camera, the sink and
 * the microphone in step. The sink is connected to the session between BeginRecording and
 * EndRecording; a stop cuts this link before it waits for the camera, and a finish completes the
 * sink on the executor and then gives the ticket back. The mutex guards the state alone and is
 * released before a wait begins. The coroutines hold a reference to the recording, so dropping the
 * last outside one during a wait does not destroy it.
 */
#include "platform/media/LowLagMediaRecording.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/RecordingAudio.h"
#include "platform/media/RecordingSink.h"

namespace vek::media {

using foundation::ErrorKind;
using foundation::Task;
using foundation::Throw;

LowLagMediaRecording::LowLagMediaRecording(std::shared_ptr<detail::CaptureSession> session,
                                           std::shared_ptr<IRecordingSink> sink, std::string path,
                                           uint64_t ticket, std::shared_ptr<detail::RecordingFailure> failure,
                                           std::shared_ptr<detail::RecordingAudio> audio)
    : _session(std::move(session)), _sink(std::move(sink)), _path(std::move(path)), _ticket(ticket),
      _failure(std::move(failure)), _audio(std::move(audio)) {}

// The state is read without the lock, as no other owner is left. Finish() runs on the thread that
// drops the recording, and since an exception must not leave a destructor, its failure is reported
// here unless the failure callback has done so.
LowLagMediaRecording::~LowLagMediaRecording() {
    // A recording dropped before its finish still leaves a complete file.
    _session->EndRecording(_sink);
    if (_audio) {
        _audio->Stop();
    }
    if (_state != State::Finished) {
        try {
            _sink->Finish();
        } catch (...) {
            if (!_failure || !_failure->Reported) {
                foundation::ReportUnhandledError(std::current_exception());
            }
        }
    }
    _session->ReleaseRecording(_ticket);
}

LowLagMediaRecording::State LowLagMediaRecording::CurrentState() const {
    std::lock_guard lock(_mutex);
    return _state;
}

int64_t LowLagMediaRecording::FramesWritten() const {
    return _sink->FramesWritten();
}

Task<void> LowLagMediaRecording::StartAsync() {
    auto self = weak_from_this().lock();
    {
        std::lock_guard lock(_mutex);
        if (_state != State::Prepared) {
            Throw(ErrorKind::InvalidState, _state == State::Started
                                               ? "StartAsync: the recording is already started"
                                               : "StartAsync: the recording has ended");
        }
    }
    auto camera = _session->Camera("StartAsync");
    if (_audio && !_audio->IsRunning()) {
        // A start that failed before stopped the microphone: take it again.
        auto audio = _audio;
        auto start = [audio] {
            // A microphone that fails again does not stop the start: the failure is passed on and
            // the video goes ahead.
            if (!audio->Start()) {
                audio->OnMicrophoneFailed("it did not start again");
            }
        };
        co_await foundation::RunOnExecutorAsync(std::move(start));
    }
    // Connected before the camera starts, so that the first frames find the sink in place.
    _session->BeginRecording(_sink);
    if (_audio) {
        _audio->SetPassing(true);
    }
    try {
        co_await camera->StartRecordAsync();
    } catch (...) {
        // The state is still Prepared, so after this undo StartAsync can be called again.
        _session->EndRecording(_sink);
        if (_audio) {
            _audio->Stop();
        }
        throw;
    }
    std::lock_guard lock(_mutex);
    _state = State::Started;
}

Task<void> LowLagMediaRecording::StopAsync() {
    auto self = weak_from_this().lock();
    {
        std::lock_guard lock(_mutex);
        if (_state == State::Prepared) {
            Throw(ErrorKind::InvalidState, "StopAsync: the recording has not been started");
        }
        if (_state != State::Started) {
            co_return; // already stopped or finished: nothing to do
        }
    }
    // The file ends at the moment of the request, whatever the camera then takes.
    _session->EndRecording(_sink);
    if (_audio) {
        _audio->Stop();
    }
    // Null when the session has no camera any more; the stop then completes without one.
    if (auto camera = _session->TryCamera()) {
        co_await camera->StopRecordAsync();
    }
    std::lock_guard lock(_mutex);
    // A FinishAsync that ran during the wait may have set Finished already, which must not fall
    // back to Stopped.
    if (_state == State::Started) {
        _state = State::Stopped;
    }
}

Task<void> LowLagMediaRecording::FinishAsync() {
    auto self = weak_from_this().lock();
    State state;
    {
        std::lock_guard lock(_mutex);
        state = _state;
    }
    if (state == State::Finished) {
        co_return;
    }
    if (state == State::Started) {
        co_await StopAsync();
    }
    _session->EndRecording(_sink);
    // Matters for a recording that was never started: no StopAsync ran above, and its microphone
    // has been running since the prepare.
    if (_audio) {
        _audio->Stop();
    }
    if (auto camera = _session->TryCamera()) {
        co_await camera->FinishRecordAsync();
    }
    auto sink = _sink;
    auto failure = _failure;
    auto finish = [sink, failure] {
        try {
            sink->Finish();
        } catch (...) {
            // Reported when it happened; the file keeps what was written before it.
            if (!failure || !failure->Reported) {
                throw;
            }
        }
    };
    std::exception_ptr error;
    try {
        co_await foundation::RunOnExecutorAsync(std::move(finish));
    } catch (...) {
        // Kept rather than thrown at once, so that the ticket is released first.
        error = std::current_exception();
    }
    // The writer is done either way: the capture object may prepare the next recording.
    _session->ReleaseRecording(_ticket);
    if (error) {
        std::rethrow_exception(error);
    }
    {
        std::lock_guard lock(_mutex);
        _state = State::Finished;
    }
    // With 5 frames lost and 295 written, the notice says 5 of 300.
    if (int64_t lost = sink->FramesLost(); lost > 0) {
        ReportRecordingNotice("the recording " + _path + " lost " + std::to_string(lost) + " of " +
                              std::to_string(lost + sink->FramesWritten()) +
                              " frames: the recorder fell behind the camera");
    }
}

} // namespace vek::media
