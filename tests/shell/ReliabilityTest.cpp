// The built program where the disk says no: a file-size limit and a full disk during photos. What
// it kept is read back with an independent reader (ImageMagick's identify).
#include "ProgramRun.h"

#include "support/ProcessRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace vek::shell {
namespace {

using testing::ProgramRun;
using testing::ShellQuote;

nlohmann::json PageLine(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    nlohmann::json page;
    while (std::getline(in, line)) {
        auto value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_object() && value.contains("page")) {
            page = value["page"];
        }
    }
    return page;
}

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
    auto limited = run.Run("ulimit -f 128; @VEK@ --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(limited.ExitCode, 0) << "a limit must not end the run (153 is SIGXFSZ)\n" << limited.Err;
    auto page = PageLine(limited.Out);
    if (page.is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    EXPECT_TRUE(page["LastFileCreated"].is_null()) << page;
    const auto photos = run.Home() / "Pictures" / "VEK";
    EXPECT_TRUE(NamesIn(photos).empty()) << ::testing::PrintToString(NamesIn(photos));

    // Without the limit the next run saves, and nothing of the failed photo is in its way.
    auto free = run.Run("@VEK@ --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(free.ExitCode, 0) << free.Err;
    auto names = NamesIn(photos);
    ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
    EXPECT_TRUE(IsWholeJpeg(photos / names[0]));
}

TEST(Reliability, AFullDiskKeepsThePhotosSavedAndLeavesNothingOfTheOneThatDidNotFit) {
    ProgramRun run;
    const auto photos = run.Home() / "Pictures";
    std::filesystem::create_directories(photos);
    // A private mount namespace with a small disk for the pictures: room for one photo, not two.
    auto probe = run.Run("unshare -m sh -c " +
                         ShellQuote("mount -t tmpfs -o size=320k tmpfs " + ShellQuote(photos.string())));
    if (probe.ExitCode != 0) {
        GTEST_SKIP() << "cannot mount a small disk here (needs root and mount namespaces): " << probe.Err;
    }
    auto script = run.WriteFile("photos.txt", "wait 200\nclick TakeButton\nwait 1000\nclick TakeButton\n"
                                              "wait 1000\nclick TakeButton\nwait 200\ndump\n");
    auto result = run.Run("unshare -m sh -c " +
                          ShellQuote("mount -t tmpfs -o size=320k tmpfs " + ShellQuote(photos.string()) +
                                     " && " + ShellQuote(VEK_CAMERA_BINARY) + " --headless --script " +
                                     ShellQuote(script.string()) + " && ls -a " +
                                     ShellQuote((photos / "VEK").string())));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto page = PageLine(result.Out);
    if (page.is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    // The listing of the small disk, taken before it went away with its namespace.
    std::vector<std::string> listed;
    std::istringstream in(result.Out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() != '{' && line != "." && line != "..") {
            listed.push_back(line);
        }
    }
    ASSERT_EQ(listed.size(), 1u) << "one photo fits, and nothing else is left: "
                                 << ::testing::PrintToString(listed);
    EXPECT_EQ(listed[0].rfind("VEKPhoto_", 0), 0u) << listed[0];
    ASSERT_TRUE(page["LastFileCreated"].is_string()) << page;
    EXPECT_EQ(std::filesystem::path(page["LastFileCreated"].get<std::string>()).filename().string(),
              listed[0]);
}

} // namespace
} // namespace vek::shell
