/*
 * Feeds argument lists to ParseCommandLine and checks both outcomes of the result. Accepted
 * arguments fill Options. Refusals, and requests that just print text such as --help, leave it
 * empty and carry a Message, an ExitCode and the MessageIsError flag. Tests that read option
 * values first assert that Options is set, because reading through an empty one would be
 * undefined. The tables pair an input with its expected result and stream that input into the
 * assertions, so a failing row names itself.
 */
#include "shell/ShellOptions.h"

#include <gtest/gtest.h>

namespace vek::shell {
namespace {

// Takes the list by value, so putting the program name in front changes a copy and the caller's
// rows stay as written. ParseCommandLine thus sees the shape of a real argv: Parse({"--help"})
// passes {"vek-camera", "--help"}.
ParsedCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vek-camera");
    return ParseCommandLine(args);
}

TEST(ShellOptions, DefaultsAreAPhoneWithAutomaticCamerasInAWindow) {
    auto parsed = Parse({});
    ASSERT_TRUE(parsed.Options);
    EXPECT_FALSE(parsed.Options->Headless);
    EXPECT_EQ(parsed.Options->Device, DeviceProfileName::Phone);
    // Real cameras when there are any, else the simulated rear and front pair.
    EXPECT_EQ(parsed.Options->CameraChoice, CameraSelection::Auto);
    EXPECT_EQ(parsed.Options->Cameras, (std::vector<std::string>{"rear", "front"}));
    EXPECT_FALSE(parsed.Options->CameraAccessDenied);
    EXPECT_EQ(parsed.Options->Microphone, MicrophoneChoice::Auto);
}

TEST(ShellOptions, ReadsEveryOption) {
    // --headless and --script are given together because each is refused without the other, as the
    // refusal table further down shows. The script value "-" must arrive unchanged as ScriptPath.
    auto parsed =
        Parse({"--headless", "--script", "-", "--device", "desktop", "--cameras", "external,rear",
               "--camera-access", "denied", "--screenshot-on-exit", "/tmp/x.png", "--microphone", "sim"});
    ASSERT_TRUE(parsed.Options) << parsed.Message;
    EXPECT_TRUE(parsed.Options->Headless);
    EXPECT_EQ(parsed.Options->ScriptPath, "-");
    EXPECT_EQ(parsed.Options->Device, DeviceProfileName::Desktop);
    // The list keeps the order typed, so "external,rear" must not come back with rear first.
    EXPECT_EQ(parsed.Options->Cameras, (std::vector<std::string>{"external", "rear"}));
    EXPECT_TRUE(parsed.Options->CameraAccessDenied);
    EXPECT_EQ(parsed.Options->ScreenshotOnExit, "/tmp/x.png");
    EXPECT_EQ(parsed.Options->Microphone, MicrophoneChoice::Simulated);
}

TEST(ShellOptions, MicrophoneChoices) {
    for (auto [text, choice] :
         std::vector<std::pair<std::string, MicrophoneChoice>>{{"auto", MicrophoneChoice::Auto},
                                                               {"none", MicrophoneChoice::None},
                                                               {"sim", MicrophoneChoice::Simulated}}) {
        auto parsed = Parse({"--microphone", text});
        ASSERT_TRUE(parsed.Options) << text;
        EXPECT_EQ(parsed.Options->Microphone, choice) << text;
    }
}

TEST(ShellOptions, NoneMeansNoCamera) {
    auto parsed = Parse({"--cameras", "none"});
    ASSERT_TRUE(parsed.Options);
    // "none" counts as a simulated choice with an empty list. Were it Auto, the default pair of
    // names would be expected instead of no camera.
    EXPECT_EQ(parsed.Options->CameraChoice, CameraSelection::Simulated);
    EXPECT_TRUE(parsed.Options->Cameras.empty());
}

TEST(ShellOptions, CamerasChooseAutomaticRealOrNamedSimulatedOnes) {
    struct Row {
        const char* value;
        CameraSelection choice;
        std::vector<std::string> simulated;
    };
    // Only auto carries names the user did not type: it keeps the rear and front pair to fall back
    // on, while real leaves the list empty. "rear,external" must give exactly those two in that
    // order.
    for (const Row& row :
         std::vector<Row>{{"auto", CameraSelection::Auto, {"rear", "front"}},
                          {"real", CameraSelection::Real, {}},
                          {"front", CameraSelection::Simulated, {"front"}},
                          {"rear,external", CameraSelection::Simulated, {"rear", "external"}}}) {
        auto parsed = Parse({"--cameras", row.value});
        ASSERT_TRUE(parsed.Options) << row.value << ": " << parsed.Message;
        EXPECT_EQ(parsed.Options->CameraChoice, row.choice) << row.value;
        EXPECT_EQ(parsed.Options->Cameras, row.simulated) << row.value;
    }
    // The real ones are not mixed with simulated names.
    EXPECT_FALSE(Parse({"--cameras", "real,rear"}).Options);
}

TEST(ShellOptions, RefusesWhatItDoesNotKnow) {
    // Rows cover unknown values, an unknown option, and --headless and --script each without its
    // partner. "granted" is refused although "denied" is accepted.
    for (auto args : std::vector<std::vector<std::string>>{{"--device", "tablet"},
                                                           {"--cameras", "rear,side"},
                                                           {"--camera-access", "granted"},
                                                           {"--microphone", "pulse"},
                                                           {"--headless"},
                                                           {"--script", "x.txt"},
                                                           {"--frobnicate"}}) {
        auto parsed = Parse(args);
        // args[0] is the option under test, not the program name, since Parse inserted that into
        // its own copy.
        EXPECT_FALSE(parsed.Options) << args[0];
        EXPECT_NE(parsed.ExitCode, 0) << args[0];
        EXPECT_TRUE(parsed.MessageIsError) << args[0];
    }
}

TEST(ShellOptions, CameraListsNeedEachNameOnceAndNoEmptyOne) {
    struct Case {
        std::string List;
        std::string Says; // what the refusal names; empty: accepted
    };
    // Empty names are caught wherever the comma leaves one: "rear," splits into "rear" and "", and
    // an empty value is itself one empty name. "front,rear,front" shows that duplicates need not
    // be neighbours, and "Rear" that names are case-sensitive.
    for (const auto& [list, says] : std::vector<Case>{{"rear,rear", "\"rear\" is named twice"},
                                                      {"front,rear,front", "\"front\" is named twice"},
                                                      {"rear,", "an empty camera name"},
                                                      {",rear", "an empty camera name"},
                                                      {"rear,,front", "an empty camera name"},
                                                      {"", "an empty camera name"},
                                                      {"none,rear", "\"none\" stands alone"},
                                                      {"rear,none", "\"none\" stands alone"},
                                                      {"Rear", "unknown camera \"Rear\""},
                                                      {"external,front,rear", ""},
                                                      {"front", ""}}) {
        auto parsed = Parse({"--cameras", list});
        if (says.empty()) {
            EXPECT_TRUE(parsed.Options) << list << ": " << parsed.Message;
            // An accepted row has no refusal to inspect, so the checks below are skipped.
            continue;
        }
        EXPECT_FALSE(parsed.Options) << list;
        EXPECT_EQ(parsed.ExitCode, 2) << list;
        EXPECT_TRUE(parsed.MessageIsError) << list;
        // A substring search, because the expected words follow the program name prefix in the
        // full message.
        EXPECT_NE(parsed.Message.find(says), std::string::npos) << list << ": " << parsed.Message;
    }
}

TEST(ShellOptions, EveryErrorBeginsWithTheProgramName) {
    for (auto args : std::vector<std::vector<std::string>>{
             {"--device", "tablet"}, {"--cameras", "rear,rear"}, {"--headless"}, {"--frobnicate"}}) {
        auto parsed = Parse(args);
        // rfind with position 0 can match only at the very start, so this is a starts-with test:
        // it yields 0 on a match and npos otherwise.
        EXPECT_EQ(parsed.Message.rfind("vek-camera: ", 0), 0u) << parsed.Message;
    }
}

TEST(ShellOptions, VersionPrintsTheProgramAndItsVersion) {
    auto parsed = Parse({"--version"});
    // No options although nothing went wrong: a caller has to look at ExitCode and MessageIsError
    // to tell this from a refusal.
    EXPECT_FALSE(parsed.Options);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_FALSE(parsed.MessageIsError);
    // Compared whole, including the single space and the final newline, so any extra text in the
    // output breaks it.
    EXPECT_EQ(parsed.Message, std::string("vek-camera ") + VEK_VERSION + "\n");
}

TEST(ShellOptions, HelpListsTheKeys) {
    auto parsed = Parse({"--help"});
    EXPECT_FALSE(parsed.Options);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_NE(parsed.Message.find("--headless"), std::string::npos);
    EXPECT_NE(parsed.Message.find("Space, Enter"), std::string::npos);
    EXPECT_NE(parsed.Message.find("Usage: vek-camera"), std::string::npos) << parsed.Message;
    EXPECT_NE(parsed.Message.find("--version"), std::string::npos);
}

} // namespace
} // namespace vek::shell
