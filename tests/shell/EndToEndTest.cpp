/*
 * Runs the built program from a shell command line and checks what a user or a script sees of it:
 * exit code, standard output, standard error, and the pictures and videos it leaves behind. Each
 * run gets a fresh ProgramRun with its own home folder, and results are read only after the
 * program has ended, so no test has to keep in step with a live process. A dump is one JSON object
 * per line, elements first and the page last; JsonLines parses it, and the tests take the page
 * from the back. Checks that depend on ffprobe, on the application's page or on its images skip
 * when these are absent.
 */
#include "ProgramRun.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <tuple>

namespace vek::shell {
namespace {

using testing::ProgramRun;
using testing::ShellQuote;

// Parses every line without exception. Anything else on standard output, even an empty line, makes
// parse throw and fails the test, so the tests using this also check that the dump is not mixed
// with other text.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// A headless run's time is virtual: the camera waits for the recorder, so a recording of N
// seconds holds exactly N times 30 frames, in every run and wherever it starts.
TEST(EndToEnd, AHeadlessRecordingHoldsEveryFrameOfItsVirtualTimeInEveryRun) {
    if (!testing::HaveProgram("ffprobe")) {
        GTEST_SKIP() << "ffprobe is not installed";
    }
    // Each row is the virtual time before the recording and its length. A frame lasts about 33.3
    // ms, so the start at 17 ms falls between two frames, where a count that depended on the
    // starting point would be off by one.
    const struct {
        int startMs;
        int seconds;
    } table[] = {{0, 1}, {17, 3}, {600, 3}};
    for (const auto& row : table) {
        // The second run has the same input and must give the same count; a result that depended
        // on the machine's load could differ between them.
        for (int run = 0; run < 2; ++run) {
            // Made anew inside the loop so that the folder holds the video of this run alone,
            // which the check for exactly one file relies on.
            ProgramRun program;
            auto script = program.WriteFile(
                "record.txt", "wait " + std::to_string(row.startMs) + "\nclick SwitchCameraVideoButton\n" +
                                  "click TakeButton\nwait " + std::to_string(row.seconds * 1000) +
                                  "\nclick TakeButton\nquit\n");
            auto result =
                program.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
            ASSERT_EQ(result.ExitCode, 0) << result.Err;
            std::vector<std::filesystem::path> videos;
            for (const auto& entry : std::filesystem::directory_iterator(program.Home() / "Videos" / "VEK")) {
                videos.push_back(entry.path());
            }
            ASSERT_EQ(videos.size(), 1u);
            // The options nw=1 and nk=1 drop the section wrapper and the key, so ffprobe prints
            // the bare number and stoi can read it from the start. For the row {17, 3} that has to
            // be 3 * 30 = 90, with no tolerance.
            auto probe = program.Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                     "stream=nb_read_frames -of default=nw=1:nk=1 " +
                                     ShellQuote(videos[0].string()));
            EXPECT_EQ(std::stoi(probe.Out), row.seconds * 30)
                << "from " << row.startMs << " ms for " << row.seconds << " s, run " << run;
            EXPECT_EQ(result.Err.find("lost"), std::string::npos) << result.Err;
        }
    }
}

TEST(EndToEnd, DumpThenQuitPrintsTheElementsAndThePageAndExitsZero) {
    ProgramRun run;
    auto script = run.WriteFile("script.txt", "# start-up state\ndump\nquit\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto lines = JsonLines(result.Out);
    // Has to stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(lines.back().contains("page"));
    // The bound i + 1 leaves out the last line, which is the page and has none of the element
    // keys.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].contains("element")) << lines[i];
        EXPECT_TRUE(lines[i].contains("type")) << lines[i];
        EXPECT_TRUE(lines[i].contains("Visibility")) << lines[i];
    }
    // The checks above need only the runner, so they come before this skip; the count of named
    // elements below needs the application.
    if (lines.back()["page"].is_null()) {
        GTEST_SKIP() << "the application is not part of this build; only the runner was checked";
    }
    size_t named = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // The comparison adds 1 for a named element and 0 for one whose name is empty.
        named += lines[i]["element"] != "";
    }
    EXPECT_EQ(named, 24u) << "24 named elements, and the unnamed ones by their place";
}

