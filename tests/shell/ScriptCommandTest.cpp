/*
 * Checks ParseScriptLine, which turns one line of script text into an optional variant of commands
 * and explains a refusal through an error string. A table of lines settles which forms are
 * accepted and which alternative they give, and the single tests look inside the parsed values.
 * Three outcomes are kept apart: a value with an empty error, no value with an error text, and no
 * value with an empty error for a line that holds no command.
 */
#include "shell/ScriptCommand.h"

#include <gtest/gtest.h>

namespace vek::shell {
namespace {

struct LineCase {
    const char* text;
    bool valid;
    // Tied to the order of the variant's alternatives, so reordering them breaks these rows even
    // when parsing is unchanged. Refused rows hold 0, which is not read.
    size_t index; // the variant alternative when valid
};

class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

// Value and error must exclude each other, since a caller tells a refused line from a skipped one
// by the error text alone.
TEST_P(ScriptLineTest, ParsesOrRefusesTheLine) {
    std::string error;
    auto parsed = ParseScriptLine(GetParam().text, error);
    if (GetParam().valid) {
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_EQ(parsed->index(), GetParam().index);
        EXPECT_TRUE(error.empty());
    } else {
        EXPECT_FALSE(parsed.has_value());
        EXPECT_FALSE(error.empty());
    }
}

// Rows sit on both sides of a limit where there is one: a wait of 3600000 passes and 3600001 does
// not. The twenty-digit wait exceeds 64 bits and must be refused, not wrapped into range. A
// screenshot path may contain a space, while a word after dump is an error.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptLineTest,
    ::testing::Values(
        LineCase{"click TakeButton", true, 0}, LineCase{"click tag:3", true, 0}, LineCase{"click", false, 0},
        LineCase{"click tag:", false, 0}, LineCase{"tap 10 20.5", true, 1}, LineCase{"tap 10", false, 0},
        LineCase{"tap x y", false, 0}, LineCase{"slide ZoomSlider 2.5", true, 2},
        LineCase{"slide ZoomSlider much", false, 0}, LineCase{"key camera", true, 3},
        LineCase{"key shutter", false, 0}, LineCase{"device-orientation 3", true, 4},
        LineCase{"device-orientation 6", false, 0}, LineCase{"device-orientation -1", false, 0},
        LineCase{"display-orientation LandscapeFlipped", true, 5},
        LineCase{"display-orientation Sideways", false, 0}, LineCase{"sound muted", true, 6},
        LineCase{"sound loud", false, 0}, LineCase{"suspend", true, 7}, LineCase{"resume", true, 8},
        LineCase{"wait 1500", true, 9}, LineCase{"wait -5", false, 0}, LineCase{"wait 1.5", false, 0},
        LineCase{"wait 3600000", true, 9}, LineCase{"wait 3600001", false, 0},
        LineCase{"wait 99999999999999999999", false, 0}, LineCase{"dump", true, 10},
        LineCase{"dump now", false, 0}, LineCase{"screenshot /tmp/a b.png", true, 11},
        LineCase{"screenshot", false, 0}, LineCase{"quit", true, 12}, LineCase{"launch", false, 0}));

TEST(ScriptLine, BlankLinesAndCommentsAreSkippedWithoutError) {
    // The last text shows that leading spaces are passed over before the comment sign is looked
    // for.
    for (const char* text : {"", "   ", "# a comment", "  # indented comment"}) {
        std::string error;
        EXPECT_FALSE(ParseScriptLine(text, error).has_value()) << text;
        EXPECT_TRUE(error.empty()) << text;
    }
}

TEST(ScriptLine, ClickByTagKeepsTheTagText) {
    std::string error;
    auto parsed = ParseScriptLine("click tag:10", error);
    ASSERT_TRUE(parsed);
    auto click = std::get<command::Click>(*parsed);
    EXPECT_TRUE(click.ByTag);
    // Name holds what follows the prefix, as text and not as a number; ByTag alone tells it from a
    // click by name.
    EXPECT_EQ(click.Name, "10");
}

// The table only asks for some error here; this pins that the message shows the expected form and
// says why the text was refused.
TEST(ScriptLine, AnEmptyTagIsRefusedAsAMissingTag) {
    std::string error;
    EXPECT_FALSE(ParseScriptLine("click tag:", error));
    EXPECT_NE(error.find("tag:TEXT"), std::string::npos) << error;
    EXPECT_NE(error.find("not empty"), std::string::npos) << error;
}

TEST(ScriptLine, DisplayOrientationCarriesThePlatformNumber) {
    std::string error;
    auto parsed = ParseScriptLine("display-orientation PortraitFlipped", error);
    ASSERT_TRUE(parsed);
    // The parser itself resolves the name to its number, so later code needs no table of names.
    EXPECT_EQ(std::get<command::DisplayOrientation>(*parsed).Value, 8);
}

} // namespace
} // namespace vek::shell

namespace vek::shell {
namespace {

TEST(ScriptLine, CameraLinesNameACameraAnActionAndAPortOperation) {
    // Three cameras, three actions and these 15 operations make 135 lines, each of which must come
    // back with its words unchanged.
    const char* operations[] = {"Open",           "StartPreview",  "StopPreview", "SetPreviewRotation",
                                "CapturePhoto",   "PrepareRecord", "StartRecord", "StopRecord",
                                "FinishRecord",   "Focus",         "LockFocus",   "UnlockFocus",
                                "SetFocusPreset", "SetRegions",    "ClearRegions"};
    for (const char* camera : {"rear", "front", "external"}) {
        for (const char* action : {"fail-next", "hold", "release"}) {
            for (const char* operation : operations) {
                std::string line = std::string("camera ") + camera + " " + action + " " + operation;
                std::string error;
                auto parsed = ParseScriptLine(line, error);
                ASSERT_TRUE(parsed.has_value()) << line << ": " << error;
                // get_if gives null for another alternative, so the assertion can name the
                // offending line where std::get would throw.
                auto* command = std::get_if<command::Camera>(&*parsed);
                ASSERT_TRUE(command) << line;
                EXPECT_EQ(command->Name, camera);
                EXPECT_EQ(command->Action, action);
                EXPECT_EQ(command->Operation, operation);
            }
        }
        std::string error;
        // This action takes no operation, hence its place outside the two inner loops.
        auto parsed = ParseScriptLine(std::string("camera ") + camera + " raise-failed", error);
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_EQ(std::get<command::Camera>(*parsed).Action, "raise-failed");
    }
}

// Names are matched whole and by case: a longer or lower-case spelling of StopPreview is refused,
// and so are a missing operation and a surplus word.
TEST(ScriptLine, ACameraLineWithAnUnknownNameActionOrOperationIsRefused) {
    for (const char* line :
         {"camera back hold StopPreview", "camera rear hold StopPreviewAsync", "camera rear hold stoppreview",
          "camera rear hold Close", "camera rear pause StopPreview", "camera rear hold",
          "camera rear raise-failed now", "camera rear fail-next Open twice", "camera", "camera rear"}) {
        std::string error;
        EXPECT_FALSE(ParseScriptLine(line, error).has_value()) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

} // namespace
} // namespace vek::shell
