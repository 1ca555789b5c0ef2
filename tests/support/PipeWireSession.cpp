#include "support/PipeWireSession.h"

#include "support/ProcessRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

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

std::string Tail(const std::string& text, size_t most = 600) {
    return text.size() <= most ? text : "..." + text.substr(text.size() - most);
}

} // namespace

// --- ChildProcess ---

ChildProcess::ChildProcess(int pid, std::filesystem::path log) : _pid(pid), _log(std::move(log)) {}

ChildProcess::~ChildProcess() {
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

bool ChildProcess::Running() {
    if (_reaped) {
        return false;
    }
    int status = 0;
    pid_t done = waitpid(_pid, &status, WNOHANG);
    if (done == _pid || (done < 0 && errno == ECHILD)) {
        _reaped = true;
        return false;
    }
    return true;
}

void ChildProcess::Kill(int signal) {
    if (_reaped) {
        return;
    }
    ::kill(_pid, signal);
    int status = 0;
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _reaped = true;
}

std::string ChildProcess::Log() const {
    std::ifstream in(_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- PipeWireSession ---

PipeWireSession::PipeWireSession() {
    for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pw-cli", "gst-launch-1.0"}) {
        if (FindProgram(program).empty()) {
            _problem = std::string(program) + " is not installed (scripts/install-deps.sh installs it)";
            return;
        }
    }
    // Socket paths must stay under 108 bytes: a short folder under /tmp.
    std::string pattern = "/tmp/vek-pw-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        _problem = std::string("cannot make a private runtime folder: ") + std::strerror(errno);
        return;
    }
    _root = pattern;
    _runtime = _root / "run";
    std::filesystem::create_directories(_runtime);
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

    _dbus = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--address=unix:path=" + (_runtime / "bus").string()},
                  "dbus");
    if (!WaitUntil({"sh", "-c", "test -S \"$XDG_RUNTIME_DIR/bus\" && echo ready"}, "ready", kServiceLimit)) {
        _problem = "the session bus did not start: " + Tail(_dbus->Log());
        StopAll();
        return;
    }
    _pipewire = Spawn({"pipewire"}, "pipewire");
    if (!WaitUntil({"pw-cli", "info", "0"}, "id: 0", kServiceLimit)) {
        _problem = "pipewire did not start: " + Tail(_pipewire->Log());
        StopAll();
        return;
    }
    _wireplumber = Spawn({"wireplumber"}, "wireplumber");
    if (!WaitUntil({"pw-cli", "ls", "Metadata"}, "metadata.name = \"default\"", kServiceLimit)) {
        _problem = "wireplumber did not start: " + Tail(_wireplumber->Log());
        StopAll();
        return;
    }
}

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

std::vector<std::pair<std::string, std::string>> PipeWireSession::Environment() const {
    return {{"XDG_RUNTIME_DIR", _runtime.string()},
            {"PIPEWIRE_RUNTIME_DIR", _runtime.string()},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (_runtime / "bus").string()},
            {"XDG_CONFIG_HOME", (_root / "config").string()},
            {"XDG_STATE_HOME", (_root / "state").string()},
            // No sound server of the user's is reached through PulseAudio either.
            {"PULSE_SERVER", "unix:" + (_runtime / "no-pulse").string()}};
}

std::string PipeWireSession::EnvPrefix() const {
    std::string prefix = "env";
    for (const auto& [name, value] : Environment()) {
        prefix += " " + name + "='" + value + "'";
    }
    return prefix + " ";
}

void PipeWireSession::ExportToThisProcess() const {
    for (const auto& [name, value] : Environment()) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

std::unique_ptr<ChildProcess> PipeWireSession::Spawn(const std::vector<std::string>& arguments,
                                                     const std::string& logName) {
    std::filesystem::path log = _root / "logs" / (logName + "-" + std::to_string(++_spawned) + ".log");
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> environment;
    auto overrides = Environment();
    overrides.emplace_back("HOME", _root.string());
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
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string logPath = log.string();
    std::string program = FindProgram(arguments.at(0));
    if (program.empty()) {
        return nullptr;
    }

    pid_t child = fork();
    if (child < 0) {
        return nullptr;
    }
    if (child == 0) {
        int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        if (in >= 0) {
            dup2(in, STDIN_FILENO);
        }
        // Only async-signal-safe calls between fork and exec: the test process has threads.
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return std::make_unique<ChildProcess>(child, log);
}

bool PipeWireSession::WaitUntil(const std::vector<std::string>& probe, const std::string& expected,
                                std::chrono::milliseconds limit) const {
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
    std::vector<std::string> arguments{"gst-launch-1.0", "-q"};
    arguments.insert(arguments.end(), gstLaunchWords.begin(), gstLaunchWords.end());
    return Spawn(arguments, "node");
}

std::unique_ptr<ChildProcess> PipeWireSession::PublishCamera(const CameraNode& node, std::string* problem) {
    std::string caps = "video/x-raw,format=" + node.Format + ",width=" + std::to_string(node.Width) +
                       ",height=" + std::to_string(node.Height) +
                       ",framerate=" + std::to_string(node.FramesPerSecond) + "/1";
    std::string properties =
        "props,media.class=Video/Source,media.role=Camera,node.description=\\\"" + node.Name + "\\\"";
    if (!node.Location.empty()) {
        properties += ",api.libcamera.location=" + node.Location;
    }
    // A named pixel format, or the node advertises none; no allocation query, or a consumer that
    // comes late gets a burst or nothing; a leaky queue, so a slow consumer never stalls the source.
    std::vector<std::string> words{"videotestsrc", "is-live=true", "pattern=" + node.Pattern, "!", caps, "!"};
    for (const auto& word : node.Extra) {
        words.push_back(word);
    }
    if (!node.Extra.empty()) {
        words.push_back("!");
    }
    for (const char* word : {"identity", "drop-allocation=true", "!", "queue", "leaky=downstream",
                             "max-size-buffers=2", "!", "pipewiresink", "mode=provide"}) {
        words.push_back(word);
    }
    // gst-launch splits its words at spaces again: the whole value is quoted, its inner quotes escaped.
    words.push_back("stream-properties=\"" + properties + "\"");
    auto process = Launch(words);
    if (!process && problem) {
        *problem = "gst-launch-1.0 could not be started";
    }
    return process;
}

std::unique_ptr<ChildProcess> PipeWireSession::PublishMicrophone(const std::string& name,
                                                                 std::string* problem) {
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
    if (!process && problem) {
        *problem = "gst-launch-1.0 could not be started";
    }
    return process;
}

bool PipeWireSession::WaitForNode(const std::string& name, std::chrono::milliseconds limit) const {
    return WaitUntil({"pw-cli", "ls", "Node"}, "node.description = \"" + name + "\"", limit);
}

} // namespace vek::testsupport