// The self-timer choices and the focus marker have no names: the dump tells them by type, parent
// and index, with the properties a script looks at.
TEST(EndToEnd, DumpShowsTheSelfTimerChoicesAndTheFocusMarker) {
    ProgramRun run;
    // "click tag:5" picks the choice whose Tag is 5, since it has no name to click by. The dump
    // follows the tap by only 50 ms, while the focus marker is on its canvas. There is no quit:
    // the program ends with the script.
    auto script = run.WriteFile("unnamed.txt", "wait 300\nclick TimerButton\nclick tag:5\nclick FocusButton\n"
                                               "wait 100\ntap 100 100\nwait 50\ndump\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto lines = JsonLines(result.Out);
    if (lines.empty() || lines.back()["page"].is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    std::vector<std::tuple<std::string, size_t, bool>> choices;
    std::vector<nlohmann::json> markers;
    for (const auto& line : lines) {
        // value() gives a default where a key is missing, as on the page line. The [] operator on
        // a constant JSON object requires the key to exist, so it is used only once the type has
        // matched.
        if (line.value("type", "") == "RadioButton") {
            EXPECT_EQ(line["element"], "");
            EXPECT_EQ(line["parent"], "TimerPanel");
            choices.emplace_back(line["Tag"], line["index"], line["IsChecked"]);
        }
        if (line.value("parent", "") == "FocusCanvas") {
            markers.push_back(line);
        }
    }
    using Choice = std::tuple<std::string, size_t, bool>;
    // Compares the whole list, so the order of the dump, the index within the panel and the
    // checked state are tested together: only the choice with Tag 5, at index 2, may be checked.
    EXPECT_EQ(choices,
              (std::vector<Choice>{{"0", 0, false}, {"3", 1, false}, {"5", 2, true}, {"10", 3, false}}));
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]["type"], "Ellipse");
    EXPECT_EQ(markers[0]["index"], 0);
    EXPECT_EQ(markers[0]["ActualWidth"], 80.0);
}

TEST(EndToEnd, ScriptFromStandardInput) {
    ProgramRun run;
    // The doubled backslash leaves \n for the shell's printf, which turns it into a newline. The
    // script has no quit, so the end of the input has to end the program, with exit code zero.
    auto result = run.Run("printf 'wait 100\\ndump\\n' | @VEK@ --cameras rear,front --headless --script -");
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(JsonLines(result.Out).back().contains("page"));
}

