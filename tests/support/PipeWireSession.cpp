/*
 * Brings up a private D-Bus, PipeWire and WirePlumber under a temporary folder and runs test
 * clients, cameras and microphones against them. Spawn starts each long-lived process and returns
 * a ChildProcess that owns its pid and pipe ends, so dropping that object ends the process. The
 * constructor starts the services in order, waits with a probe for each before going on, and
 * records the first failure in _problem. Environment supplies the variables that point a process
 * at this session. The publishing methods return a process only after its node shows up in
 * PipeWire's listing.
 */
#include "support/PipeWireSession.h"

#include "support/ProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration to the program. Spawn copies the inherited variables from here.
extern char** environ;

namespace vek::testsupport {

namespace {

using namespace std::chrono_literals;

// How long a service may take to come up before the session gives up on it.
constexpr auto kServiceLimit = 10s;
// How often readiness is looked at while waiting for a service.
constexpr auto kPollPeriod = 20ms;

// The program's full path on PATH, or empty.
std::string FindProgram(const std::string& program) {
    // A name with a slash is taken as a path and not looked up on PATH.
    if (program.find('/') != std::string::npos) {
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    }
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return folder + "/" + program;
        }
    }
    return {};
}

// Keeps the end of a log, where the reason for a failure usually stands: 1000 bytes become "..."
// and the last 600.
std::string Tail(const std::string& text, size_t most = 600) {
    return text.size() <= most ? text : "..." + text.substr(text.size() - most);
}

// GStreamer's plugin registry as this user's processes share it.
std::string SharedRegistry() {
    // A registry the user has already set wins, the versioned name first. The fallback carries the
    // user id, so two users do not meet on one file they cannot both write.
    if (const char* set = std::getenv("GST_REGISTRY_1_0")) {
        return set;
    }
    if (const char* set = std::getenv("GST_REGISTRY")) {
        return set;
    }
    return "/tmp/vek-gst-registry-" + std::to_string(getuid()) + ".bin";
}

} // namespace

// --- ChildProcess ---

ChildProcess::ChildProcess(int pid, std::filesystem::path log, int input, int output)
    : _pid(pid), _log(std::move(log)), _input(input), _output(output) {}

