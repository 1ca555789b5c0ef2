/*
 * Feeds an Mp4Recorder with numbered pictures and a synthetic microphone, finishes or kills the
 * recording, and then measures the file from outside with ffprobe and a decoder. The microphone's
 * samples and time stamps are both computed from a block number, so where each sound belongs on
 * the picture's timeline is known exactly. Pictures and sound are pushed in capture order, and the
 * pushing loops hold back until the recorder has nearly caught up. The cases vary the channel
 * count, the start and end of the sound, the clocks of both devices and the recording's length.
 */
#include "CodecTestSupport.h"

#include "platform/media/codec/Mp4Recorder.h"
#include "support/AudioProbe.h"
#include "support/ProcessRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <thread>

namespace vek::media {
namespace {

using testing::MakeFrame;
using testing::ScratchFolder;
using testsupport::ProbeStream;

// Samples per second and per block: 480 / 48000 makes a block 10 ms long, so 100 blocks fill a
// second when there is no skew.
constexpr int Rate = 48000;
constexpr int BlockFrames = 480;
// The test's tone: 1 kHz at -20 dBFS (peak 0.1), sample n of the microphone's own count.
double Tone(int64_t n) {
    // The phase comes from the absolute sample number, so the tone runs on without a jump from one
    // block to the next. One period is 48 samples.
    return 0.1 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n) / Rate);
}

// A microphone of the test's own: block k holds samples [k * 480, (k + 1) * 480) of `signal`,
// stamped by a sample clock that runs `skewPpm` fast against the camera's clock.
struct TestMicrophone {
    // The same signal goes to every channel, so mono and stereo recordings can be held to the same
    // amplitude.
    int Channels = 1;
    // Parts per million by which the sample clock runs fast; a negative value makes it slow.
    double SkewPpm = 0;
    // Maps the microphone's own sample number to a value. It takes no time, so skew changes only
    // the stamps and never the samples.
    std::function<double(int64_t)> Signal = Tone;

    // The true rate measured in camera seconds: a skew of 1000 gives 48000 * 1.001 = 48048
    // samples.
    double FramesPerSecond() const { return Rate * (1.0 + SkewPpm / 1e6); }
    // Computed afresh from the block number rather than by adding up rounded block lengths, so the
    // rounding error stays below a microsecond even after ten minutes. Block 100 starts at 1 000
    // 000 us without skew and at 999 001 us with a skew of 1000.
    int64_t BlockStartUs(int64_t block) const {
        return std::llround(static_cast<double>(block) * BlockFrames * 1e6 / FramesPerSecond());
    }
    // The stamp belongs to the block's first sample. Samples are interleaved: a stereo block holds
    // 960 values, the left and right value of each instant side by side.
    hardware::AudioBlockPtr Block(int64_t block) const {
        auto audio = std::make_shared<hardware::AudioBlock>();
        audio->Channels = Channels;
        audio->TimestampUs = BlockStartUs(block);
        for (int i = 0; i < BlockFrames; ++i) {
            float value = static_cast<float>(Signal(block * BlockFrames + i));
            for (int c = 0; c < Channels; ++c) {
                audio->Samples.push_back(value);
            }
        }
        return audio;
    }
};

// Polls until the recorder has dealt with `frames` pictures in total since it was opened. Dropped
// pictures count too, as the wait would otherwise never end after a drop. The caller must have
// pushed at least that many.
void WaitUntilDone(const Mp4Recorder& recorder, int64_t frames) {
    while (recorder.FramesWritten() + recorder.FramesDropped() < frames) {
        std::this_thread::yield();
    }
}

