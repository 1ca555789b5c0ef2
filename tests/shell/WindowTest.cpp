#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace vek::shell {
namespace {

using testing::HaveProgram;
using testing::ProgramRun;

// The dump line of the element `name`; the page's line for an empty name.
std::optional<nlohmann::json> FindElement(const std::string& dump, const std::string& name) {
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        if (name.empty() ? j.contains("page") && j["page"].is_object()
                         : j.contains("element") && j["element"] == name) {
            return j;
        }
    }
    return std::nullopt;
}

// The centre of an element's layout rectangle, in window units.
std::pair<double, double> Centre(const nlohmann::json& element) {
    const nlohmann::json& rect = element["LayoutRect"];
    return {rect["X"].get<double>() + rect["Width"].get<double>() / 2,
            rect["Y"].get<double>() + rect["Height"].get<double>() / 2};
}

// Shell text that starts the windowed program with `arguments`, waits (bounded) until its window
// is mapped and shows the preview's first picture, runs `commands` ($W is the window) and waits
// for the program to end with its status. A click sent in the first instants after the window
// is mapped was seen to reach nothing now and then (about 1 in 10 runs under a loaded machine), so
// the input waits until the page is up, as a user's would. The program's messages follow the
// driver's standard error.
std::string WindowDriver(const std::string& arguments, const std::string& commands) {
    return "log=\"$HOME/program-err.txt\"; ASAN_OPTIONS=detect_leaks=0 VEK_REPORT_FIRST_FRAME=1 @VEK@ " +
           arguments +
           " 2>\"$log\" & pid=$!; W=; for i in $(seq 1 300); do "
           "W=$(xdotool search --onlyvisible --name '^VEK Camera$' 2>/dev/null | head -n1); "
           "[ -n \"$W\" ] && grep -q 'first preview frame' \"$log\" && break; W=; sleep 0.1; done; "
           "if [ -z \"$W\" ]; then kill $pid; cat \"$log\" >&2; "
           "echo 'the window never showed the preview' >&2; exit 90; fi; " +
           commands + "; wait $pid; status=$?; cat \"$log\" >&2; exit $status";
}

// The window under a virtual X server: a real click with xdotool reaches the page's handler.
TEST(Window, AClickInTheWindowReachesThePage) {
    if (!HaveProgram("xvfb-run") || !HaveProgram("xdotool")) {
        GTEST_SKIP() << "xvfb-run or xdotool is missing (apt-get install xvfb xauth xdotool): the window "
                        "test needs them";
    }
    ProgramRun run;
    // Where the button lies, from a headless run of the same window size.
    auto before = run.Run("printf 'dump\\n' | @VEK@ --cameras rear,front --headless --script -");
    ASSERT_EQ(before.ExitCode, 0) << before.Err;
    // The photo/video switch keeps its place while the camera comes up (the buttons of the top
    // row move as the torch button appears).
    auto button = FindElement(before.Out, "SwitchCameraVideoButton");
    auto page = FindElement(before.Out, "");
    if (!button || (*button)["Visibility"] != "Visible" || !page) {
        GTEST_SKIP() << "the page shows no SwitchCameraVideoButton in this build";
    }
    auto [x, y] = Centre(*button);

    // Waits (bounded) for the window to be mapped, clicks the button, then presses Q over the
    // window: the X server hands both to the program in that order.
    // The leak check is off for the windowed program alone: the X, GL and D-Bus libraries that SDL
    // loads for a window keep allocations to the end of the process.
    std::string driver = WindowDriver("--cameras rear,front --dump-on-exit",
                                      "xdotool mousemove --window $W " + std::to_string(static_cast<int>(x)) +
                                          " " + std::to_string(static_cast<int>(y)) + " click 1 key q");
    auto result = run.Run("xvfb-run -a -s '-screen 0 1024x768x24' sh -c " + testing::ShellQuote(driver));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto after = FindElement(result.Out, "");
    ASSERT_TRUE(after) << result.Out;
    EXPECT_EQ((*page)["page"]["_cameraMode"], true);
    EXPECT_EQ((*after)["page"]["_cameraMode"], false) << "the click should switch the page to video mode";
}

// What the desktop reads from the window: its class (the desktop entry's StartupWMClass) and the
// icon, read back with xprop from the X server.
TEST(Window, TheWindowCarriesTheApplicationIdAndIcon) {
    if (!HaveProgram("xvfb-run") || !HaveProgram("xdotool") || !HaveProgram("xprop")) {
        GTEST_SKIP()
            << "xvfb-run, xdotool or xprop is missing (apt-get install xvfb xauth xdotool x11-utils)";
    }
    ProgramRun run;
    std::string driver =
        WindowDriver("--cameras rear,front", "xprop -id $W WM_CLASS; xprop -id $W _NET_WM_ICON | head -n 1; "
                                             "xdotool mousemove --window $W 5 5 key q");
    auto result = run.Run("xvfb-run -a -s '-screen 0 1024x768x24' sh -c " + testing::ShellQuote(driver));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Out.find("WM_CLASS(STRING) = \"org.vek.Camera\", \"org.vek.Camera\""), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("Icon (128 x 128)"), std::string::npos) << result.Out;
}

