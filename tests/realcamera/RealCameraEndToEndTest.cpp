// The built vek-camera, headless, on a virtual camera node of a private PipeWire session: it finds
// the node, previews it, takes its pictures as photos and videos, and lets the camera go when the
// node's process is killed. Independent readers (ImageMagick, ffprobe, ffmpeg) check the files.
#include "support/PipeWireSession.h"
#include "support/ProcessRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <filesystem>
#include <random>
#include <sstream>

namespace vek::testsupport {
namespace {

using namespace std::chrono_literals;

// This bounds each ReadUntil and Wait below. It has to exceed the longest script's own waits,
// which add up to 3000 + 700 + 200 + 3000 + 1000 = 7900 ms before the second dump, with time left
// for a busy machine.
constexpr auto kLimit = 30s;

// A throwaway home folder that lives as long as the object. The tests declare it before the
// client, so the client is destroyed first and the folder is removed only after that. The number
// from random_device keeps simultaneous runs apart.
struct Home {
    Home() {
        std::random_device random;
        Path = std::filesystem::temp_directory_path() / ("vek-real-camera-" + std::to_string(random()));
        std::filesystem::create_directories(Path / "config");
        std::filesystem::create_directories(Path / "data");
    }
    ~Home() {
        // The error_code overload keeps a failed removal from throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    ClientOptions Options() const {
        ClientOptions options;
        options.Environment = {{"HOME", Path.string()},
                               {"XDG_CONFIG_HOME", (Path / "config").string()},
                               {"XDG_DATA_HOME", (Path / "data").string()},
                               {"XDG_PICTURES_DIR", ""},
                               {"XDG_VIDEOS_DIR", ""}};
        // Both pipes are needed: the tests write the script to standard input, which the program
        // reads because of "--script -", and take the dumps from standard output.
        options.PipeInput = true;
        options.PipeOutput = true;
        return options;
    }
    // Searches every level below the folder, so callers need not know the subfolder a picture is
    // stored in. The extension includes its dot. A folder that does not exist gives an empty list
    // rather than an exception, and the caller's size check then reports it together with the log.
    std::vector<std::filesystem::path> Files(const std::string& folder, const std::string& extension) const {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Path / folder, ignored)) {
            if (entry.path().extension() == extension) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    std::filesystem::path Path;
};

// The "page" objects of the dump lines printed so far.
std::vector<nlohmann::json> Pages(const std::string& output) {
    std::vector<nlohmann::json> pages;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // A dump also prints lines for elements; this cheap text test skips them, so only the page
        // lines are parsed. The result is in print order, so index 0 is the first dump.
        if (line.find("\"page\"") != std::string::npos) {
            pages.push_back(nlohmann::json::parse(line)["page"]);
        }
    }
    return pages;
}

// The mean colour of a picture file as ImageMagick reads it: {red, green, blue} in 0..255.
std::vector<int> MeanColour(const std::filesystem::path& picture) {
    // The "!" makes ImageMagick ignore the aspect ratio, so the whole picture shrinks to a single
    // pixel, its average. The r, g and b of an fx expression run from 0 to 1, hence the factor
    // 255: a red of 0.8 prints as 204.
    auto result = testsupport::Run({"convert", picture.string(), "-resize", "1x1!", "-depth", "8", "-format",
                                    "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"});
    std::istringstream in(result.Output);
    // If convert prints nothing, all three stay at -1. The checks for little green and blue would
    // still pass then, but the check for red above 180 fails, so an unreadable picture is not
    // taken for a red one.
    std::vector<int> rgb(3, -1);
    in >> rgb[0] >> rgb[1] >> rgb[2];
    return rgb;
}

// Ends every command with a newline, the last one too, so that the next Write starts on a line of
// its own.
std::string Script(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += std::string(line) + "\n";
    }
    return text;
}

// GoogleTest builds a new fixture for each test, so each gets its own session and a node published
// in one test cannot be found by another. A skip in SetUp also keeps the test body from running.
class RealCamera : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto& problem = _session.Problem()) {
            GTEST_SKIP() << "no private PipeWire session: " << *problem;
        }
        for (const char* reader : {"convert", "ffprobe", "ffmpeg"}) {
            // "command -v" is built into the shell, so it has to go through sh; its exit code is
            // non-zero when the program is not on the path.
            if (testsupport::Run({"sh", "-c", std::string("command -v ") + reader}).ExitCode != 0) {
                GTEST_SKIP() << reader << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
    }
    PipeWireSession _session;
};