// Records frames [firstFrame, lastFrame) at `fps` and, in capture order with them, the blocks of
// `microphone` that begin at or after `soundFromUs` and end by the last frame's end (or by
// `soundUntilUs`, when the microphone ends there).
void Record(Mp4Recorder& recorder, int width, int height, int fps, int firstFrame, int lastFrame,
            const TestMicrophone& microphone, int64_t soundFromUs = 0, int64_t soundUntilUs = INT64_MAX) {
    // The recorder's counters run on across calls, so a second Record on the same recorder has to
    // count its progress from here.
    const int64_t done = recorder.FramesWritten() + recorder.FramesDropped();
    int64_t block = 0;
    // Blocks are numbered from the microphone's start, so a later call finds its place by time:
    // 500 000 us gives block 50 without skew.
    while (microphone.BlockStartUs(block) < soundFromUs) {
        ++block;
    }
    for (int index = firstFrame; index < lastFrame; ++index) {
        // Multiplying before dividing keeps the frame ends from drifting: at 30 fps the third
        // frame ends at exactly 100 000 us, not at 3 * 33 333.
        int64_t frameEndUs = static_cast<int64_t>(index + 1) * 1000000 / fps;
        recorder.PushFrame(MakeFrame(width, height, index, fps));
        // The start of block + 1 is the end of this block, so only blocks that are complete by the
        // frame's end are pushed. At 30 fps the first frame ends at 33 333 us and takes blocks 0
        // to 2; block 3 ends at 40 000 us and follows the second frame.
        while (microphone.BlockStartUs(block + 1) <= std::min(frameEndUs, soundUntilUs)) {
            recorder.PushAudio(microphone.Block(block++));
        }
        // Leaves at most two of this call's pictures unfinished: after the fifth push it waits for
        // three. Without this the loop would run far ahead of the encoder and pictures could be
        // dropped. For the first two pictures the target is no higher than `done`, so there is no
        // wait.
        WaitUntilDone(recorder, done + index - firstFrame + 1 - 2);
    }
}

struct ChannelCase {
    int Channels;
};

// Runs the same recording once in mono and once in stereo.
class SoundTrack : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(SoundTrack, IsAac48kHzBesideTheVideoAsLongAsItWithTheTone) {
    const int channels = GetParam().Channels;
    ScratchFolder folder;
    std::string path = folder.File("sound.mp4");
    Mp4RecorderSettings settings{path, 176, 144, 30, 360};
    settings.AudioChannels = channels;
    auto recorder = Mp4Recorder::Open(settings);
    // 90 pictures at 30 fps last 3 s, and 300 blocks of sound cover exactly the same span.
    Record(*recorder, 176, 144, 30, 0, 90, TestMicrophone{channels});
    recorder->Finish();

    auto video = ProbeStream(path, "video");
    auto audio = ProbeStream(path, "audio");
    ASSERT_TRUE(video.Present);
    ASSERT_TRUE(audio.Present);
    EXPECT_EQ(audio.CodecName, "aac");
    EXPECT_EQ(audio.SampleRate, 48000);
    EXPECT_EQ(audio.Channels, channels);
    // The bit rate depends on the signal and the encoder, so anything from 96 to 160 kbit/s
    // passes.
    EXPECT_NEAR(static_cast<double>(audio.BitRate), 128000.0, 32000.0);
    constexpr double frame = 1.0 / 30;
    EXPECT_NEAR(audio.Start, video.Start, 0.001);
    EXPECT_NEAR(audio.End - audio.Start, 3.0, frame);
    EXPECT_NEAR(audio.End, video.End, frame);

    std::vector<float> samples = testsupport::DecodeSound(path);
    // An assertion rather than an expectation, because the measurements below need this much
    // decoded sound.
    ASSERT_GT(samples.size(), size_t{2 * Rate});
    // Measuring starts at sample 4800, 100 ms in, clear of the encoder's start. The decoded tone
    // must keep the peak of 0.1 that went in.
    EXPECT_NEAR(testsupport::ToneAmplitude(samples, Rate / 10, 2 * Rate, 1000, Rate), 0.1, 0.02);
    // The counter-check at a frequency that was never played: noise or distortion loud enough to
    // pass for the tone would show up here as well.
    EXPECT_LT(testsupport::ToneAmplitude(samples, Rate / 10, 2 * Rate, 1250, Rate), 0.005);
}

INSTANTIATE_TEST_SUITE_P(Channels, SoundTrack, ::testing::Values(ChannelCase{1}, ChannelCase{2}),
                         [](const auto& info) { return info.param.Channels == 1 ? "Mono" : "Stereo"; });