// S suspends the application as leaving the screen does: a click that follows reaches nothing.
TEST(Window, ASuspendedWindowIgnoresAClick) {
    if (!HaveProgram("xvfb-run") || !HaveProgram("xdotool")) {
        GTEST_SKIP() << "xvfb-run or xdotool is missing (apt-get install xvfb xauth xdotool): the window "
                        "test needs them";
    }
    ProgramRun run;
    auto before = run.Run("printf 'dump\\n' | @VEK@ --cameras rear,front --headless --script -");
    ASSERT_EQ(before.ExitCode, 0) << before.Err;
    auto button = FindElement(before.Out, "SwitchCameraVideoButton");
    if (!button || (*button)["Visibility"] != "Visible") {
        GTEST_SKIP() << "the page shows no SwitchCameraVideoButton in this build";
    }
    auto [x, y] = Centre(*button);
    std::string driver = WindowDriver("--cameras rear,front --dump-on-exit",
                                      "xdotool mousemove --window $W " + std::to_string(static_cast<int>(x)) +
                                          " " + std::to_string(static_cast<int>(y)) + " key s click 1 key q");
    auto result = run.Run("xvfb-run -a -s '-screen 0 1024x768x24' sh -c " + testing::ShellQuote(driver));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto after = FindElement(result.Out, "");
    ASSERT_TRUE(after) << result.Out;
    EXPECT_EQ((*after)["page"]["_cameraMode"], true) << "the click reached the suspended page";
}

// Of the pixels in rows [top, bottom) brighter than `threshold` (text over a dark background), how
// many are one pixel thin: unlike both neighbours across or both above and below. A picture drawn at
// half the pixels and doubled has none; the soft edges of letters drawn at full size have many.
struct PixelCount {
    int Bright = 0;
    int Thin = 0;
};
PixelCount CountThinPixels(const std::vector<uint8_t>& rgba, int width, int top, int bottom, int threshold) {
    PixelCount count;
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
    auto same = [](const uint8_t* a, const uint8_t* b) { return std::equal(a, a + 3, b); };
    for (int y = std::max(top, 1); y < bottom - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const uint8_t* p = at(x, y);
            if (*std::max_element(p, p + 3) <= threshold) {
                continue;
            }
            ++count.Bright;
            bool thinAcross = !same(p, at(x - 1, y)) && !same(p, at(x + 1, y));
            bool thinDown = !same(p, at(x, y - 1)) && !same(p, at(x, y + 1));
            count.Thin += thinAcross || thinDown ? 1 : 0;
        }
    }
    return count;
}

