#include "shell/ShellOptions.h"

#include <gtest/gtest.h>

namespace vek::shell {
namespace {

ParsedCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vek-camera");
    return ParseCommandLine(args);
}

TEST(ShellOptions, DefaultsAreAPhoneWithRearAndFrontCamerasInAWindow) {
    auto parsed = Parse({});
    ASSERT_TRUE(parsed.Options);
    EXPECT_FALSE(parsed.Options->Headless);
    EXPECT_EQ(parsed.Options->Device, DeviceProfileName::Phone);
    EXPECT_EQ(parsed.Options->Cameras, (std::vector<std::string>{"rear", "front"}));
    EXPECT_FALSE(parsed.Options->CameraAccessDenied);
    EXPECT_EQ(parsed.Options->Microphone, MicrophoneChoice::Auto);
}

TEST(ShellOptions, ReadsEveryOption) {
    auto parsed =
        Parse({"--headless", "--script", "-", "--device", "desktop", "--cameras", "external,rear",
               "--camera-access", "denied", "--screenshot-on-exit", "/tmp/x.png", "--microphone", "sim"});
    ASSERT_TRUE(parsed.Options) << parsed.Message;
    EXPECT_TRUE(parsed.Options->Headless);
    EXPECT_EQ(parsed.Options->ScriptPath, "-");
    EXPECT_EQ(parsed.Options->Device, DeviceProfileName::Desktop);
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
    EXPECT_TRUE(parsed.Options->Cameras.empty());
}

TEST(ShellOptions, RefusesWhatItDoesNotKnow) {
    for (auto args : std::vector<std::vector<std::string>>{{"--device", "tablet"},
                                                           {"--cameras", "rear,side"},
                                                           {"--camera-access", "granted"},
                                                           {"--microphone", "pulse"},
                                                           {"--headless"},
                                                           {"--script", "x.txt"},
                                                           {"--frobnicate"}}) {
        auto parsed = Parse(args);
        EXPECT_FALSE(parsed.Options) << args[0];
        EXPECT_NE(parsed.ExitCode, 0) << args[0];
        EXPECT_TRUE(parsed.MessageIsError) << args[0];
    }
}

TEST(ShellOptions, HelpListsTheKeys) {
    auto parsed = Parse({"--help"});
    EXPECT_FALSE(parsed.Options);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_NE(parsed.Message.find("--headless"), std::string::npos);
    EXPECT_NE(parsed.Message.find("Space, Enter"), std::string::npos);
}

} // namespace
} // namespace vek::shell
