// What a user of the whole program feels: the time from starting the process to the first preview
// frame on the screen, headless and in a window (target: at most 100 ms in the window), and the peak
// resident memory of a session with 20 photos and a 5-second video, headless and windowed. Each
// figure is the median of several runs of the built vek-camera; the window runs under an Xvfb
// server that the benchmark starts and stops itself.
#include "BenchStatistics.h"
#include "BenchTargets.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Launches the camera program as a child process and measures it from outside, through its
// standard error and the kernel's resource accounting. Spawn notes the start time and forks,
// FirstFrameMs reads the pipe until the first-frame line, and Reap collects the process and its
// peak memory, so each Child goes through them in that order and ends in Reap. Headless runs are
// driven by a script on standard input, windowed runs by signals or xdotool. The runs share one
// scratch home, and the windowed ones share one X server, both created on first use and torn down
// at exit.
extern char** environ;

namespace {

using vek::bench::Median;

// Odd, so the median is the time of one actual run and not the mean of two.
constexpr int kStartRuns = 11;

// CLOCK_MONOTONIC is one clock for the whole system, so a value taken here can be subtracted from
// one that a child process prints.
int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A scratch home for the program's folders, removed at exit.
const std::filesystem::path& ScratchHome() {
    static const struct Home {
        std::filesystem::path Path;
        Home() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "vek-process-bench-XXXXXX").string();
            // mkdtemp fills in the X characters in place, so from here on the pattern holds the
            // real folder name.
            if (mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("mkdtemp failed");
            }
            Path = pattern;
        }
        // Runs during static destruction. The error_code overload keeps a file that can't be
        // removed from throwing there.
        ~Home() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    } home;
    return home.Path;
}

// A started child with its standard input and standard error on pipes.
struct Child {
    pid_t Pid = -1;
    int In = -1;
    int Err = -1;
    int64_t StartedNs = 0;
};