TEST_F(RealCamera, TheProgramPreviewsPhotographsAndRecordsTheNodeAndLetsGoWhenItDies) {
    CameraNode node;
    node.Name = "VEK red camera";
    node.Pattern = "red"; // nothing like the simulated cameras' pattern
    std::string problem;
    auto provider = _session.PublishCamera(node, &problem);
    ASSERT_TRUE(provider) << problem;

    Home home;
    auto app = _session.StartClient({VEK_CAMERA_BINARY, "--cameras", "real", "--headless", "--script", "-"},
                                    home.Options());
    ASSERT_TRUE(app);
    // Real cameras run in real time: each wait passes on the wall clock. The first gives a busy
    // machine time to start GStreamer and the stream (a start may take up to three seconds).
    app->Write(
        Script({"wait 3000", "dump", "click TakeButton", "wait 700", "click SwitchCameraVideoButton",
                "wait 200", "click TakeButton", "wait 3000", "click TakeButton", "wait 1000", "dump"}));
    // Waiting for the second page line means the whole first script has run: the photo is taken
    // and the recording was stopped a second earlier. Killing the node before that would cut the
    // video short.
    std::string output = app->ReadUntil("\"page\"", 2, kLimit);
    auto pages = Pages(output);
    ASSERT_EQ(pages.size(), 2u) << app->Log();
    EXPECT_EQ(pages[0]["_isInitialized"], true) << app->Log();
    EXPECT_EQ(pages[0]["_isPreviewing"], true) << app->Log();
    EXPECT_EQ(pages[0]["_externalCamera"], true) << "a node without a location is an external camera";

    // The unplugging: the provider dies; within a second the page has let the camera go.
    provider->Kill(SIGKILL);
    app->Write(Script({"wait 1000", "dump", "quit"}));
    // The count and the parsed pages cover everything printed since the start, so the dump after
    // the kill is the third page, at index 2.
    output = app->ReadUntil("\"page\"", 3, kLimit);
    app->CloseInput();
    int status = app->Wait(kLimit);
    pages = Pages(output);
    ASSERT_EQ(pages.size(), 3u) << app->Log();
    EXPECT_EQ(pages[2]["_isPreviewing"], false);
    EXPECT_EQ(pages[2]["_isInitialized"], false);
    EXPECT_EQ(pages[2]["_mediaCapture"], false);
    EXPECT_NE(app->Log().find("VEK red camera' was disconnected"), std::string::npos) << app->Log();
    EXPECT_EQ(status, 0) << app->Log();

    // The photo: a JPEG of the stream's size showing the node's red picture.
    auto photos = home.Files("Pictures", ".jpg");
    // Three clicks on TakeButton leave one photo: the first comes before the switch to video, and
    // the other two start and stop the recording.
    ASSERT_EQ(photos.size(), 1u) << app->Log();
    auto size = testsupport::Run({"identify", "-format", "%m %w %h", photos[0].string()});
    EXPECT_EQ(size.Output, "JPEG 1280 720");
    auto photoColour = MeanColour(photos[0]);
    // The limits leave room for what JPEG and the conversion between colour spaces do to a pure
    // red, while still ruling out grey or a picture of several colours.
    EXPECT_GT(photoColour[0], 180) << photoColour[0] << " " << photoColour[1] << " " << photoColour[2];
    EXPECT_LT(photoColour[1], 60);
    EXPECT_LT(photoColour[2], 60);

    // The video: three seconds of the node's 30 frames a second, the node's picture in them.
    auto videos = home.Files("Videos", ".mp4");
    ASSERT_EQ(videos.size(), 1u) << app->Log();
    auto probe = testsupport::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                   "-show_entries", "stream=width,height,nb_read_frames", "-of",
                                   "default=noprint_wrappers=1", videos[0].string()});
    EXPECT_NE(probe.Output.find("width=1280"), std::string::npos) << probe.Output;
    EXPECT_NE(probe.Output.find("height=720"), std::string::npos) << probe.Output;
    auto at = probe.Output.find("nb_read_frames=");
    ASSERT_NE(at, std::string::npos) << probe.Output;
    // "nb_read_frames=" is 15 characters long, so the number starts at that offset; stoi stops at
    // the first character that is not a digit. From "nb_read_frames=90" it reads 90.
    int frames = std::stoi(probe.Output.substr(at + 15));
    // The recording is timed by the wall clock, so the count is not exact: 3 s at 30 frames a
    // second is 90, with ten frames allowed either way.
    EXPECT_GE(frames, 80) << "about 90 frames\n" << app->Log() << provider->Log();
    EXPECT_LE(frames, 100) << "about 90 frames";
    auto still = home.Path / "middle.png";
    // 1.5 s is the middle of the recording, far from a first or last frame that might differ. The
    // frame is written as PNG, which adds no loss of its own before the colour is measured.
    ASSERT_EQ(testsupport::Run({"ffmpeg", "-v", "error", "-ss", "1.5", "-i", videos[0].string(), "-frames:v",
                                "1", still.string()})
                  .ExitCode,
              0);
    auto videoColour = MeanColour(still);
    EXPECT_GT(videoColour[0], 180) << videoColour[0] << " " << videoColour[1] << " " << videoColour[2];
    EXPECT_LT(videoColour[1], 60);
    EXPECT_LT(videoColour[2], 60);
}

