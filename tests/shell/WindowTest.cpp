#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>

namespace vek::shell {
namespace {

using testing::HaveProgram;
using testing::ProgramRun;

std::optional<nlohmann::json> FindElement(const std::string& dump, const std::string& name) {
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        if (j.contains("element") && j["element"] == name) {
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
    auto before = run.Run("printf 'dump\\n' | @VEK@ --headless --script -");
    ASSERT_EQ(before.ExitCode, 0) << before.Err;
    auto button = FindElement(before.Out, "TimerButton");
    auto panel = FindElement(before.Out, "TimerPanel");
    if (!button || !panel || (*button)["Visibility"] != "Visible") {
        GTEST_SKIP() << "the page shows no TimerButton in this build";
    }
    double x =
        (*button)["LayoutRect"]["X"].get<double>() + (*button)["LayoutRect"]["Width"].get<double>() / 2;
    double y =
        (*button)["LayoutRect"]["Y"].get<double>() + (*button)["LayoutRect"]["Height"].get<double>() / 2;

    // Waits (bounded) for the window to be mapped, clicks the button, then presses Q over the
    // window: the X server hands both to the program in that order.
    std::string driver =
        "@VEK@ --dump-on-exit & pid=$!; W=; for i in $(seq 1 300); do "
        "W=$(xdotool search --onlyvisible --name '^VEK Camera$' 2>/dev/null | head -n1); "
        "[ -n \"$W\" ] && break; sleep 0.1; done; "
        "if [ -z \"$W\" ]; then kill $pid; echo 'the window never appeared' >&2; exit 90; fi; "
        "xdotool mousemove --window $W " +
        std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) +
        " click 1 key q; wait $pid";
    auto result = run.Run("xvfb-run -a -s '-screen 0 1024x768x24' sh -c " + testing::ShellQuote(driver));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    auto after = FindElement(result.Out, "TimerPanel");
    ASSERT_TRUE(after) << result.Out;
    EXPECT_NE((*after)["Visibility"], (*panel)["Visibility"])
        << "the click on TimerButton should toggle TimerPanel";
}

} // namespace
} // namespace vek::shell