TEST(EndToEnd, BadCommandFailsWithItsLineNumber) {
    ProgramRun run;
    auto script = run.WriteFile("bad.txt", "wait 10\n\nfly away\nquit\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    EXPECT_NE(result.ExitCode, 0);
    EXPECT_NE(result.Err.find("line 3"), std::string::npos) << result.Err;
}

TEST(EndToEnd, HeadlessScreenshotIsAPngOfTheWindowSize) {
    ProgramRun run;
    auto shot = run.Home() / "start.png";
    auto exitShot = run.Home() / "exit.png";
    // Two ways to a picture are tested in one run: the script's screenshot command and the
    // --screenshot-on-exit option. Both must give the same size.
    auto script = run.WriteFile("shot.txt", "wait 200\nscreenshot " + shot.string() + "\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()) +
                          " --screenshot-on-exit " + ShellQuote(exitShot.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    for (const auto& path : {shot, exitShot}) {
        SDL_Surface* picture = IMG_Load(path.c_str());
        ASSERT_NE(picture, nullptr) << path << ": " << IMG_GetError();
        EXPECT_EQ(picture->w, 360);
        EXPECT_EQ(picture->h, 640);
        SDL_FreeSurface(picture);
    }
}

// Every image element of the page shows its icon: its rectangle in the screenshot is not flat.
TEST(EndToEnd, ScreenshotShowsTheIconsWhereTheLayoutPutsThem) {
    ProgramRun run;
    auto shot = run.Home() / "icons.png";
    // Nothing runs between the dump and the screenshot, so the rectangles in the dump belong to
    // the layout that the picture shows.
    auto script = run.WriteFile("icons.txt", "dump\nscreenshot " + shot.string() + "\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr);
    // IMG_Load returns whatever pixel format suits the file. Converting to a known format of 32
    // bits makes it valid to read the pixels as Uint32 below.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int checked = 0;
    for (const auto& line : JsonLines(result.Out)) {
        // Leaves out what cannot show an icon: hidden elements, images without a source and those
        // less than 8 wide. The test for "type" comes first because the page line lacks that key,
        // and the order of the conditions keeps the later lookups from running on it.
        if (!line.contains("type") || line["type"] != "Image" || line["Visibility"] != "Visible" ||
            line["Source"].is_null() || line["ActualWidth"].get<double>() < 8) {
            continue;
        }
        const auto& r = line["LayoutRect"];
        int x0 = static_cast<int>(r["X"].get<double>()), y0 = static_cast<int>(r["Y"].get<double>());
        int x1 = x0 + static_cast<int>(r["Width"].get<double>()),
            y1 = y0 + static_cast<int>(r["Height"].get<double>());
        int darkest = 255, brightest = 0;
        // The layout may place an element partly outside the window; clamping to the picture keeps
        // the pixel access within its memory.
        for (int y = std::max(y0, 0); y < std::min(y1, picture->h); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, picture->w); ++x) {
                // The pitch is the length of a row in bytes, including any padding, so a quarter
                // of it is the row length in 4-byte pixels. A row of 1440 bytes steps 360 pixels.
                Uint32 pixel = static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x];
                Uint8 red, green, blue;
                SDL_GetRGB(pixel, picture->format, &red, &green, &blue);
                int luma = (red + green + blue) / 3;
                darkest = std::min(darkest, luma);
                brightest = std::max(brightest, luma);
            }
        }
        // A flat area has a difference of 0, and an icon must stand out from its background by
        // more than 80. A darkest value of 20 and a brightest of 240 give 220 and pass. A
        // rectangle wholly outside the picture leaves 255 and 0, which gives -255 and fails.
        EXPECT_GT(brightest - darkest, 80) << line["element"] << " shows nothing";
        ++checked;
    }
    SDL_FreeSurface(picture);
    // Without an image the loop has tested nothing, so the test reports a skip instead of a pass.
    if (checked == 0) {
        GTEST_SKIP() << "the page shows no images in this build";
    }
}

// Checks only that the window is wider than high, unlike the 360 by 640 of the default profile,
// and that the program starts and exits with zero without any camera.
TEST(EndToEnd, DesktopProfileRunsLandscape) {
    ProgramRun run;
    auto shot = run.Home() / "desktop.png";
    auto result = run.Run("printf 'quit\\n' | @VEK@ --headless --script - --device desktop --cameras none "
                          "--screenshot-on-exit " +
                          ShellQuote(shot.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->w, picture->h);
    SDL_FreeSurface(picture);
}

TEST(EndToEnd, WithoutADisplayTheWindowedStartSaysHowToRunHeadless) {
    ProgramRun run;
    // Removes SDL_VIDEODRIVER as well as the two display variables, since a video driver named
    // there could let the window open without a display.
    auto result = run.Run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER @VEK@ --cameras rear,front");
    EXPECT_NE(result.ExitCode, 0);
    EXPECT_NE(result.Err.find("no display found"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("--headless --script"), std::string::npos) << result.Err;
}

TEST(EndToEnd, AnUnreachableDisplaySaysItCouldNotConnect) {
    ProgramRun run;
    // A display number no X server answers on. The leak check is off: the X library that failed
    // to connect keeps its allocations to the end of the process.
    auto result = run.Run("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:8731 "
                          "ASAN_OPTIONS=detect_leaks=0 @VEK@ --cameras rear,front");
    // Code 3 tells a failed display connection from the code 1 of a missing package folder, tested
    // further down.
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_NE(result.Err.find("vek-camera: could not connect to the display DISPLAY=:8731"),
              std::string::npos)
        << result.Err;
    // The two display errors exclude each other: a display that is set but does not answer must
    // not be reported as none found.
    EXPECT_EQ(result.Err.find("no display found"), std::string::npos) << result.Err;
}

// The search for real cameras runs beside the display's start: without a display it ends cleanly
// with the display's error, and the camera choice it made is not told (no window, no session).
TEST(EndToEnd, AnUnreachableDisplayWithCamerasAutoEndsWithTheDisplayErrorAlone) {
    ProgramRun run;
    auto result = run.Run("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:8731 "
                          "ASAN_OPTIONS=detect_leaks=0 @VEK@ --cameras auto");
    EXPECT_EQ(result.ExitCode, 3) << result.Err;
    EXPECT_NE(result.Err.find("vek-camera: could not connect to the display DISPLAY=:8731"),
              std::string::npos)
        << result.Err;
    // Neither message about the camera choice may appear, whether the search ended with the
    // simulated pair or with no camera at all.
    EXPECT_EQ(result.Err.find("using the simulated"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find("no real camera"), std::string::npos) << result.Err;
}

TEST(EndToEnd, AMissingPackageFolderNamesWhereItWasLookedFor) {
    ProgramRun run;
    // The binary alone in a folder of its own: neither bin/package nor ../share/vek-camera exists.
    auto alone = run.Home() / "alone" / "bin";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(VEK_CAMERA_BINARY, alone / "vek-camera");
    // Input comes from /dev/null, so a program that got as far as reading its script would find it
    // empty instead of waiting on the terminal.
    auto result = run.Run(ShellQuote((alone / "vek-camera").string()) +
                          " --cameras rear,front --headless --script - </dev/null");
    EXPECT_EQ(result.ExitCode, 1);
    // A result of 0 from rfind at position 0 means that the text starts with the program's name;
    // finding it later in the text would not do.
    EXPECT_EQ(result.Err.rfind("vek-camera: ", 0), 0u) << result.Err;
    EXPECT_NE(result.Err.find((alone / "package").string()), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find((run.Home() / "alone" / "share" / "vek-camera").string()), std::string::npos)
        << result.Err;
}

// Both lines are wrong in their own way: the first names a missing element, the second is no
// command. Both must be reported, so an element that is not found does not stop the script.
TEST(EndToEnd, ScriptErrorsBeginWithTheProgramName) {
    ProgramRun run;
    auto result = run.Run(
        "printf 'click NoSuchButton\\nfrobnicate\\n' | @VEK@ --cameras rear,front --headless --script -");
    EXPECT_NE(result.Err.find("vek-camera: script line 1: click NoSuchButton: no such element"),
              std::string::npos)
        << result.Err;
    EXPECT_NE(result.Err.find("vek-camera: script line 2:"), std::string::npos) << result.Err;
}

TEST(EndToEnd, HelpNamesTheKeysAndExitsZero) {
    ProgramRun run;
    auto result = run.Run("@VEK@ --help");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("Q, Escape"), std::string::npos) << result.Out;
}

TEST(EndToEnd, AScriptReproducesAFailedReleaseAtSuspensionAndInputWhileSuspended) {
    ProgramRun run;
    // The rear camera is told to fail its next StopPreview, which the suspension then runs into.
    // The click on the third line comes while suspended and is refused; the key press after the
    // resumption must take a photo as usual.
    auto script = run.WriteFile("script.txt", "camera rear fail-next StopPreview\n"
                                              "suspend\n"
                                              "click SwitchToFrontCameraButton\n"
                                              "resume\n"
                                              "key camera\n"
                                              "wait 500\n"
                                              "dump\n");
    auto result = run.Run("@VEK@ --cameras rear,front --headless --script " + ShellQuote(script.string()));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Err.find("StopPreview failed"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("script line 3: click SwitchToFrontCameraButton: refused, the application is "
                              "suspended"),
              std::string::npos)
        << result.Err;
    auto lines = JsonLines(result.Out);
    ASSERT_FALSE(lines.empty());
    const auto& page = lines.back()["page"];
    if (page.is_null()) {
        GTEST_SKIP() << "the application is not part of this build";
    }
    EXPECT_EQ(page["_currentCamera"], 2) << "the click while suspended took no camera";
    // The failed release must not keep the camera from previewing again after the resumption.
    EXPECT_EQ(page["_isPreviewing"], true);
    // One key press after the resumption, one photo.
    size_t photos = 0;
    // With the error_code a missing folder leaves the count at 0, so the comparison below reports
    // it instead of an exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(run.Home() / "Pictures" / "VEK", ignored)) {
        photos += entry.path().extension() == ".jpg";
    }
    EXPECT_EQ(photos, 1u);
}

} // namespace
} // namespace vek::shell