// Starts args[0] with its input and error on pipes and its output discarded. execve does no PATH
// search, so args[0] must be a path. The caller must pass the result to Reap, which closes the
// pipes and collects the process.
Child Spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
    int in[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the new program; the copies dup2 makes on
    // 0 and 2 do not carry the flag. Without it the child would hold the write end of its own
    // input and never see it end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // The desktop's display settings are dropped so that a headless run can't reach a real
        // screen; a windowed run gets its DISPLAY back through extraEnv.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("HOME=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("HOME=" + ScratchHome().string());
    env.push_back("XDG_CONFIG_HOME=" + (ScratchHome() / "config").string());
    env.push_back("XDG_DATA_HOME=" + (ScratchHome() / "data").string());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These arrays point into the strings of args and env, so both vectors must be complete before
    // this and stay unchanged until execve.
    std::vector<char*> argv, envp;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    Child child;
    // Taken before fork, so the measured time includes creating the process and loading the
    // program.
    child.StartedNs = MonotonicNs();
    child.Pid = fork();
    if (child.Pid == 0) {
        dup2(in[0], 0);
        dup2(err[1], 2);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the static destructors copied from the parent; a plain exit here would
        // delete the scratch home the parent is still using.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, reading Err would never reach end of file, and both
    // FirstFrameMs and Reap depend on that.
    close(err[1]);
    child.In = in[1];
    child.Err = err[0];
    return child;
}

// Reads standard error until the first-frame line; the milliseconds since the start, or nothing
// when the child ended first.
std::optional<double> FirstFrameMs(Child& child) {
    std::string text;
    char buffer[512];
    for (;;) {
        auto at = text.find("first preview frame at monotonic ");
        // A read can stop in the middle of the number, so the text counts only once the " ns"
        // after it has arrived. With a start at 5,000,000,000 and a line saying 5,080,000,000 the
        // result is 80.0 ms.
        if (at != std::string::npos && text.find(" ns", at) != std::string::npos) {
            long long ns = std::atoll(text.c_str() + at + std::strlen("first preview frame at monotonic "));
            return static_cast<double>(ns - child.StartedNs) / 1e6;
        }
        ssize_t n = read(child.Err, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

// A pipe may take only part of the text, so each round continues at the first unwritten byte. An
// error ends the writing without a report.
void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// Waits for the child; its peak resident memory in MB.
double Reap(Child& child) {
    // Closed before the wait, so a child still reading its script meets end of input instead of
    // waiting for more.
    if (child.In >= 0) {
        close(child.In);
        child.In = -1;
    }
    // Drain standard error so the child never blocks on it.
    char buffer[512];
    while (read(child.Err, buffer, sizeof buffer) > 0) {
    }
    close(child.Err);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage would mix in the children of
    // earlier runs. Linux gives ru_maxrss in kilobytes: 51200 becomes 50 MB.
    while (wait4(child.Pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// An X server of our own for the window runs, stopped by its pid.
class VirtualDisplay {
public:
    // Leaves the display name empty when Xvfb is absent or fails to start; the window benchmarks
    // test for that and skip.
    VirtualDisplay() {
        if (!HaveProgram("Xvfb")) {
            return;
        }
        int fds[2];
        // Plain pipe, without close-on-exec, because Xvfb must inherit the write end whose number
        // it gets after -displayfd.
        if (pipe(fds) != 0) {
            return;
        }
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // With the parent's copy closed, a failed Xvfb gives end of file here instead of blocking
        // the read forever.
        close(fds[1]);
        char number[32] = {};
        // Xvfb picks a free display number and writes it once it is ready, so this read also waits
        // for the server to start. "99" and a newline become ":99".
        ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (n > 0) {
            _display = ":" + std::to_string(std::atoi(number));
        }
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

// Started by the first window benchmark that asks and kept for the next, so a run with only
// headless benchmarks never starts a server.
VirtualDisplay& Display() {
    static VirtualDisplay display;
    return display;
}

void BM_StartToFirstPreviewFrameHeadless(benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        for (int i = 0; i < kStartRuns; ++i) {
            Child child =
                Spawn({VEK_CAMERA_BINARY, "--headless", "--script", "-"}, {"VEK_REPORT_FIRST_FRAME=1"});
            // The whole script is sent before any output is read; the quit in it lets Reap return.
            WriteAll(child.In, "wait 100\nquit\n");
            auto ms = FirstFrameMs(child);
            // Reaped before the result is checked, so the early return leaves no process behind.
            Reap(child);
            if (!ms) {
                state.SkipWithError("the program showed no preview frame");
                return;
            }
            runs.push_back(*ms);
        }
    }
    state.counters["first_frame_ms"] = Median(runs);
    state.counters["fastest_ms"] = *std::min_element(runs.begin(), runs.end());
}
BENCHMARK(BM_StartToFirstPreviewFrameHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartToFirstPreviewFrameWindowed(benchmark::State& state) {
    if (Display().Display().empty()) {
        state.SkipWithError("SKIPPED: no Xvfb to open the window on (apt-get install xvfb)");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state) {
        for (int i = 0; i < kStartRuns; ++i) {
            Child child =
                Spawn({VEK_CAMERA_BINARY}, {"VEK_REPORT_FIRST_FRAME=1", "DISPLAY=" + Display().Display()});
            auto ms = FirstFrameMs(child);
            // No script tells the window to quit, and Reap drains standard error until the child
            // ends, so the signal must come first. If the child has already exited, its pid stays
            // reserved until Reap, and the signal hits nothing else.
            kill(child.Pid, SIGTERM);
            Reap(child);
            if (!ms) {
                state.SkipWithError("the window showed no preview frame");
                return;
            }
            runs.push_back(*ms);
        }
    }
    state.counters["first_frame_ms"] = Median(runs);
    state.counters["fastest_ms"] = *std::min_element(runs.begin(), runs.end());
    vek::bench::CheckAtMost(state, "start_to_first_preview_frame_windowed_ms", Median(runs), 100, "ms");
}
BENCHMARK(BM_StartToFirstPreviewFrameWindowed)->Iterations(1)->Unit(benchmark::kMillisecond);

// 20 photos, then a 5-second video.
std::string SessionScript() {
    std::string script;
    for (int i = 0; i < 20; ++i) {
        script += "click TakeButton\nwait 200\n";
    }
    // The first TakeButton click after the switch starts the video and the second, 5 seconds
    // later, stops it; the last wait leaves time to finish before quit.
    script += "click SwitchCameraVideoButton\nwait 200\nclick TakeButton\nwait 5000\nclick TakeButton\nwait "
              "500\nquit\n";
    return script;
}

void BM_PeakMemoryOfASessionHeadless(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        Child child = Spawn({VEK_CAMERA_BINARY, "--headless", "--script", "-"}, {});
        // The script is around 600 bytes and fits in the pipe's buffer, so this returns without
        // waiting for the child to read.
        WriteAll(child.In, SessionScript());
        peak = Reap(child);
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_PeakMemoryOfASessionHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the page lays out an element, from a headless dump at the same window size.
std::optional<std::pair<int, int>> ElementCentre(const std::string& name) {
    std::string path = (ScratchHome() / "dump.txt").string();
    std::string command = std::string("printf 'wait 300\\ndump\\nquit\\n' | HOME=") + ScratchHome().string() +
                          " " + VEK_CAMERA_BINARY + " --headless --script - >" + path + " 2>/dev/null";
    // A pipeline's status is that of its last command, so this tests the camera program and not
    // printf.
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    char line[8192];
    std::optional<std::pair<int, int>> centre;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // Parsing without exceptions turns a line that isn't JSON into a discarded value, which
        // is_object rejects, so other output in the dump is passed over.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("element", "") == name && j.contains("LayoutRect")) {
            auto r = j["LayoutRect"];
            // X 100 with Width 50 gives 125. A later match replaces an earlier one.
            centre = std::pair{static_cast<int>(r["X"].get<double>() + r["Width"].get<double>() / 2),
                               static_cast<int>(r["Y"].get<double>() + r["Height"].get<double>() / 2)};
        }
    }
    std::fclose(file);
    return centre;
}

void BM_PeakMemoryOfASessionWindowed(benchmark::State& state) {
    if (Display().Display().empty() || !HaveProgram("xdotool")) {
        state.SkipWithError("SKIPPED: no Xvfb or xdotool to drive the window (apt-get install xvfb xdotool)");
        return;
    }
    auto videoButton = ElementCentre("SwitchCameraVideoButton");
    if (!videoButton) {
        state.SkipWithError("the page has no SwitchCameraVideoButton");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        Child child =
            Spawn({VEK_CAMERA_BINARY}, {"DISPLAY=" + Display().Display(), "VEK_REPORT_FIRST_FRAME=1"});
        // Also serves as the signal that the window is up before xdotool starts to drive it.
        if (!FirstFrameMs(child)) {
            Reap(child);
            state.SkipWithError("the window showed no preview frame");
            return;
        }
        // The same session as headless, by the window's own input: Space is the shutter.
        std::string keys;
        for (int i = 0; i < 20; ++i) {
            keys += " space";
        }
        // The single quotes keep $W for the inner shell, which sets it from the search. The 200 ms
        // key delay mirrors the script's wait after each photo, and the click on the video
        // button's centre replaces its named click.
        std::string drive =
            "DISPLAY=" + Display().Display() +
            " sh -c 'W=$(xdotool search --sync --onlyvisible --name \"^VEK Camera$\" | head -n1); "
            "xdotool mousemove --window $W 5 5 key --delay 200" +
            keys + " mousemove --window $W " + std::to_string(videoButton->first) + " " +
            std::to_string(videoButton->second) +
            " click 1 sleep 0.3 key space sleep 5 key space sleep 0.5 key q' >/dev/null 2>&1";
        int driven = std::system(drive.c_str());
        // Waits for the program to exit after the final q key, and comes before the status check
        // so that both outcomes collect the child.
        peak = Reap(child);
        if (driven != 0) {
            state.SkipWithError("xdotool could not drive the window");
            return;
        }
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_PeakMemoryOfASessionWindowed)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

VEK_BENCHMARK_MAIN();
