// A private PipeWire session for tests and benchmarks: a session bus, pipewire and wireplumber in a
// runtime folder of their own (nothing of the user's session is touched or seen), virtual camera
// nodes published by the tests' own provider (vek-test-camera) and microphone nodes published from
// GStreamer test sources. Every process it starts is stopped by its process id when its handle goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek::testsupport {

// A process started by the session; stopped (SIGTERM, then SIGKILL) and reaped when destroyed.
class ChildProcess {
public:
    // `input` and `output`: pipe ends to the child's standard input and from its standard output
    // (-1: none; then standard output goes to the log with standard error).
    ChildProcess(int pid, std::filesystem::path log, int input = -1, int output = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return _pid; }
    // True while the process has not ended.
    bool Running();
    // Sends `signal` and reaps the process (a killed provider: the way a camera is unplugged).
    void Kill(int signal);
    // What the process wrote to standard error (and standard output when not piped) so far.
    std::string Log() const;

    // With piped standard input: writes `text` to it; CloseInput ends it.
    void Write(const std::string& text);
    void CloseInput();
    // With piped standard output: reads until the output read so far holds `count` occurrences of
    // `marker`, or the output ends, or `limit` passes. Returns everything read so far.
    std::string ReadUntil(const std::string& marker, int count, std::chrono::milliseconds limit);
    // Waits at most `limit` until the process has logged `text`; false when it did not (or ended).
    bool WaitForLog(const std::string& text, std::chrono::milliseconds limit);
    // Waits at most `limit` for the process to end by itself: its exit status, or -1 (then it is
    // still running) or 128 + signal when a signal ended it.
    int Wait(std::chrono::milliseconds limit);

private:
    int _pid = -1;
    bool _reaped = false;
    int _status = -1;
    std::filesystem::path _log;
    int _input = -1;
    int _output = -1;
    std::string _read;
};

// How a client program of the session is started (see PipeWireSession::StartClient).
struct ClientOptions {
    std::vector<std::pair<std::string, std::string>> Environment; // set on top of the session's
    bool PipeInput = false;
    bool PipeOutput = false;
};

// How a virtual camera node streams. The defaults are the common webcam mode.
struct CameraNode {
    std::string Name = "VEK test camera";
    std::string Format = "YUY2"; // or I420
    int Width = 1280;            // the size the node offers
    int Height = 720;
    int FramesPerSecond = 30;
    std::string Pattern = "smpte"; // colour bars in the top two thirds, or "red"
    std::string Location;          // api.libcamera.location (front, back), or none
    // The size of the pictures written into the buffers when it is not the offered one (0: the
    // offered size): a node whose buffers are not what its format says.
    int PictureWidth = 0;
    int PictureHeight = 0;
    // After this many frames (0: never) the node offers ChangeWidth x ChangeHeight instead.
    int ChangeAfterFrames = 0;
    int ChangeWidth = 0;
    int ChangeHeight = 0;
};

class PipeWireSession {
public:
    // Starts the session; Problem() says why when it could not (then nothing is left running).
    PipeWireSession();
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // Why the session could not start (a missing program, a service that did not come up).
    const std::optional<std::string>& Problem() const { return _problem; }
    const std::filesystem::path& RuntimeDir() const { return _runtime; }

    // The variables a client of this session needs.
    std::vector<std::pair<std::string, std::string>> Environment() const;
    // "env A=... B=... " to put before a shell command.
    std::string EnvPrefix() const;
    // Sets the variables in this process, for a GStreamer client running in it. Call before
    // anything in the process opens GStreamer's device monitor.
    void ExportToThisProcess() const;

    // Publishes a camera node from the tests' own provider and returns once PipeWire lists it; null
    // with the reason in `problem` when it does not come up. A device monitor may see the node a
    // moment after this returns. Killing the process is unplugging the camera.
    std::unique_ptr<ChildProcess> PublishCamera(const CameraNode& node, std::string* problem = nullptr);
    // Publishes a microphone node from audiotestsrc (a sine tone).
    std::unique_ptr<ChildProcess> PublishMicrophone(const std::string& name, std::string* problem = nullptr);
    // The object.serial of the node whose description is `name`, or empty.
    std::string NodeSerial(const std::string& name) const;
    // Starts any gst-launch-1.0 pipeline (its words as gst-launch takes them), at once.
    std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& gstLaunchWords);

    // Starts a program as a client of the session (its variables set, plus `options.Environment`).
    std::unique_ptr<ChildProcess> StartClient(const std::vector<std::string>& arguments,
                                              const ClientOptions& options);

    // Waits at most `limit` until a pipeline that Launch started plays. A consumer linked to a node
    // before its provider plays gets no frame ever.
    static bool WaitUntilPlaying(ChildProcess& node, std::chrono::milliseconds limit);

    // Waits at most `limit` until PipeWire lists a node whose description is `name`.
    bool WaitForNode(const std::string& name, std::chrono::milliseconds limit) const;

private:
    std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& arguments, const std::string& logName,
                                        const ClientOptions& options = {});
    bool WaitUntil(const std::vector<std::string>& probe, const std::string& expected,
                   std::chrono::milliseconds limit) const;
    void StopAll();

    std::optional<std::string> _problem;
    std::filesystem::path _root;    // private home and logs
    std::filesystem::path _runtime; // XDG_RUNTIME_DIR (short: sockets live here)
    std::unique_ptr<ChildProcess> _dbus;
    std::unique_ptr<ChildProcess> _pipewire;
    std::unique_ptr<ChildProcess> _wireplumber;
    int _spawned = 0;
};

} // namespace vek::testsupport
