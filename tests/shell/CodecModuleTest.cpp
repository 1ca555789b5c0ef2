// The program maps the video codec libraries only once a video is recorded or shown, and an
// installation without them still takes photos and says why videos fail.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vek::shell {
namespace {

using testing::ProgramRun;
using testing::ShellQuote;

// The program reading its script from a pipe, so that the test can look at the process between
// the commands it sends.
class InteractiveRun {
public:
    // Starts the program with a pipe at each end. If a pipe cannot be made, _pid stays -1 and both
    // streams stay null, so Started() is false and the destructor has nothing to do.
    explicit InteractiveRun(const std::filesystem::path& home) {
        int in[2];
        int out[2];
        // With O_CLOEXEC the original descriptors vanish at execl, while the copies dup2 makes on
        // standard input and output stay open. Otherwise the child would hold a write end of its
        // own input and never see it end.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        _pid = fork();
        if (_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_PICTURES_DIR", "", 1);
            execl(VEK_CAMERA_BINARY, "vek-camera", "--cameras", "rear,front", "--headless", "--script", "-",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stdio buffers copied
            // from the test process, which exit would run and flush a second time.
            _exit(127);
        }
        // The parent drops the child's ends. If it kept out[1], fgets in Send would wait forever
        // after the program's death instead of reaching end of file.
        close(in[0]);
        close(out[1]);
        _to = fdopen(in[1], "w");
        _from = fdopen(out[0], "r");
    }
    ~InteractiveRun() {
        if (_to != nullptr) {
            std::fclose(_to);
        }
        if (_from != nullptr) {
            std::fclose(_from);
        }
        // Covers a test that stopped at a failed assertion before Quit. After a successful wait
        // the process number may belong to another process, so _reaped prevents a kill.
        if (_pid > 0 && !_reaped) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    bool Started() const { return _pid > 0 && _to != nullptr && _from != nullptr; }

    // Sends the commands and a dump, and returns once the dump has been printed: the program then
    // waits for the next line.
    bool Send(const std::string& commands) {
        std::fputs((commands + "dump\n").c_str(), _to);
        std::fflush(_to);
        char line[1 << 16];
        while (std::fgets(line, sizeof line, _from) != nullptr) {
            // rfind from position 0 matches only at the start of the line, so element lines are
            // passed over. End of file before a page line means the program ended early, and the
            // result is false.
            if (std::string(line).rfind("{\"page\"", 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // Lists the files mapped into the process at this moment. It has to be called before Quit,
    // since /proc has no entry for a process that has been waited for.
    std::string Maps() const {
        std::ifstream in("/proc/" + std::to_string(_pid) + "/maps");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Returns the exit code, or -1 if a signal ended the program.
    int Quit() {
        std::fputs("quit\n", _to);
        std::fflush(_to);
        int status = 0;
        waitpid(_pid, &status, 0);
        _reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    bool _reaped = false;
    FILE* _to = nullptr;
    FILE* _from = nullptr;
};

// Looks at one folder only, not below it. A missing folder counts as 0, so expecting no videos
// holds whether or not the folder was made.
size_t FilesIn(const std::filesystem::path& folder, const std::string& extension) {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        count += entry.path().extension() == extension ? 1 : 0;
    }
    return count;
}

TEST(CodecModule, TheCodecLibrariesAreMappedOnlyOnceAVideoIsRecorded) {
    ProgramRun program;
    InteractiveRun run(program.Home());
    ASSERT_TRUE(run.Started());

    ASSERT_TRUE(run.Send("click TakeButton\nwait 500\n"));
    // The photo must exist before the maps are read; otherwise the missing libraries would prove
    // nothing about taking photos.
    EXPECT_EQ(FilesIn(program.Home() / "Pictures" / "VEK", ".jpg"), 1u);
    std::string maps = run.Maps();
    EXPECT_EQ(maps.find("libavcodec"), std::string::npos) << "FFmpeg was mapped before any video";
    EXPECT_EQ(maps.find("vek-codec.so"), std::string::npos);

    ASSERT_TRUE(
        run.Send("click SwitchCameraVideoButton\nclick TakeButton\nwait 1000\nclick TakeButton\nwait 200\n"));
    maps = run.Maps();
    EXPECT_NE(maps.find("vek-codec.so"), std::string::npos);
    EXPECT_NE(maps.find("libavcodec"), std::string::npos);
    // The program has ended before the video is counted, so the file is no longer being written.
    EXPECT_EQ(run.Quit(), 0);
    EXPECT_EQ(FilesIn(program.Home() / "Videos" / "VEK", ".mp4"), 1u);
}

TEST(CodecModule, WithoutTheCodecLibraryPhotosWorkAndAVideoFailsSayingWhy) {
    ProgramRun program;
    // The program with its package folder but no codec module beside it (nor in ../lib).
    auto bin = program.Home() / "alone" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(VEK_CAMERA_BINARY, bin / "vek-camera");
    std::filesystem::create_directory_symlink(
        std::filesystem::path(VEK_CAMERA_BINARY).parent_path() / "package", bin / "package");
    // The same clicks as in the test above, run from a file. The dump comes after the failed
    // recording, so it also shows that the program carries on.
    auto script =
        program.WriteFile("script.txt", "click TakeButton\nwait 500\nclick SwitchCameraVideoButton\n"
                                        "click TakeButton\nwait 1000\nclick TakeButton\nwait 200\n"
                                        "dump\nquit\n");
    auto result = program.Run(ShellQuote((bin / "vek-camera").string()) +
                              " --cameras rear,front --headless --script " + ShellQuote(script.string()));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(FilesIn(program.Home() / "Pictures" / "VEK", ".jpg"), 1u);
    EXPECT_EQ(FilesIn(program.Home() / "Videos" / "VEK", ".mp4"), 0u);
    EXPECT_NE(result.Err.find("vek-camera: videos cannot be recorded or shown: the video codec library is "
                              "missing; looked for " +
                              (bin / "vek-codec.so").string()),
              std::string::npos)
        << result.Err;
    // The failed start must not leave the page believing that it is recording.
    EXPECT_NE(result.Out.find("\"_isRecording\":false"), std::string::npos) << result.Out.substr(0, 400);
}

} // namespace
} // namespace vek::shell