TEST_F(RealCamera, AutoTakesTheRealCameraWhenThereIsOneAndTheSimulatedPairWhenNot) {
    Home home;
    {
        // No node: the simulated pair, said once on standard error.
        auto app = _session.StartClient({VEK_CAMERA_BINARY, "--headless", "--script", "-"}, home.Options());
        ASSERT_TRUE(app);
        app->Write(Script({"wait 200", "dump", "quit"}));
        auto pages = Pages(app->ReadUntil("\"page\"", 1, kLimit));
        app->CloseInput();
        // The first client has ended before the node is published further down, so its camera
        // choice cannot be affected by it.
        EXPECT_EQ(app->Wait(kLimit), 0) << app->Log();
        ASSERT_EQ(pages.size(), 1u) << app->Log();
        EXPECT_EQ(pages[0]["_isPreviewing"], true);
        EXPECT_EQ(pages[0]["_externalCamera"], false) << "the simulated rear camera";
        EXPECT_NE(app->Log().find("no real camera found; using the simulated rear and front cameras"),
                  std::string::npos)
            << app->Log();
    }
    CameraNode node;
    node.Name = "VEK auto camera";
    std::string problem;
    auto provider = _session.PublishCamera(node, &problem);
    ASSERT_TRUE(provider) << problem;
    {
        auto app = _session.StartClient({VEK_CAMERA_BINARY, "--headless", "--script", "-"}, home.Options());
        ASSERT_TRUE(app);
        // A real stream needs wall-clock time to start, hence 3000 ms here against 200 ms for the
        // simulated pair above.
        app->Write(Script({"wait 3000", "dump", "quit"}));
        auto pages = Pages(app->ReadUntil("\"page\"", 1, kLimit));
        app->CloseInput();
        EXPECT_EQ(app->Wait(kLimit), 0) << app->Log();
        ASSERT_EQ(pages.size(), 1u) << app->Log();
        EXPECT_EQ(pages[0]["_isPreviewing"], true) << app->Log();
        EXPECT_EQ(pages[0]["_externalCamera"], true) << "the node, which has no location";
        EXPECT_EQ(app->Log().find("simulated"), std::string::npos) << app->Log();
    }
}

// With "--cameras real" a missing camera does not bring in the simulated pair, as the automatic
// choice does: the page stays without a preview, and the program still runs its script and exits
// with zero.
TEST_F(RealCamera, RealWithoutACameraSaysSoAndShowsNoPreview) {
    Home home;
    auto app = _session.StartClient({VEK_CAMERA_BINARY, "--cameras", "real", "--headless", "--script", "-"},
                                    home.Options());
    ASSERT_TRUE(app);
    app->Write(Script({"wait 200", "dump", "quit"}));
    auto pages = Pages(app->ReadUntil("\"page\"", 1, kLimit));
    app->CloseInput();
    EXPECT_EQ(app->Wait(kLimit), 0) << app->Log();
    ASSERT_EQ(pages.size(), 1u) << app->Log();
    EXPECT_EQ(pages[0]["_isPreviewing"], false);
    EXPECT_NE(app->Log().find("no real camera is connected"), std::string::npos) << app->Log();
}

} // namespace
} // namespace vek::testsupport
