// The built program killed at random instants while it takes photos (a traced child killed as it
// enters a system call picked at random), then started again: every photo in the folder is whole,
// nothing of ours is left over, and the gallery shows the latest photo whenever there is one.
#include "support/KillAtSyscall.h"
#include "support/ProcessRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace vek::shell {
namespace {

using testsupport::RunProgramTraced;
using testsupport::TracedRun;
namespace fs = std::filesystem;

// Photos and state that a killed run leaves under _home are what the next Restart starts from,
// since both launch the program with the same Environment().
class KilledRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer and not a literal.
        // _home is set only after it succeeds.
        std::string pattern = (fs::temp_directory_path() / "vek-killed-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _home = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(_home, ignored);
    }

    fs::path Script(const std::string& name, const std::string& text) {
        fs::path path = _home / name;
        std::ofstream(path) << text;
        return path;
    }
    std::vector<std::string> Environment() const {
        return {"HOME=" + _home.string(), "XDG_CONFIG_HOME=" + (_home / "config").string(),
                "XDG_DATA_HOME=" + (_home / "data").string(), "XDG_PICTURES_DIR=",
                // The leak checker cannot run in a traced process (a sanitizer build).
                "ASAN_OPTIONS=detect_leaks=0"};
    }
    // killAt counts system calls; the tests pass 0 for a run that goes to its own end. The output
    // goes to log.txt, which Log() reads back.
    TracedRun Traced(const fs::path& script, int killAt) {
        return RunProgramTraced(
            {VEK_CAMERA_BINARY, "--cameras", "rear,front", "--headless", "--script", script.string()},
            Environment(), (_home / "log.txt").string(), killAt);
    }
    // A normal start that only dumps: what the next start of the camera finds.
    nlohmann::json Restart() {
        auto script = Script("dump.txt", "dump\n");
        std::string out = (_home / "dump.txt.out").string();
        // Without this, a restart that printed nothing could be judged by the dump of the round
        // before.
        fs::remove(out);
        TracedRun run = RunProgramTraced(
            {VEK_CAMERA_BINARY, "--cameras", "rear,front", "--headless", "--script", script.string()},
            Environment(), out, 0);
        EXPECT_EQ(run.ExitCode, 0);
        std::ifstream in(out);
        // Starting from an object lets callers index "page" or "gallery" even when no such line
        // was printed: the missing key then reads as null.
        nlohmann::json result = nlohmann::json::object();
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, a line that is not JSON becomes a discarded value, which fails
            // is_object() and is passed over.
            auto value = nlohmann::json::parse(line, nullptr, false);
            if (value.is_object() && value.contains("page")) {
                result["page"] = value["page"];
            } else if (value.is_object() && value.value("element", "") == "GalleryButton") {
                result["gallery"] = value;
            }
        }
        return result;
    }
    std::string Log() const {
        std::ifstream in(_home / "log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path Photos() const { return _home / "Pictures" / "VEK"; }

    fs::path _home;
};

bool IsWholeJpeg(const fs::path& path) {
    // -regard-warnings turns a warning, such as one for a cut file, into a failing exit code. The
    // format is compared too, so a readable picture of another kind does not count.
    auto result = testsupport::Run({"identify", "-regard-warnings", "-format", "%m", path.string()});
    return result.ExitCode == 0 && result.Output == "JPEG";
}

TEST_F(KilledRun, KilledAtRandomInstantsWhileTakingPhotosItLosesAtMostThePhotoInProgress) {
    // Three clicks, hence the bound of three files per round further down.
    const std::string shots = "wait 100\nclick TakeButton\nwait 100\nclick TakeButton\nwait 100\n"
                              "click TakeButton\nwait 100\n";
    auto start = Script("start.txt", "wait 100\n");
    auto photos = Script("photos.txt", shots);
    // Two runs to the end measure the range for the kills: the system calls of a bare start, and
    // those of a start with three photos.
    TracedRun startOnly = Traced(start, 0);
    if (!startOnly.Started) {
        GTEST_SKIP() << startOnly.Why;
    }
    ASSERT_EQ(startOnly.ExitCode, 0) << Log();
    TracedRun whole = Traced(photos, 0);
    ASSERT_EQ(whole.ExitCode, 0);
    if (Restart()["page"].is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    // This also keeps the distribution below valid, since its lower bound must not exceed its
    // upper one.
    ASSERT_GT(whole.Syscalls, startOnly.Syscalls);

    const char* seedText = std::getenv("VEK_KILL_SEED");
    // The fixed default repeats the same random sequence on each run. A failure prints its seed,
    // which VEK_KILL_SEED can set again; the calls picked match only if the two measured counts
    // are the same too.
    unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20170304u;
    const char* roundsText = std::getenv("VEK_KILL_ROUNDS");
    int rounds = roundsText ? std::atoi(roundsText) : 12;
    std::mt19937 random(seed);
    // The instants fall among the calls of the photos, after the start-up.
    std::uniform_int_distribution<int> instant(startOnly.Syscalls - 50, whole.Syscalls);
    int kept = 0;
    for (int round = 0; round < rounds; ++round) {
        // Only the pictures are cleared. The config and data folders carry over, so each later
        // round starts on what the killed runs before it left there.
        fs::remove_all(_home / "Pictures");
        int k = instant(random);
        TracedRun run = Traced(photos, k);
        // The number of calls can differ a little from run to run, so k may lie past the end. Such
        // a run is not killed and has to finish with 0.
        ASSERT_TRUE(run.Killed || run.ExitCode == 0) << "seed " << seed << ", call " << k;
        // The restart comes before the listing on purpose: leftovers count only if they outlast
        // the next start.
        auto found = Restart();
        std::vector<std::string> names;
        if (fs::is_directory(Photos())) {
            for (const auto& entry : fs::directory_iterator(Photos())) {
                names.push_back(entry.path().filename().string());
            }
        }
        for (const auto& name : names) {
            // A leading dot marks a file as an unfinished one; directory_iterator lists such
            // hidden names too.
            EXPECT_EQ(name.front() == '.', false)
                << "left over: " << name << " (seed " << seed << ", call " << k << ")";
            EXPECT_TRUE(IsWholeJpeg(Photos() / name)) << name << " (seed " << seed << ", call " << k << ")";
        }
        EXPECT_LE(names.size(), 3u);
        kept += static_cast<int>(names.size());
        const auto& last = found["page"]["LastFileCreated"];
        if (names.empty()) {
            // The folder was emptied at the start of the round, so a path remembered from an
            // earlier round must not be reported as the latest photo.
            EXPECT_TRUE(last.is_null()) << last;
        } else {
            ASSERT_TRUE(last.is_string()) << "seed " << seed << ", call " << k;
            EXPECT_TRUE(IsWholeJpeg(last.get<std::string>()));
            EXPECT_EQ(found["gallery"]["Visibility"], "Visible") << "seed " << seed << ", call " << k;
        }
    }
    // The count shows how far the kills were spread: near 0 or near three per round means that few
    // fell between photos.
    std::printf("%d runs killed at random calls (seed %u) kept %d whole photos\n", rounds, seed, kept);
}

} // namespace
} // namespace vek::shell