// Blocks are pushed here as in the other tests, but the settings ask for no channels; the recorder
// must accept the sound and write none of it.
TEST(AacRecordingTest, WithoutSoundChannelsTheFileHasNoSoundTrack) {
    ScratchFolder folder;
    std::string path = folder.File("silent.mp4");
    auto recorder = Mp4Recorder::Open({path, 176, 144, 30, 360});
    Record(*recorder, 176, 144, 30, 0, 30, TestMicrophone{});
    recorder->Finish();
    EXPECT_TRUE(ProbeStream(path, "video").Present);
    EXPECT_FALSE(ProbeStream(path, "audio").Present);
    EXPECT_EQ(recorder->AudioPacketsWritten(), 0);
}

// How closely decoded samples follow the microphone's tone placed at `originUs` on its clock:
// the normalised correlation with the tone (1: in place; a third of a period off gives -0.5).
double Correlation(const std::vector<float>& decoded, int64_t originUs, size_t first, size_t count) {
    double cross = 0, own = 0, tone = 0;
    for (size_t j = first; j < first + count && j < decoded.size(); ++j) {
        // Sample j of the track is compared with the tone at j / Rate seconds after `originUs`. An
        // origin of 33 333 us is 33 1/3 periods, so a track that wrongly began at microphone time
        // zero would be a third of a period off.
        double expected = std::sin(2.0 * std::numbers::pi * 1000.0 *
                                   (static_cast<double>(j) / Rate + static_cast<double>(originUs) / 1e6));
        cross += decoded[j] * expected;
        own += static_cast<double>(decoded[j]) * decoded[j];
        tone += expected * expected;
    }
    // Dividing by both energies takes the loudness out, so only timing and shape count. Pure
    // silence has no energy and gives 0 instead of a division by zero.
    return own > 0 ? cross / std::sqrt(own * tone) : 0;
}

TEST(AacRecordingTest, SoundSitsAtItsCaptureTimeOnThePicturesTimeline) {
    ScratchFolder folder;
    std::string path = folder.File("aligned.mp4");
    Mp4RecorderSettings settings{path, 176, 144, 30, 360};
    settings.AudioChannels = 1;
    auto recorder = Mp4Recorder::Open(settings);
    // The picture starts with frame 1 (33 333 us), the sound a third of a second earlier: track
    // time zero is the first frame, so sample j of the track is microphone time 33 333 us + j.
    Record(*recorder, 176, 144, 30, 1, 61, TestMicrophone{}, 0);
    recorder->Finish();
    std::vector<float> decoded = testsupport::DecodeSound(path);
    ASSERT_GT(decoded.size(), size_t{Rate});
    // The tone's period is 1 ms, so a correlation of 0.95 leaves room for about 18 degrees of
    // phase, or some 50 us.
    EXPECT_GT(Correlation(decoded, 33333, 4800, Rate), 0.95);
    auto audio = ProbeStream(path, "audio");
    auto video = ProbeStream(path, "video");
    EXPECT_NEAR(audio.Start, video.Start, 0.001);
    EXPECT_NEAR(audio.End, video.End, 1.0 / 30);
}

TEST(AacRecordingTest, MicrophoneThatBeginsLateIsSilentUntilItsFirstSound) {
    ScratchFolder folder;
    std::string path = folder.File("late.mp4");
    Mp4RecorderSettings settings{path, 176, 144, 30, 360};
    settings.AudioChannels = 1;
    auto recorder = Mp4Recorder::Open(settings);
    // Sound starts with block 50, half a second into the picture, and nothing is pushed for the
    // time before it.
    Record(*recorder, 176, 144, 30, 0, 60, TestMicrophone{}, 500000);
    recorder->Finish();
    auto onsets = testsupport::SoundOnsets(path);
    // Exactly one onset means silence first and then sound without a gap; its time shows that the
    // silence has the right length.
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_NEAR(onsets[0], 0.5, 0.01);
    EXPECT_NEAR(ProbeStream(path, "audio").End, ProbeStream(path, "video").End, 1.0 / 30);
}