// On a display of scale 2 (a Wayland compositor whose output doubles every unit), the window keeps
// the page's size in window units while it draws at the display's pixels: a click given in window
// units lands on its button, and the picture holds twice the units in each direction, its text drawn
// at that size rather than doubled from half of it. The compositor runs as a window of a virtual X
// server, whose pointer and keyboard are its seat.
TEST(Window, ADoubledDisplayGetsTheWholePictureAtItsPixels) {
    for (const char* program : {"weston", "xvfb-run", "xdotool", "convert", "identify"}) {
        if (!HaveProgram(program)) {
            GTEST_SKIP() << program
                         << " is missing (apt-get install weston xvfb xauth xdotool imagemagick): the "
                            "doubled-display test needs it";
        }
    }
    ProgramRun run;
    auto before = run.Run("printf 'dump\\n' | @VEK@ --cameras rear,front --headless --script -");
    ASSERT_EQ(before.ExitCode, 0) << before.Err;
    auto button = FindElement(before.Out, "SwitchCameraVideoButton");
    auto page = FindElement(before.Out, "");
    auto window = std::optional<nlohmann::json>();
    {
        std::istringstream in(before.Out);
        std::string line;
        if (std::getline(in, line)) {
            window = nlohmann::json::parse(line); // the root: the window's own size
        }
    }
    if (!button || (*button)["Visibility"] != "Visible" || !page || !window) {
        GTEST_SKIP() << "the page shows no SwitchCameraVideoButton in this build";
    }
    const int width = static_cast<int>((*window)["LayoutRect"]["Width"].get<double>());
    const int height = static_cast<int>((*window)["LayoutRect"]["Height"].get<double>());
    constexpr int kScale = 2;
    // The button's middle in the compositor's pixels: its output lies at the X screen's origin.
    const auto [unitX, unitY] = Centre(*button);
    const int x = kScale * static_cast<int>(unitX);
    const int y = kScale * static_cast<int>(unitY);

    const std::filesystem::path runtime = run.Home() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path shot = run.Home() / "window.png";
    const std::filesystem::path pixels = run.Home() / "window.rgba";
    // The kiosk shell gives the window the whole output (the page's own size) at its origin, and
    // the keyboard. The compositor is stopped by the pid started here; the program ends on Q, after
    // the click and S (suspend: the preview goes dark and the state line says so) in that order.
    std::string driver =
        "export XDG_RUNTIME_DIR=" + testing::ShellQuote(runtime.string()) +
        "; weston --backend=x11-backend.so --use-pixman --scale=" + std::to_string(kScale) +
        " --width=" + std::to_string(width) + " --height=" + std::to_string(height) +
        " --shell=kiosk-shell.so --no-config --socket=vek-wayland --log=\"$XDG_RUNTIME_DIR/weston.log\" "
        "& wp=$!; for i in $(seq 1 300); do [ -S \"$XDG_RUNTIME_DIR/vek-wayland\" ] && break; "
        "kill -0 $wp 2>/dev/null || break; sleep 0.1; done; "
        "if [ ! -S \"$XDG_RUNTIME_DIR/vek-wayland\" ]; then kill $wp 2>/dev/null; "
        "cat \"$XDG_RUNTIME_DIR/weston.log\" >&2; exit 77; fi; "
        "env -u DISPLAY WAYLAND_DISPLAY=vek-wayland SDL_VIDEODRIVER=wayland VEK_REPORT_FIRST_FRAME=1 "
        "ASAN_OPTIONS=detect_leaks=0 timeout 300 @VEK@ --cameras rear,front --dump-on-exit "
        "--screenshot-on-exit " +
        testing::ShellQuote(shot.string()) +
        " 2>\"$XDG_RUNTIME_DIR/app.err\" & ap=$!; "
        "for i in $(seq 1 300); do grep -q 'first preview frame' \"$XDG_RUNTIME_DIR/app.err\" && break; "
        "kill -0 $ap 2>/dev/null || break; sleep 0.1; done; "
        "if ! grep -q 'first preview frame' \"$XDG_RUNTIME_DIR/app.err\"; then kill $ap $wp; wait $ap; "
        "cat \"$XDG_RUNTIME_DIR/app.err\" >&2; echo 'the window never drew the preview' >&2; exit 90; fi; "
        "xdotool mousemove " +
        std::to_string(x) + " " + std::to_string(y) +
        " click 1 key s key q; wait $ap; status=$?; kill $wp; wait $wp; cat \"$XDG_RUNTIME_DIR/app.err\" "
        ">&2; "
        "[ $status -eq 0 ] || exit $status; "
        "identify -format '%w %h\\n' " +
        testing::ShellQuote(shot.string()) + " >&2 && convert " + testing::ShellQuote(shot.string()) +
        " -depth 8 rgba:" + testing::ShellQuote(pixels.string());
    auto result = run.Run("xvfb-run -a -s '-screen 0 " + std::to_string(kScale * width + 64) + "x" +
                          std::to_string(kScale * height + 64) + "x24' sh -c " + testing::ShellQuote(driver));
    if (result.ExitCode == 77) {
        GTEST_SKIP() << "weston could not start here:\n" << result.Err;
    }
    ASSERT_EQ(result.ExitCode, 0) << result.Err;

    // The click, given in window units, reached the button there.
    auto after = FindElement(result.Out, "");
    ASSERT_TRUE(after) << result.Out;
    EXPECT_EQ((*page)["page"]["_cameraMode"], true);
    EXPECT_EQ((*after)["page"]["_cameraMode"], false) << "the click did not land on the video switch";
    // The layout stayed in window units.
    std::istringstream out(result.Out);
    std::string first;
    std::getline(out, first);
    auto root = nlohmann::json::parse(first);
    EXPECT_EQ(root["LayoutRect"]["Width"].get<double>(), width);
    EXPECT_EQ(root["LayoutRect"]["Height"].get<double>(), height);

    // The screenshot holds the window's pixels: twice its units in each direction.
    const std::string expectedSize =
        std::to_string(kScale * width) + " " + std::to_string(kScale * height) + "\n";
    EXPECT_NE(result.Err.find(expectedSize), std::string::npos) << result.Err;
    std::ifstream in(pixels, std::ios::binary);
    std::vector<uint8_t> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rgba.size(), static_cast<size_t>(kScale * width) * kScale * height * 4);
    // The middle third of the suspended window holds the dark preview and the state line's text.
    PixelCount text =
        CountThinPixels(rgba, kScale * width, kScale * height / 3, kScale * height * 2 / 3, 0x60);
    EXPECT_GT(text.Bright, 100) << "no text in the middle of the window";
    EXPECT_GT(text.Thin * 10, text.Bright)
        << text.Thin << " of " << text.Bright
        << " pixels of the text are one pixel thin: it was drawn at half the pixels and doubled";
}

} // namespace
} // namespace vek::shell
