// A private PipeWire session for tests and benchmarks: a session bus, pipewire and wireplumber in a
// runtime folder of their own (nothing of the user's session is touched or seen), and virtual
// camera and microphone nodes published from GStreamer test sources. Every process it starts is
// stopped by its process id when its handle goes.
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
    ChildProcess(int pid, std::filesystem::path log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return _pid; }
    // True while the process has not ended.
    bool Running();
    // Sends `signal` and reaps the process (a killed provider: the way a camera is unplugged).
    void Kill(int signal);
    // What the process wrote to standard output and error so far.
    std::string Log() const;

private:
    int _pid = -1;
    bool _reaped = false;
    std::filesystem::path _log;
};

// How a virtual camera node streams. The defaults are the common webcam mode.
struct CameraNode {
    std::string Name = "VEK test camera";
    std::string Format = "YUY2";
    int Width = 1280;
    int Height = 720;
    int FramesPerSecond = 30;
    std::string Pattern = "smpte"; // videotestsrc pattern
    std::string Location;          // api.libcamera.location (front, back), or none
    // gst-launch words of elements put between the source caps and the sink ("!" between them).
    std::vector<std::string> Extra;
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

    // Publishes a camera node; null (with the reason in `problem`) when gst-launch-1.0 could not
    // start. The node is listed once WaitForNode sees it.
    std::unique_ptr<ChildProcess> PublishCamera(const CameraNode& node, std::string* problem = nullptr);
    // Publishes a microphone node from audiotestsrc (a sine tone).
    std::unique_ptr<ChildProcess> PublishMicrophone(const std::string& name, std::string* problem = nullptr);
    // Publishes any gst-launch-1.0 pipeline (its words as gst-launch takes them).
    std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& gstLaunchWords);

    // Waits at most `limit` until PipeWire lists a node whose description is `name`.
    bool WaitForNode(const std::string& name, std::chrono::milliseconds limit) const;

private:
    std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& arguments,
                                        const std::string& logName);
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