// The two clocks share no origin here, so the stamps cannot be compared directly. The recorder has
// to line up the beginnings and from then on follow the microphone's own progress.
TEST(AacRecordingTest, SoundOnAClockOfItsOwnStartsWithThePictureAndKeepsTime) {
    ScratchFolder folder;
    std::string path = folder.File("own-clock.mp4");
    Mp4RecorderSettings settings{path, 176, 144, 30, 360};
    settings.AudioChannels = 1;
    auto recorder = Mp4Recorder::Open(settings);
    // The picture's clock reads 0 s where the microphone's reads 60 s.
    const int64_t shiftUs = 60'000'000;
    TestMicrophone microphone;
    for (int index = 0; index < 60; ++index) {
        recorder->PushFrame(MakeFrame(176, 144, index, 30));
        // Integer division spreads 100 blocks over 30 pictures as 3, 3, 4 and so on: picture 0
        // takes blocks 0 to 2, picture 1 takes 3 to 5, picture 2 takes 6 to 9. Each range begins
        // where the last one ended, so no block is lost or sent twice.
        for (int64_t block = index * 100 / 30; block < (index + 1) * 100 / 30; ++block) {
            // The block is copied so that its stamp can be moved; the samples stay as they are.
            auto shifted = std::make_shared<hardware::AudioBlock>(*microphone.Block(block));
            shifted->TimestampUs += shiftUs;
            recorder->PushAudio(shifted);
        }
        // The same limit as in Record: at most two pictures are left unfinished.
        WaitUntilDone(*recorder, index - 1);
    }
    recorder->Finish();
    auto audio = ProbeStream(path, "audio");
    EXPECT_NEAR(audio.End, ProbeStream(path, "video").End, 1.0 / 30) << "no minute of silence";
    // Sound that is there from the start has no step out of silence, so any onset found would mean
    // a gap.
    EXPECT_TRUE(testsupport::SoundOnsets(path, 0.1).empty());
    std::vector<float> decoded = testsupport::DecodeSound(path);
    EXPECT_NEAR(testsupport::ToneAmplitude(decoded, Rate / 10, Rate, 1000, Rate), 0.1, 0.02);
}

TEST(AacRecordingTest, MicrophoneThatEndsMidwayEndsTheSoundNotTheVideo) {
    ScratchFolder folder;
    std::string path = folder.File("ended.mp4");
    Mp4RecorderSettings settings{path, 176, 144, 30, 360};
    settings.AudioChannels = 1;
    auto recorder = Mp4Recorder::Open(settings);
    Record(*recorder, 176, 144, 30, 0, 30, TestMicrophone{});
    recorder->EndAudio();
    // Blocks from the first second onward are still pushed after EndAudio. The sound track must
    // end at 1 s all the same, which shows that late blocks are ignored, while the pictures go on
    // to 3 s.
    Record(*recorder, 176, 144, 30, 30, 90, TestMicrophone{}, 1000000);
    recorder->Finish();
    EXPECT_EQ(recorder->FramesWritten(), 90);
    auto video = ProbeStream(path, "video");
    auto audio = ProbeStream(path, "audio");
    EXPECT_NEAR(video.End, 3.0, 1.0 / 30);
    EXPECT_NEAR(audio.End, 1.0, 1.0 / 30);
}

// The capture times of the video packets, as ffprobe reads them.
std::vector<double> VideoPacketTimes(const std::string& path) {
    // One row per packet, holding nothing but its presentation time in seconds.
    testsupport::ProcessResult run =
        testsupport::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "packet=pts_time", "-of", "csv=p=0", path});
    std::vector<double> times;
    std::istringstream rows(run.Output);
    for (std::string row; std::getline(rows, row);) {
        // A row without a number would make std::stod throw, so such rows are left out; the
        // caller's comparison of counts then reveals the missing time.
        if (!row.empty() && row != "N/A") {
            times.push_back(std::stod(row));
        }
    }
    return times;
}

