/*
 * Runs the built program headless with a script that records a three-second video, then probes the
 * saved .mp4 for its streams and decoded sound. RecordThreeSeconds does the run and finds the
 * file; the tests differ in the microphone option they pass and in what they expect of the result.
 * Between them they check the tone and its alignment with the picture, that two runs sound
 * identical, and whether an audio stream exists at all.
 */
#include "ProgramRun.h"
#include "support/AudioProbe.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vek::shell {
namespace {

using testing::ProgramRun;
using testing::ShellQuote;
using testsupport::ProbeStream;

// The first TakeButton click starts the recording and the second ends it, so the wait of 3000 ms
// between them sets the length. The last wait gives the program time to run on before it quits.
constexpr const char* ThreeSecondVideo = "click SwitchCameraVideoButton\n"
                                         "click TakeButton\n"
                                         "wait 3000\n"
                                         "click TakeButton\n"
                                         "wait 100\n"
                                         "quit\n";

struct Recorded {
    testing::ProgramResult Result;
    std::string Video; // empty when no video was saved
};

Recorded RecordThreeSeconds(const ProgramRun& run, const std::string& options) {
    auto script = run.WriteFile("video.txt", ThreeSecondVideo);
    Recorded recorded;
    recorded.Result = run.Run("@VEK@ --cameras rear,front --headless " + options + " --script " + ShellQuote(script.string()));
    std::filesystem::path folder = run.Home() / "Videos" / "VEK";
    // directory_iterator throws on a missing folder, so a run that saved nothing is caught here
    // and leaves Video empty for the caller to assert on. With several .mp4 files the last one
    // visited would win, in no defined order; the script makes one.
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".mp4") {
                recorded.Video = entry.path().string();
            }
        }
    }
    return recorded;
}

TEST(SoundEndToEnd, HeadlessThreeSecondVideoCarriesTheSimulatedToneAlignedWithThePicture) {
    ProgramRun run;
    Recorded recorded = RecordThreeSeconds(run, "--microphone sim");
    ASSERT_EQ(recorded.Result.ExitCode, 0) << recorded.Result.Err;
    ASSERT_FALSE(recorded.Video.empty()) << "no video saved";
    EXPECT_EQ(recorded.Result.Err.find("without sound"), std::string::npos) << recorded.Result.Err;

    auto video = ProbeStream(recorded.Video, "video");
    auto audio = ProbeStream(recorded.Video, "audio");
    ASSERT_TRUE(audio.Present);
    EXPECT_EQ(audio.CodecName, "aac");
    EXPECT_EQ(audio.SampleRate, 48000);
    EXPECT_EQ(audio.Channels, 1);
    // One frame at 30 per second, about 0.033 s. Length and end may be off by that much, while the
    // two starts must agree within a millisecond.
    constexpr double frame = 1.0 / 30;
    EXPECT_NEAR(audio.End - audio.Start, 3.0, frame);
    EXPECT_NEAR(audio.Start, video.Start, 0.001);
    EXPECT_NEAR(audio.End, video.End, frame);

    std::vector<float> samples = testsupport::DecodeSound(recorded.Video);
    // Two seconds at 48000 samples each, 96000 in all, must be there before the tone is measured
    // over them.
    ASSERT_GT(samples.size(), size_t{2 * 48000});
    // The tone at 1000 has to read between 0.08 and 0.12, while 1250 stays under 0.005. The second
    // probe rules out noise or a wrong pitch that would merely be loud.
    EXPECT_NEAR(testsupport::ToneAmplitude(samples, 4800, 2 * 48000, 1000, 48000), 0.1, 0.02);
    EXPECT_LT(testsupport::ToneAmplitude(samples, 4800, 2 * 48000, 1250, 48000), 0.005);
    // Sound from the start: nothing but the encoder's start-up frame is silent.
    EXPECT_TRUE(testsupport::SoundOnsets(recorded.Video, 0.1).empty());
}

TEST(SoundEndToEnd, HeadlessRecordingsSoundTheSameEveryRun) {
    ProgramRun first;
    ProgramRun second;
    Recorded a = RecordThreeSeconds(first, "--microphone sim");
    Recorded b = RecordThreeSeconds(second, "--microphone sim");
    ASSERT_FALSE(a.Video.empty()) << a.Result.Err;
    ASSERT_FALSE(b.Video.empty()) << b.Result.Err;
    std::vector<float> soundA = testsupport::DecodeSound(a.Video);
    // Two empty decodes would compare equal, so the first must hold samples for the exact
    // comparison below to mean anything.
    ASSERT_FALSE(soundA.empty());
    EXPECT_EQ(soundA, testsupport::DecodeSound(b.Video));
}

struct ChoiceCase {
    const char* Options;
    bool Sound;
};

class MicrophoneChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Without a system microphone, auto takes the simulated one that goes with the simulated cameras;
// none records silently and, being the user's choice, says nothing about it.
TEST_P(MicrophoneChoice, DecidesWhetherTheVideoHasSound) {
    ProgramRun run;
    Recorded recorded = RecordThreeSeconds(run, GetParam().Options);
    ASSERT_EQ(recorded.Result.ExitCode, 0) << recorded.Result.Err;
    ASSERT_FALSE(recorded.Video.empty());
    EXPECT_TRUE(ProbeStream(recorded.Video, "video").Present);
    EXPECT_EQ(ProbeStream(recorded.Video, "audio").Present, GetParam().Sound);
    EXPECT_EQ(recorded.Result.Err.find("without sound"), std::string::npos) << recorded.Result.Err;
}

// The test names come from Sound alone. They must be unique within the suite, so a third case
// needs a different way of naming.
INSTANTIATE_TEST_SUITE_P(Options, MicrophoneChoice,
                         ::testing::Values(ChoiceCase{"--microphone none", false}, ChoiceCase{"", true}),
                         [](const auto& info) { return info.param.Sound ? "Auto" : "None"; });

} // namespace
} // namespace vek::shell
