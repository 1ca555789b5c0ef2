// The built program where the disk says no (a file-size limit, a full disk, a full device), with
// names that are not UTF-8 and hostile script lines, and the one clock of a headless run. What it
// kept is read back with an independent reader (ImageMagick's identify).
#include "ProgramRun.h"

#include "support/ProcessRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace vek::shell {
namespace {

using testing::ProgramRun;
using testing::ShellQuote;

// Returns the value of the last page line, or null when there is none. A page line that itself
// holds null gives the same answer, and the tests skip on it.
nlohmann::json PageLine(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    nlohmann::json page;
    while (std::getline(in, line)) {
        // Lines that are not JSON, such as a listing printed after the dump, are discarded without
        // an exception.
        auto value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_object() && value.contains("page")) {
            page = value["page"];
        }
    }
    return page;
}

// A missing folder counts as empty. Hidden names are included, so unfinished files show up, and
// sorting makes the indexes independent of the directory's own order.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A whole JPEG: identify reads it to its end without a warning.
bool IsWholeJpeg(const std::filesystem::path& path) {
    auto result = testsupport::Run({"identify", "-regard-warnings", "-format", "%m", path.string()});
    return result.ExitCode == 0 && result.Output == "JPEG";
}

TEST(Reliability, AFileSizeLimitFailsThePhotoQuietlyAndTheRunGoesOn) {
    ProgramRun run;
    auto script = run.WriteFile("photo.txt", "wait 200\nclick TakeButton\nwait 200\ndump\n");
    // A limit far below the size of a photo.
    auto limited = run.Run("ulimit -f 128; @VEK@ --cameras rear,front --headless --script " +
                           ShellQuote(script.string()));
    // The limit is set in the shell of that one Run and inherited by the program; with 512-byte
    // blocks, 128 is 65536 bytes. Going over it raises SIGXFSZ, which ends a process that neither
    // handles nor ignores it, and the shell would report that as 128 + 25 = 153.
    ASSERT_EQ(limited.ExitCode, 0) << "a limit must not end the run (153 is SIGXFSZ)\n" << limited.Err;
    auto page = PageLine(limited.Out);
    if (page.is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    // A photo that failed must not be remembered as the latest one.
    EXPECT_TRUE(page["LastFileCreated"].is_null()) << page;
    const auto photos = run.Home() / "Pictures" / "VEK";
    EXPECT_TRUE(NamesIn(photos).empty()) << ::testing::PrintToString(NamesIn(photos));

    // Without the limit the next run saves, and nothing of the failed photo is in its way.
    auto free = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(free.ExitCode, 0) << free.Err;
    auto names = NamesIn(photos);
    ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
    EXPECT_TRUE(IsWholeJpeg(photos / names[0]));
}

TEST(Reliability, AFullDiskKeepsThePhotosSavedAndLeavesNothingOfTheOneThatDidNotFit) {
    ProgramRun run;
    const auto photos = run.Home() / "Pictures";
    // The folder has to exist before it can serve as a mount point.
    std::filesystem::create_directories(photos);
    // A private mount namespace with a small disk for the pictures: room for one photo, not two.
    auto probe = run.Run("unshare -m sh -c " +
                         ShellQuote("mount -t tmpfs -o size=320k tmpfs " + ShellQuote(photos.string())));
    // The probe's mount vanishes with its namespace, so the real run below mounts its disk again.
    // Probing apart keeps "cannot mount" from looking like a failure of the program.
    if (probe.ExitCode != 0) {
        GTEST_SKIP() << "cannot mount a small disk here (needs root and mount namespaces): " << probe.Err;
    }
    auto script = run.WriteFile("photos.txt", "wait 200\nclick TakeButton\nwait 1000\nclick TakeButton\n"
                                              "wait 1000\nclick TakeButton\nwait 200\ndump\n");
    // The program's path is put in directly and not as @VEK@: Run would insert a quoted path into
    // a line that is already quoted, and those quotes would close the outer ones. The && lets the
    // listing run only after the program ended with 0, and it has to happen inside the namespace,
    // where the small disk can be seen.
    auto result = run.Run(
        "unshare -m sh -c " +
        ShellQuote("mount -t tmpfs -o size=320k tmpfs " + ShellQuote(photos.string()) + " && " +
                   ShellQuote(VEK_CAMERA_BINARY) + " --cameras rear,front --headless --script " +
                   ShellQuote(script.string()) + " && ls -a " + ShellQuote((photos / "VEK").string())));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto page = PageLine(result.Out);
    if (page.is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    // The listing of the small disk, taken before it went away with its namespace.
    std::vector<std::string> listed;
    std::istringstream in(result.Out);
    for (std::string line; std::getline(in, line);) {
        // The output mixes the dump with the listing. Dump lines start with a brace, and ls -a
        // adds the two dot entries; what remains is the files, hidden ones included.
        if (!line.empty() && line.front() != '{' && line != "." && line != "..") {
            listed.push_back(line);
        }
    }
    ASSERT_EQ(listed.size(), 1u) << "one photo fits, and nothing else is left: "
                                 << ::testing::PrintToString(listed);
    EXPECT_EQ(listed[0].rfind("VEKPhoto_", 0), 0u) << listed[0];
    ASSERT_TRUE(page["LastFileCreated"].is_string()) << page;
    // The later shots that did not fit must not replace the saved photo as the latest one.
    EXPECT_EQ(std::filesystem::path(page["LastFileCreated"].get<std::string>()).filename().string(),
              listed[0]);
}

// Runs `command` in a private mount namespace where `folder` is a fresh disk of `size` bytes;
// empty when mounting is not possible here.
std::optional<testing::ProgramResult> OnSmallDisk(const ProgramRun& run, const std::filesystem::path& folder,
                                                  const std::string& size, const std::string& command) {
    // The mount is tried alone first, so an empty result means only that mounting failed; a
    // failure of the command itself comes back in the ProgramResult.
    std::filesystem::create_directories(folder);
    std::string mount = "mount -t tmpfs -o size=" + size + " tmpfs " + ShellQuote(folder.string());
    if (run.Run("unshare -m sh -c " + ShellQuote(mount)).ExitCode != 0) {
        return std::nullopt;
    }
    std::string line = command;
    // The placeholder is replaced here, before the line is quoted for the inner shell. Left to
    // Run, the path's quotes would land inside the quoted text and close it.
    std::string binary = ShellQuote(VEK_CAMERA_BINARY);
    for (size_t at = line.find("@VEK@"); at != std::string::npos;
         at = line.find("@VEK@", at + binary.size())) {
        line.replace(at, 5, binary);
    }
    return run.Run("unshare -m sh -c " + ShellQuote(mount + " && " + line));
}

TEST(Reliability, AScreenshotThatCannotBeWrittenFailsTheRunAndLeavesNoEmptyPicture) {
    ProgramRun run;
    // /dev/full can be opened, but writes to it fail as on a full disk, so the error comes up only
    // while the picture is written. The screenshot is the script's second line, the number looked
    // for in the message.
    auto script = run.WriteFile("full.txt", "wait 100\nscreenshot /dev/full\nwait 100\n");
    auto command = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    EXPECT_EQ(command.ExitCode, 1);
    EXPECT_NE(command.Err.find("script line 2: screenshot"), std::string::npos) << command.Err;
    // Here the script itself succeeds, and only the picture taken on exit can fail the run.
    auto quiet = run.WriteFile("quiet.txt", "wait 100\n");
    auto option = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(quiet.string()) +
                          " --screenshot-on-exit /dev/full");
    EXPECT_EQ(option.ExitCode, 1);
    EXPECT_NE(option.Err.find("/dev/full"), std::string::npos) << option.Err;

    // A disk too small for the picture: the run fails, and no empty or cut PNG is left.
    const auto disk = run.Home() / "shots";
    // The program's status is kept before ls runs and handed back afterwards; otherwise the exit
    // code would be that of ls.
    auto small = OnSmallDisk(run, disk, "4k",
                             "@VEK@ --cameras rear,front --headless --script " + ShellQuote(quiet.string()) +
                                 " --screenshot-on-exit " + ShellQuote((disk / "exit.png").string()) +
                                 " ; status=$?; ls -A " + ShellQuote(disk.string()) + "; exit $status");
    if (!small) {
        GTEST_SKIP() << "cannot mount a small disk here (needs root and mount namespaces)";
    }
    EXPECT_EQ(small->ExitCode, 1) << small->Err;
    // ls -A prints nothing for an empty folder, so any output at all, even a hidden name, fails
    // the check.
    EXPECT_EQ(small->Out, "") << "left on the disk: " << small->Out;
}

TEST(Reliability, ADumpWhosePathsAreNotUtf8StillHoldsThePageLine) {
    ProgramRun run;
    // The bytes FF and FE never occur in valid UTF-8. The HOME= written before @VEK@ below
    // overrides the one Run sets, for the program alone.
    const std::string strange = std::string("Bilder \xFF\xFE");
    std::filesystem::create_directories(run.Home() / strange);
    auto script = run.WriteFile("dump.txt", "wait 100\ndump\n");
    // The user's home itself has such a name.
    auto result = run.Run("HOME=" + ShellQuote((run.Home() / strange).string()) +
                          " @VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()) +
                          " --dump-on-exit");
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    size_t pages = 0;
    std::istringstream in(result.Out);
    for (std::string line; std::getline(in, line);) {
        auto value = nlohmann::json::parse(line, nullptr, false);
        // The parser rejects invalid UTF-8, so a raw path byte in any line of the dump would be
        // caught here.
        ASSERT_FALSE(value.is_discarded()) << line;
        if (value.contains("page")) {
            ++pages;
            if (value["page"].is_null()) {
                GTEST_SKIP() << "the application is not part of this build";
            }
            // The expected text holds a backslash, an x and two hex digits for each odd byte: the
            // name is spelled out in the dump, not cut or dropped.
            EXPECT_NE(value["page"]["_capturePicturesFolder"].get<std::string>().find("Bilder \\xFF\\xFE"),
                      std::string::npos)
                << value["page"];
        }
    }
    EXPECT_EQ(pages, 2u) << "the dump command and the dump on exit";
}

TEST(Reliability, AnErrorQuotesAHugeLineOnlyInPartAndNamesItsLine) {
    ProgramRun run;
    auto script = run.WriteFile("huge.txt", "wait 10\n" + std::string(10'000'000, 'x') + "\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("script line 2"), std::string::npos) << result.Err.substr(0, 200);
    // Quoting the line whole would take ten million characters.
    EXPECT_LT(result.Err.size(), 1000u);
}

// "VEKPhoto_yyyyMMddhhmmss.jpg" as seconds into its 12-hour half day, and the date.
std::pair<std::string, int> NameTime(const std::string& name) {
    // The 14 digits after the prefix are eight for the date and two each for hour, minute and
    // second. Hour 12 counts as 0, so 12:30:05 gives 0 + 1800 + 5 = 1805.
    std::string digits = name.substr(std::string("VEKPhoto_").size(), 14);
    int hour = std::stoi(digits.substr(8, 2)) % 12;
    return {digits.substr(0, 8),
            hour * 3600 + std::stoi(digits.substr(10, 2)) * 60 + std::stoi(digits.substr(12, 2))};
}

TEST(Reliability, PhotoNamesFollowTheVirtualTimeFromTheRealTimeOfTheStart) {
    ProgramRun run;
    auto script =
        run.WriteFile("clock.txt", "wait 200\nclick TakeButton\nwait 5000\nclick TakeButton\nwait 200\n");
    // These two readings of the real clock bracket the run. The 5000 ms between the shots is
    // virtual time, so the names have to differ by 5 seconds however fast the run goes.
    std::time_t before = std::time(nullptr);
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    std::time_t after = std::time(nullptr);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto names = NamesIn(run.Home() / "Pictures" / "VEK");
    if (names.empty()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
    for (const auto& name : names) {
        EXPECT_EQ(name.find(" ("), std::string::npos) << "no clash of names: " << name;
    }
    // Names sort by their digits, and the 12-hour clock goes from 12 to 01: the earlier photo is
    // the one the other follows.
    if ((NameTime(names[0]).second - NameTime(names[1]).second + 43200) % 43200 == 5) {
        // Example: 01:00:02 (3602) sorts before 12:59:57 (3597), though it was taken later. 3602 -
        // 3597 is 5, so the two change places.
        std::swap(names[0], names[1]);
    }
    auto [firstDay, first] = NameTime(names[0]);
    auto [secondDay, second] = NameTime(names[1]);
    // 43200 seconds are half a day. Adding them before the modulo keeps the value from going
    // negative when the clock wraps: 11:59:58 (43198) and 12:00:03 (3) give 3 - 43198 + 43200 = 5.
    EXPECT_EQ((second - first + 43200) % 43200, 5) << names[0] << " " << names[1];
    // The first photo is named at the real time of the start (plus 0.2 s of virtual time).
    bool within = false;
    // The range goes one second further because the 0.2 s of virtual time can carry the name into
    // the next second.
    for (std::time_t t = before; t <= after + 1; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        // Eight digits and the terminating null.
        char day[9];
        std::strftime(day, sizeof day, "%Y%m%d", &local);
        int seconds = (local.tm_hour % 12) * 3600 + local.tm_min * 60 + local.tm_sec;
        within = within || (firstDay == day && seconds == first);
    }
    EXPECT_TRUE(within) << names[0] << " is not between the real start and end of the run";
}

TEST(Reliability, ABurstOfShotsKeepsEveryPhotoWholeUnderItsOwnName) {
    ProgramRun run;
    std::string script = "wait 200\n";
    for (int i = 0; i < 30; ++i) {
        // i % 3 == 2 picks every third shot, which makes 20 clicks and 10 key presses. No wait
        // stands between them, so each shot is asked for without leaving time for the one before.
        script += i % 3 == 2 ? "key camera\n" : "click TakeButton\n"; // the shutter and the key mixed
    }
    auto path = run.WriteFile("burst.txt", script + "dump\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(path.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto page = PageLine(result.Out);
    if (page.is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    auto names = NamesIn(run.Home() / "Pictures" / "VEK");
    // Thirty files for thirty shots means that none was dropped and none overwrote another.
    EXPECT_EQ(names.size(), 30u) << ::testing::PrintToString(names);
    for (const auto& name : names) {
        EXPECT_EQ(name.rfind("VEKPhoto_", 0), 0u) << name;
        EXPECT_TRUE(IsWholeJpeg(run.Home() / "Pictures" / "VEK" / name)) << name;
    }
    ASSERT_TRUE(page["LastFileCreated"].is_string());
    EXPECT_TRUE(IsWholeJpeg(page["LastFileCreated"].get<std::string>()));
}

// A run fed through a pipe, so that it can be looked at between its commands: it waits for its
// next line with all earlier work done.
class PacedRun {
public:
    // If a pipe cannot be made, the members stay at -1 and Send returns false, because its write
    // fails.
    explicit PacedRun(const ProgramRun& home) {
        int in[2];
        int out[2];
        // O_CLOEXEC closes the child's spare copies at execv, while the ends put in place by dup2
        // stay open. Otherwise the program would hold the write end of its own input, never see it
        // end, and the destructor would wait forever.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        // putenv keeps the pointer and does not copy the text, so these strings have to live until
        // execv. They are made before fork, which leaves the child little to do.
        std::string homeVar = "HOME=" + home.Home().string();
        std::string config = "XDG_CONFIG_HOME=" + (home.Home() / "config").string();
        std::string data = "XDG_DATA_HOME=" + (home.Home() / "data").string();
        _pid = fork();
        if (_pid == 0) {
            putenv(homeVar.data());
            putenv(config.data());
            putenv(data.data());
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            const char* argv[] = {VEK_CAMERA_BINARY, "--cameras", "rear,front", "--headless",
                                  "--script",        "-",         nullptr};
            execv(argv[0], const_cast<char* const*>(argv));
            // Reached only if execv failed. _exit ends the child without running the exit handlers
            // or flushing the buffers it inherited from the test.
            _exit(127);
        }
        // With the parent's copy of the child's output end closed, read reports the end once the
        // program is gone, and Send does not hang.
        close(in[0]);
        close(out[1]);
        _in = in[1];
        _out = out[0];
    }
    ~PacedRun() {
        // The order counts: closing the input ends the script read from it, which lets the program
        // finish, and only then can waitpid return.
        if (_in >= 0) {
            close(_in);
        }
        if (_pid > 0) {
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_out >= 0) {
            close(_out);
        }
    }
    // Sends `lines` and a dump, and returns once the dump's page line has come back.
    bool Send(const std::string& lines) {
        // Commands run in order, so the page line of this added dump shows that all the lines
        // before it are done.
        std::string text = lines + "dump\n";
        if (write(_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return false;
        }
        for (;;) {
            size_t at = _pending.find("{\"page\"");
            // A read may stop in the middle of a line, so the newline has to be there too before
            // the line counts as complete.
            if (at != std::string::npos && _pending.find('\n', at) != std::string::npos) {
                // What follows the page line stays in _pending for the next Send.
                _pending.erase(0, _pending.find('\n', at) + 1);
                return true;
            }
            char chunk[65536];
            ssize_t n = read(_out, chunk, sizeof chunk);
            // 0 means that the program closed its output, usually by ending; a negative value is
            // an error.
            if (n <= 0) {
                return false;
            }
            _pending.append(chunk, static_cast<size_t>(n));
        }
    }
    size_t OpenFiles() const {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(_pid) + "/fd")) {
            ++count;
        }
        return count;
    }
    std::string Status(const std::string& key) const {
        std::ifstream in("/proc/" + std::to_string(_pid) + "/status");
        for (std::string line; std::getline(in, line);) {
            // The colon makes the whole key match, not just the start of a longer one. The value
            // keeps its leading blanks, which atol skips.
            if (line.rfind(key + ":", 0) == 0) {
                return line.substr(key.size() + 1);
            }
        }
        return {};
    }

private:
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    std::string _pending;
};

TEST(Reliability, SuspendAndResumeCyclesLeaveFilesThreadsAndMemoryFlat) {
    ProgramRun home;
    // Declared after home, so it is destroyed first: the program has ended before its folders are
    // removed.
    PacedRun run(home);
    std::string cycles;
    for (int i = 0; i < 50; ++i) {
        cycles += "suspend\nresume\nwait 40\nclick TakeButton\n";
    }
    // The first 50 cycles are a warm-up. Whatever the program opens or loads once is then part of
    // the values measured next, and only growth per cycle can show.
    ASSERT_TRUE(run.Send("wait 200\n" + cycles)) << "the run did not answer";
    const size_t files = run.OpenFiles();
    const std::string threads = run.Status("Threads");
    // VmRSS is given in kB; atol stops at the unit.
    const long rss = std::atol(run.Status("VmRSS").c_str());
    for (int round = 0; round < 4; ++round) {
        // Four rounds of 50 make 200 more cycles, each with a photo. The 16384 kB allowed below
        // come to about 82 kB per photo, so keeping larger pictures in memory would go over it.
        ASSERT_TRUE(run.Send(cycles));
    }
    EXPECT_EQ(run.OpenFiles(), files) << "descriptors after 250 cycles";
    EXPECT_EQ(run.Status("Threads"), threads);
    // The photos taken on the way are on the disk, not in memory: a few megabytes at most.
    EXPECT_LT(std::atol(run.Status("VmRSS").c_str()) - rss, 16 * 1024) << "kB more after 200 more cycles";
}

} // namespace
} // namespace vek::shell