struct CameraTimingCase {
    const char* Name;
    std::vector<int64_t> FrameTimesUs; // the camera's capture times
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name in
// failures instead of its raw bytes.
void PrintTo(const CameraTimingCase& timing, std::ostream* out) {
    *out << timing.Name;
}

class CameraTiming : public ::testing::TestWithParam<CameraTimingCase> {};

// A camera that stalls or delivers fewer frames than the nominal rate: sound goes on without a
// break, and each picture must still be shown at its capture time, with the sound of that time.
TEST_P(CameraTiming, EveryPictureKeepsItsCaptureTimeBesideSteadySound) {
    const std::vector<int64_t>& times = GetParam().FrameTimesUs;
    ScratchFolder folder;
    std::string path = folder.File("timing.mp4");
    Mp4RecorderSettings settings{path, 32, 32, 30, 360};
    settings.AudioChannels = 1;
    auto recorder = Mp4Recorder::Open(settings);
    TestMicrophone microphone;
    int64_t block = 0;
    for (size_t index = 0; index < times.size(); ++index) {
        // MakeFrame stamps frames at a steady rate, so a copy is given the case's own capture
        // time.
        auto frame = std::make_shared<hardware::VideoFrame>(*MakeFrame(32, 32, static_cast<int>(index)));
        frame->TimestampUs = times[index];
        // Waits for each picture, so none is dropped and read[index] below can be matched with
        // times[index].
        recorder->PushFrameAndWait(frame);
        // The sound heard until the next picture, before it, as a microphone delivers it.
        int64_t untilUs = index + 1 < times.size() ? times[index + 1] : times[index] + 1'000'000 / 30;
        // `block` carries over from picture to picture, so the sound runs on through a stall: a
        // second without pictures still receives its 100 blocks.
        while (microphone.BlockStartUs(block + 1) <= untilUs) {
            recorder->PushAudio(microphone.Block(block++));
        }
    }
    recorder->Finish();
    ASSERT_EQ(recorder->FramesWritten(), static_cast<int64_t>(times.size()));

    std::vector<double> read = VideoPacketTimes(path);
    ASSERT_EQ(read.size(), times.size());
    for (size_t index = 0; index < times.size(); ++index) {
        // Track time zero is the first picture, so the capture times are compared relative to
        // times[0].
        EXPECT_NEAR(read[index], static_cast<double>(times[index] - times[0]) / 1e6, 0.001)
            << "frame " << index;
    }
    auto video = ProbeStream(path, "video");
    auto audio = ProbeStream(path, "audio");
    // The last picture has no successor to end it and is expected to last one nominal frame. With
    // the last one at 59 966 667 us that gives 60 s.
    double captured = static_cast<double>(times.back() - times.front()) / 1e6 + 1.0 / 30;
    EXPECT_NEAR(video.End, captured, 0.001);
    EXPECT_NEAR(audio.End, video.End, 1.0 / 30);
}

// The end of a run is exclusive: [0, 1 000 000) at 30 fps gives 30 times, the last at 966 666 us.
std::vector<int64_t> FrameTimes(std::initializer_list<std::pair<int64_t, int64_t>> runs, int fps) {
    // Each run: [fromUs, untilUs) at `fps`.
    std::vector<int64_t> times;
    for (auto [from, until] : runs) {
        // k is multiplied before the division, so the times never stray more than a microsecond
        // from the exact rate.
        for (int64_t k = 0; from + k * 1'000'000 / fps < until; ++k) {
            times.push_back(from + k * 1'000'000 / fps);
        }
    }
    return times;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraTiming,
    ::testing::Values(CameraTimingCase{"StallsForASecond",
                                       FrameTimes({{0, 1'000'000}, {2'000'000, 3'000'000}}, 30)},
                      CameraTimingCase{"DeliversFifteenOfThirty", FrameTimes({{0, 2'000'000}}, 15)},
                      CameraTimingCase{"OneFrameAMinuteApart", {0, 59'966'667}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct DriftCase {
    const char* Name;
    double SkewPpm;
};

class LongRecording : public ::testing::TestWithParam<DriftCase> {};

// Ten minutes with a microphone whose clock runs a thousandth fast or slow (uncorrected, its
// sound would end up 0.6 s off): each second's click must still sound within 40 ms of its
// capture time, to the end.
TEST_P(LongRecording, MicrophoneDriftStaysWithin40MillisecondsAfterTenMinutes) {
    const double skew = GetParam().SkewPpm;
    ScratchFolder folder;
    std::string path = folder.File("long.mp4");
    constexpr int fps = 10;
    constexpr int seconds = 600;
    Mp4RecorderSettings settings{path, 32, 32, fps, 360};
    settings.AudioChannels = 1;
    auto recorder = Mp4Recorder::Open(settings);
    TestMicrophone microphone;
    microphone.SkewPpm = skew;
    // A 50 ms tone at the start of every second of the microphone's own count.
    microphone.Signal = [](int64_t n) { return n % Rate < Rate / 20 ? 4 * Tone(n) : 0.0; };
    Record(*recorder, 32, 32, fps, 0, seconds * fps, microphone);
    recorder->Finish();

    auto onsets = testsupport::SoundOnsets(path, 0.5);
    // Two of the 600 clicks may be missing, which leaves room for the edges of the recording.
    ASSERT_GE(onsets.size(), size_t{seconds - 2});
    double worst = 0;
    for (double onset : onsets) {
        // The click of the microphone's second k was captured at k / (1 + skew) camera seconds.
        double k = std::round(onset * (1.0 + skew / 1e6));
        worst = std::max(worst, std::abs(onset - k / (1.0 + skew / 1e6)));
    }
    EXPECT_LE(worst, 0.040);
    // Small errors alone prove little if the sound stops early, so the last click must also lie
    // beyond 598 s.
    EXPECT_GT(onsets.back(), seconds - 2);
    EXPECT_NEAR(ProbeStream(path, "audio").End, ProbeStream(path, "video").End, 0.040);
}

INSTANTIATE_TEST_SUITE_P(Drift, LongRecording,
                         ::testing::Values(DriftCase{"Fast", 1000}, DriftCase{"Slow", -1000},
                                           DriftCase{"Exact", 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AacRecordingTest, RecordingKilledMidwayKeepsBothTracksUpToAboutOneSecondBeforeTheKill) {
    ScratchFolder folder;
    std::string path = folder.File("killed.mp4");
    constexpr int fps = 30;
    constexpr int signalledAfter = 60;
    // The child sends one byte through this pipe once its first 60 pictures are done, so the kill
    // depends on progress and not on a guessed delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        try {
            Mp4RecorderSettings settings{path, 320, 240, fps, 360};
            settings.AudioChannels = 2;
            auto recorder = Mp4Recorder::Open(settings);
            TestMicrophone microphone{2};
            Record(*recorder, 320, 240, fps, 0, signalledAfter, microphone);
            // Record returns with up to two pictures unfinished; the signal may go out only when
            // the full two seconds are done.
            WaitUntilDone(*recorder, signalledAfter);
            char byte = 'w';
            if (write(ready[1], &byte, 1) != 1) {
                // The child leaves with _exit, so it never runs the parent's remaining tests or
                // its exit handlers.
                _exit(2);
            }
            // Continues at picture 60 and microphone time 2 s, where the first part stopped, so
            // the kill can land in the middle of writing.
            Record(*recorder, 320, 240, fps, signalledAfter, 3 * fps, microphone, 2000000);
            // Holds the child here until it is killed. Leaving the block would destroy the
            // recorder, and the test is about a recording that had no chance to close.
            for (;;) {
                pause();
            }
        } catch (...) {
            _exit(1);
        }
    }
    // While the parent held this end open, a child that died early would leave the read below
    // waiting forever. With it closed, the read returns 0.
    close(ready[1]);
    char byte = 0;
    ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // The child is killed and reaped before the first assertion on the result, so a failing test
    // leaves no process behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the recording child did not get going";
    ASSERT_TRUE(WIFSIGNALED(status));

    auto video = ProbeStream(path, "video");
    auto audio = ProbeStream(path, "audio");
    ASSERT_TRUE(video.Present);
    ASSERT_TRUE(audio.Present);
    EXPECT_EQ(audio.CodecName, "aac");
    EXPECT_EQ(audio.Channels, 2);
    // At least 2 s were recorded when the signal came, so 1 s in each track means that no more
    // than about the last second was lost.
    EXPECT_GE(video.End, 1.0);
    EXPECT_GE(audio.End, 1.0);
    std::vector<float> decoded = testsupport::DecodeSound(path);
    ASSERT_GE(decoded.size(), size_t{Rate});
    EXPECT_NEAR(testsupport::ToneAmplitude(decoded, Rate / 10, Rate / 2, 1000, Rate), 0.1, 0.02);
}

} // namespace
} // namespace vek::media
