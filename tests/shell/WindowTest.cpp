#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>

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
    double x =
        (*button)["LayoutRect"]["X"].get<double>() + (*button)["LayoutRect"]["Width"].get<double>() / 2;
    double y =
        (*button)["LayoutRect"]["Y"].get<double>() + (*button)["LayoutRect"]["Height"].get<double>() / 2;

    // Waits (bounded) for the window to be mapped, clicks the button, then presses Q over the
    // window: the X server hands both to the program in that order.
    // The leak check is off for the windowed program alone: the X, GL and D-Bus libraries that SDL
    // loads for a window keep allocations to the end of the process.
    std::string driver =
        "ASAN_OPTIONS=detect_leaks=0 @VEK@ --cameras rear,front --dump-on-exit & pid=$!; W=; for i in $(seq "
        "1 300); do "
        "W=$(xdotool search --onlyvisible --name '^VEK Camera$' 2>/dev/null | head -n1); "
        "[ -n \"$W\" ] && break; sleep 0.1; done; "
        "if [ -z \"$W\" ]; then kill $pid; echo 'the window never appeared' >&2; exit 90; fi; "
        "xdotool mousemove --window $W " +
        std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) +
        " click 1 key q; wait $pid";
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
        "ASAN_OPTIONS=detect_leaks=0 @VEK@ --cameras rear,front & pid=$!; W=; for i in $(seq 1 300); do "
        "W=$(xdotool search --onlyvisible --name '^VEK Camera$' 2>/dev/null | head -n1); "
        "[ -n \"$W\" ] && break; sleep 0.1; done; "
        "if [ -z \"$W\" ]; then kill $pid; echo 'the window never appeared' >&2; exit 90; fi; "
        "xprop -id $W WM_CLASS; xprop -id $W _NET_WM_ICON | head -n 1; "
        "xdotool mousemove --window $W 5 5 key q; wait $pid";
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
    double x =
        (*button)["LayoutRect"]["X"].get<double>() + (*button)["LayoutRect"]["Width"].get<double>() / 2;
    double y =
        (*button)["LayoutRect"]["Y"].get<double>() + (*button)["LayoutRect"]["Height"].get<double>() / 2;
    std::string driver =
        "ASAN_OPTIONS=detect_leaks=0 @VEK@ --cameras rear,front --dump-on-exit & pid=$!; W=; for i in $(seq 1 300); do "
        "W=$(xdotool search --onlyvisible --name '^VEK Camera$' 2>/dev/null | head -n1); "
        "[ -n \"$W\" ] && break; sleep 0.1; done; "
        "if [ -z \"$W\" ]; then kill $pid; echo 'the window never appeared' >&2; exit 90; fi; "
        "xdotool mousemove --window $W " +
        std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) +
        " key s click 1 key q; wait $pid";
    auto result = run.Run("xvfb-run -a -s '-screen 0 1024x768x24' sh -c " + testing::ShellQuote(driver));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto after = FindElement(result.Out, "");
    ASSERT_TRUE(after) << result.Out;
    EXPECT_EQ((*after)["page"]["_cameraMode"], true) << "the click reached the suspended page";
}

} // namespace
} // namespace vek::shell