// The pipes close first, so a child that reads to the end of its input can finish by itself and
// one blocked on a full output pipe is released. SIGTERM then leaves it up to 3 seconds to end
// before SIGKILL.
ChildProcess::~ChildProcess() {
    CloseInput();
    if (_output >= 0) {
        close(_output);
        _output = -1;
    }
    // Once a child is reaped the system may give its pid to another process, so it must not be
    // signalled any more.
    if (_reaped || _pid <= 0) {
        return;
    }
    ::kill(_pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Running()) {
            return;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    Kill(SIGKILL);
}

// More than a query: when the child has ended, this reaps it and fixes _status. Every later call
// answers from _reaped without touching the pid.
bool ChildProcess::Running() {
    if (_reaped) {
        return false;
    }
    int status = 0;
    pid_t done = waitpid(_pid, &status, WNOHANG);
    // ECHILD means the child's status was already collected elsewhere; the exit code is then
    // unknown and stored as -1.
    if (done == _pid || (done < 0 && errno == ECHILD)) {
        _reaped = true;
        // Uses the shell's convention: exit code 3 stays 3, while death by SIGKILL (9) becomes
        // 137.
        _status = done != _pid ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Writes until the whole text is in the pipe, and blocks while the pipe is full. It gives up
// without a word when the input is closed or the child has gone, so a caller learns of that only
// from Running or Wait. SIGPIPE is set to ignored once, for the whole process.
void ChildProcess::Write(const std::string& text) {
    // A child that ended makes the write fail instead of killing the test with SIGPIPE.
    static const bool ignoreBrokenPipes = (signal(SIGPIPE, SIG_IGN), true);
    (void)ignoreBrokenPipes;
    size_t done = 0;
    while (_input >= 0 && done < text.size()) {
        ssize_t n = ::write(_input, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
}

// The child sees the end of its input. The -1 makes a second call, such as the destructor's, do
// nothing instead of closing a descriptor number that may be in use again.
void ChildProcess::CloseInput() {
    if (_input >= 0) {
        close(_input);
        _input = -1;
    }
}

// Returns everything read since the child started, not just the new part, and `count` is counted
// over all of it. After one marker has been seen, waiting for the next therefore needs a count of
// 2. When time runs out or the output ends, the text so far is returned, so the caller must check
// that the marker is there.
std::string ChildProcess::ReadUntil(const std::string& marker, int count, std::chrono::milliseconds limit) {
    auto occurrences = [&] {
        int found = 0;
        // The search resumes one character further on, so overlapping matches count: "aa" is found
        // twice in "aaa".
        for (size_t at = _read.find(marker); at != std::string::npos; at = _read.find(marker, at + 1)) {
            ++found;
        }
        return found;
    };
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (_output >= 0 && occurrences() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        // read alone would block past the limit; poll bounds the wait by the time left.
        pollfd waiting{_output, POLLIN, 0};
        int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char chunk[4096];
        ssize_t n = ::read(_output, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 means that no process holds the pipe's write end any more. With _output at
        // -1, later calls return at once with what was collected.
        if (n <= 0) {
            close(_output);
            _output = -1;
            break;
        }
        _read.append(chunk, static_cast<size_t>(n));
    }
    return _read;
}

bool ChildProcess::WaitForLog(const std::string& text, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (Log().find(text) == std::string::npos) {
        // The log is read once more before giving up, because the child may have written the text
        // between the last look and its end.
        if (!Running() || std::chrono::steady_clock::now() >= deadline) {
            return Log().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

// Returns the exit status, or -1 when the limit passes. The child is left running in that case,
// and Wait can be called again.
int ChildProcess::Wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        // Drain the output so that a child writing a lot does not block on a full pipe.
        if (_output >= 0) {
            // Text output holds no NUL byte, so this marker is not found and ReadUntil reads for a
            // whole poll period. What it reads stays in _read for later calls.
            ReadUntil(std::string(1, '\0'), 1, kPollPeriod);
        } else {
            std::this_thread::sleep_for(kPollPeriod);
        }
    }
    return _status;
}

// Blocks until the child is gone, with no time limit, so the signal must be one that ends it. The
// destructor calls it with SIGKILL, which cannot be ignored.
void ChildProcess::Kill(int signal) {
    if (_reaped) {
        return;
    }
    ::kill(_pid, signal);
    int status = 0;
    // An interrupted wait is repeated; otherwise the child would be marked as reaped with no
    // status taken.
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _reaped = true;
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the file afresh on each call, since the child keeps adding to it. A log that does not
// exist yet gives an empty string.
std::string ChildProcess::Log() const {
    std::ifstream in(_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- PipeWireSession ---

PipeWireSession::PipeWireSession() {
    // Checked before anything is created: with a tool missing, _root stays empty and the
    // destructor has no folder to remove.
    for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pw-cli", "gst-launch-1.0"}) {
        if (FindProgram(program).empty()) {
            _problem = std::string(program) + " is not installed (scripts/install-deps.sh installs it)";
            return;
        }
    }
    // Socket paths must stay under 108 bytes: a short folder under /tmp.
    std::string pattern = "/tmp/vek-pw-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data())) {
        _problem = std::string("cannot make a private runtime folder: ") + std::strerror(errno);
        return;
    }
    _root = pattern;
    _runtime = _root / "run";
    std::filesystem::create_directories(_runtime);
    // A runtime folder has to be open to its owner alone, whereas create_directories leaves the
    // mode to the umask.
    std::filesystem::permissions(_runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    std::filesystem::create_directories(_root / "config/wireplumber/main.lua.d");
    std::filesystem::create_directories(_root / "state");
    std::filesystem::create_directories(_root / "logs");
    // The private session shows only the nodes a test publishes: no sound cards, no V4L2 or
    // libcamera devices of the machine. The file sorts before 90-enable-all.lua, which reads it.
    std::ofstream(_root / "config/wireplumber/main.lua.d/80-private-session.lua")
        << "alsa_monitor.enabled = false\n"
           "v4l2_monitor.enabled = false\n"
           "libcamera_monitor.enabled = false\n";

    // --nofork keeps the daemon in the process that was spawned, so the pid held here is the one
    // to stop and wait for.
    _dbus = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--address=unix:path=" + (_runtime / "bus").string()},
                  "dbus");
    // The socket file shows that the bus listens. The shell expands the variable from the
    // environment WaitUntil passes, not from this process's own.
    if (!WaitUntil({"sh", "-c", "test -S \"$XDG_RUNTIME_DIR/bus\" && echo ready"}, "ready", kServiceLimit)) {
        _problem = "the session bus did not start: " + Tail(_dbus->Log());
        StopAll();
        return;
    }
    _pipewire = Spawn({"pipewire"}, "pipewire");
    // Object 0 is PipeWire's core, so an answer about it proves that the server takes clients,
    // which a running process alone would not.
    if (!WaitUntil({"pw-cli", "info", "0"}, "id: 0", kServiceLimit)) {
        _problem = "pipewire did not start: " + Tail(_pipewire->Log());
        StopAll();
        return;
    }
    _wireplumber = Spawn({"wireplumber"}, "wireplumber");
    // The "default" metadata object comes from the session manager, so seeing it means WirePlumber
    // has connected and set itself up, not just started.
    if (!WaitUntil({"pw-cli", "ls", "Metadata"}, "metadata.name = \"default\"", kServiceLimit)) {
        _problem = "wireplumber did not start: " + Tail(_wireplumber->Log());
        StopAll();
        return;
    }
}

// The processes go before the folder, since their sockets and logs lie in it. The error_code
// overload is used because nothing may be thrown out of a destructor.
PipeWireSession::~PipeWireSession() {
    StopAll();
    if (!_root.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
}

void PipeWireSession::StopAll() {
    // The session manager first, the bus last: each goes while what it serves is still there.
    _wireplumber.reset();
    _pipewire.reset();
    _dbus.reset();
}

// The one source of the session's variables: Spawn, the probes, EnvPrefix and ExportToThisProcess
// all read it, so an entry added here reaches each of them. HOME is not included; Spawn sets it
// for its children.
std::vector<std::pair<std::string, std::string>> PipeWireSession::Environment() const {
    return {{"XDG_RUNTIME_DIR", _runtime.string()},
            {"PIPEWIRE_RUNTIME_DIR", _runtime.string()},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (_runtime / "bus").string()},
            {"XDG_CONFIG_HOME", (_root / "config").string()},
            {"XDG_STATE_HOME", (_root / "state").string()},
            // No sound server of the user's is reached through PulseAudio either.
            {"PULSE_SERVER", "unix:" + (_runtime / "no-pulse").string()},
            // One plugin registry for every session: a private home would make each GStreamer
            // process of a new session scan every plugin again, seconds on a busy machine.
            {"GST_REGISTRY_1_0", SharedRegistry()}};
}

// Made to stand before a shell command, hence the trailing space. Values go between single quotes
// unescaped, so none may contain a single quote itself.
std::string PipeWireSession::EnvPrefix() const {
    std::string prefix = "env";
    for (const auto& [name, value] : Environment()) {
        prefix += " " + name + "='" + value + "'";
    }
    return prefix + " ";
}

// Replaces existing values, and they stay set after the session is gone. Call it before starting
// threads that read the environment, because setenv must not run alongside getenv.
void PipeWireSession::ExportToThisProcess() const {
    for (const auto& [name, value] : Environment()) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

std::unique_ptr<ChildProcess> PipeWireSession::StartClient(const std::vector<std::string>& arguments,
                                                           const ClientOptions& options) {
    return Spawn(arguments, "client", options);
}

// Returns null when the program is not found or a pipe or the fork fails. A failed exec shows only
// later, as exit status 127.
std::unique_ptr<ChildProcess> PipeWireSession::Spawn(const std::vector<std::string>& arguments,
                                                     const std::string& logName,
                                                     const ClientOptions& options) {
    // The number runs across all log names: a client started right after "node-5.log" was made
    // gets "client-6.log", so no process overwrites another's log.
    std::filesystem::path log = _root / "logs" / (logName + "-" + std::to_string(++_spawned) + ".log");
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> environment;
    auto overrides = Environment();
    overrides.emplace_back("HOME", _root.string());
    // The caller's variables win over the session's, HOME included. The old entry is erased first,
    // so each session key stays in the list once.
    for (const auto& [key, value] : options.Environment) {
        auto same = [&](const auto& entry) { return entry.first == key; };
        overrides.erase(std::remove_if(overrides.begin(), overrides.end(), same), overrides.end());
        overrides.emplace_back(key, value);
    }
    // Inherited variables pass through unless overridden: PATH is kept, while the user's own
    // XDG_RUNTIME_DIR is dropped. Leaving both values in would let the program find the inherited
    // one first.
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [key, value] : overrides) {
            replaced = replaced || key == name;
        }
        if (!replaced) {
            environment.push_back(text);
        }
    }
    for (const auto& [key, value] : overrides) {
        environment.push_back(key + "=" + value);
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // These pointers lead into `environment`, so nothing may be added to it from here on.
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string logPath = log.string();
    // Resolved here because execve does not search PATH. The PATH used is this process's, even
    // when the options set another for the child.
    std::string program = FindProgram(arguments.at(0));
    if (program.empty()) {
        return nullptr;
    }

    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of other programs this process starts. A stray copy of a
    // write end would keep its reader from ever seeing the end of the data.
    if ((options.PipeInput && pipe2(inputPipe, O_CLOEXEC) != 0) ||
        (options.PipeOutput && pipe2(outputPipe, O_CLOEXEC) != 0)) {
        return nullptr;
    }
    pid_t child = fork();
    if (child < 0) {
        return nullptr;
    }
    if (child == 0) {
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int in = options.PipeInput ? inputPipe[0] : open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Without an output pipe, standard output and standard error share one open log file and
        // so one write position, and neither overwrites the other.
        int out = options.PipeOutput ? outputPipe[1] : log;
        if (log >= 0) {
            // The dup2 copies lose O_CLOEXEC, so the new program keeps them while the original
            // descriptors close at exec.
            dup2(log, STDERR_FILENO);
        }
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
        }
        if (in >= 0) {
            dup2(in, STDIN_FILENO);
        }
        // Only async-signal-safe calls between fork and exec: the test process has threads.
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent has to drop the child's ends. If it kept the output's write end, ReadUntil would
    // never see the end; if it kept the input's read end, Write to an ended child would fill the
    // pipe and block instead of failing.
    if (options.PipeInput) {
        close(inputPipe[0]);
    }
    if (options.PipeOutput) {
        close(outputPipe[1]);
    }
    return std::make_unique<ChildProcess>(child, log, options.PipeInput ? inputPipe[1] : -1,
                                          options.PipeOutput ? outputPipe[0] : -1);
}

// Success is judged by the probe's output, not by its exit code. The limit is looked at only
// between probes, so the probe runs at least once even with a limit of 0, and a slow one can run
// past it.
bool PipeWireSession::WaitUntil(const std::vector<std::string>& probe, const std::string& expected,
                                std::chrono::milliseconds limit) const {
    // Going through `env` gives the probe the session's variables without changing this process's
    // environment.
    std::vector<std::string> command{"env"};
    for (const auto& [name, value] : Environment()) {
        command.push_back(name + "=" + value);
    }
    command.insert(command.end(), probe.begin(), probe.end());
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Run(command).Output.find(expected) != std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
}

std::unique_ptr<ChildProcess> PipeWireSession::Launch(const std::vector<std::string>& gstLaunchWords) {
    // Not quiet: its "New clock" line tells that the pipeline plays (see WaitUntilPlaying).
    std::vector<std::string> arguments{"gst-launch-1.0"};
    // Each word becomes one argument with no shell between, so "!" needs no escaping.
    arguments.insert(arguments.end(), gstLaunchWords.begin(), gstLaunchWords.end());
    return Spawn(arguments, "node");
}

std::unique_ptr<ChildProcess> PipeWireSession::PublishCamera(const CameraNode& node, std::string* problem) {
    auto size = [](int width, int height) { return std::to_string(width) + "x" + std::to_string(height); };
    std::vector<std::string> arguments{VEK_TEST_CAMERA_BINARY,
                                       "--name=" + node.Name,
                                       "--format=" + node.Format,
                                       "--size=" + size(node.Width, node.Height),
                                       "--rate=" + std::to_string(node.FramesPerSecond),
                                       "--pattern=" + node.Pattern};
    // From here on, an empty or non-positive field leaves its option out, and the provider decides
    // what applies.
    if (!node.Location.empty()) {
        arguments.push_back("--location=" + node.Location);
    }
    if (node.PictureWidth > 0) {
        arguments.push_back("--picture=" + size(node.PictureWidth, node.PictureHeight));
    }
    if (node.ChangeAfterFrames > 0) {
        arguments.push_back("--change-after=" + std::to_string(node.ChangeAfterFrames));
        arguments.push_back("--change-to=" + size(node.ChangeWidth, node.ChangeHeight));
    }
    // The conditions below are checked in order, so a null process is never asked for its log.
    auto process = Spawn(arguments, "camera");
    // The provider says "ready" once PipeWire has its node; the listing shows it to everyone.
    if (!process || !process->WaitForLog("ready", kServiceLimit) || !WaitForNode(node.Name, kServiceLimit)) {
        if (problem) {
            *problem = "the camera node '" + node.Name + "' did not come up" +
                       (process ? ": " + Tail(process->Log()) : std::string(": vek-test-camera is missing"));
        }
        // `process` is destroyed on the way out, which stops a provider that came up only halfway.
        return nullptr;
    }
    return process;
}

std::unique_ptr<ChildProcess> PipeWireSession::PublishMicrophone(const std::string& name,
                                                                 std::string* problem) {
    // The source is live, so it produces sound at real-time pace. The leaky queue drops its oldest
    // buffers once it holds 4, so the source is not held up while nobody records. The escaped
    // quotes around the name are for GStreamer's own parser, so the name must not contain a double
    // quote.
    std::vector<std::string> words{
        "audiotestsrc",
        "is-live=true",
        "wave=sine",
        "freq=440",
        "!",
        "audio/x-raw,format=S16LE,rate=48000,channels=1",
        "!",
        "queue",
        "leaky=downstream",
        "max-size-buffers=4",
        "!",
        "pipewiresink",
        "mode=provide",
        "stream-properties=\"props,media.class=Audio/Source,node.description=\\\"" + name + "\\\"\""};
    auto process = Launch(words);
    if (!process || !WaitUntilPlaying(*process, kServiceLimit) || !WaitForNode(name, kServiceLimit)) {
        if (problem) {
            *problem = "the microphone node '" + name + "' did not come up" +
                       (process ? ": " + Tail(process->Log()) : std::string());
        }
        // As with the camera, returning without the process ends it.
        return nullptr;
    }
    return process;
}

// Looks the node up by its description and returns its serial as text, or an empty string when the
// node or the property is not listed.
std::string PipeWireSession::NodeSerial(const std::string& name) const {
    std::vector<std::string> command{"env"};
    for (const auto& [key, value] : Environment()) {
        command.push_back(key + "=" + value);
    }
    command.insert(command.end(), {"pw-cli", "ls", "Node"});
    std::string listing = Run(command).Output;
    size_t at = listing.find("node.description = \"" + name + "\"");
    if (at == std::string::npos) {
        return {};
    }
    // Each object's block starts with its id line; the serial is one of its properties.
    size_t block = listing.rfind("\tid ", at);
    // The search has to stay within this node's block, or a neighbour's serial could be returned.
    // With ids 31, 32 and 33 and the description under 32, the text runs from "\tid 32" up to
    // "\tid 33"; the last block runs to the end of the listing.
    size_t next = listing.find("\tid ", at);
    std::string text = listing.substr(block, next == std::string::npos ? std::string::npos : next - block);
    size_t serial = text.find("object.serial = \"");
    if (serial == std::string::npos) {
        return {};
    }
    // Moves past the opening quote, so that `object.serial = "57"` yields 57.
    serial += std::strlen("object.serial = \"");
    return text.substr(serial, text.find('"', serial) - serial);
}

// False also when gst-launch ends before it prints the line.
bool PipeWireSession::WaitUntilPlaying(ChildProcess& node, std::chrono::milliseconds limit) {
    return node.WaitForLog("New clock", limit);
}

// The closing quote is part of the text looked for, so waiting for "cam" is not satisfied by a
// node called "cam2".
bool PipeWireSession::WaitForNode(const std::string& name, std::chrono::milliseconds limit) const {
    return WaitUntil({"pw-cli", "ls", "Node"}, "node.description = \"" + name + "\"", limit);
}

} // namespace vek::testsupport
