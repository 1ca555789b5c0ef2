/*
 * Records synthetic frames with Mp4Recorder into a scratch folder and judges the result both by
 * the recorder's own counters and by reading the file back with Probe, ReadStoredRotation and
 * DecodeFirstVideoFrame. PushFrame does not wait for the encoder, so tests that need each frame
 * written go through RecordPaced, which holds the pusher back by watching the counters. Files are
 * read back only after Finish, the destructor or a kill has ended the recording. Two tests end the
 * recording process by force and check what is left on disk.
 */
#include "CodecTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/media/codec/Mp4Recorder.h"
#include "platform/media/codec/VideoFrameDecoder.h"
#include "support/KillAtSyscall.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

namespace vek::media {
namespace {

using foundation::ErrorKind;
using foundation::PlatformError;
using testing::MakeFrame;
using testing::Probe;
using testing::ScratchFolder;

// Waits (on the recorder's progress, not on time) until `count` frames are written or dropped;
// counting the dropped ones too makes a lost frame fail the test's counts instead of hanging it.
void WaitUntilWritten(const Mp4Recorder& recorder, int64_t count) {
    // The target must count only frames that raise one of the two counters. A null frame raises
    // neither, so including it in `count` would keep this loop spinning forever.
    while (recorder.FramesWritten() + recorder.FramesDropped() < count) {
        std::this_thread::yield();
    }
}

// Pushes `frames` frames with the timestamps of frames first, first + 1, ..., keeping the encoder
// at most `ahead` frames behind so the queue never overflows.
void RecordPaced(Mp4Recorder& recorder, int width, int height, int frames, int first = 0) {
    constexpr int ahead = 2;
    // The baseline lets a second call on the same recorder wait for its own frames. Without it,
    // targets counted from zero would already be met and the second batch would be pushed unpaced.
    int64_t written = recorder.FramesWritten();
    for (int count = 0; count < frames; ++count) {
        recorder.PushFrame(MakeFrame(width, height, first + count));
        // On a fresh recorder the first two targets are -1 and 0 and pass at once; after the fifth
        // push the target is 3, leaving two outstanding. Up to two frames can therefore still be
        // queued when this function returns, so callers need Finish or another wait before they
        // check totals.
        WaitUntilWritten(recorder, written + count + 1 - ahead);
    }
}

struct SizeCase {
    int Width;
    int Height;
    int Frames;
};

class RecordingSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordingSize, EveryFrameLandsInAnH264TrackOfTheRecordedSize) {
    const SizeCase& size = GetParam();
    ScratchFolder folder;
    std::string path = folder.File("video.mp4");
    // The settings are path, width, height, frames per second and stored rotation, where 360
    // stands for a picture without a turn.
    auto recorder = Mp4Recorder::Open({path, size.Width, size.Height, 30, 360});
    RecordPaced(*recorder, size.Width, size.Height, size.Frames);
    recorder->Finish();

    // This exact count also shows that Finish writes the frames RecordPaced may have left in the
    // queue.
    EXPECT_EQ(recorder->FramesWritten(), size.Frames);
    EXPECT_EQ(recorder->FramesDropped(), 0);
    testing::ProbedVideo probed = Probe(path);
    ASSERT_TRUE(probed.Readable);
    EXPECT_EQ(probed.CodecName, "h264");
    EXPECT_EQ(probed.Width, size.Width);
    EXPECT_EQ(probed.Height, size.Height);
    // The recorder's count is exact, but the prober's may differ by one: 89 to 91 for the 90 frame
    // case.
    EXPECT_NEAR(probed.FramesRead, size.Frames, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordingSize,
                         ::testing::Values(SizeCase{1280, 720, 90}, SizeCase{176, 144, 30}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence a plain "1280x720".
                             return std::to_string(info.param.Width) + "x" +
                                    std::to_string(info.param.Height);
                         });

struct RotationCase {
    int Stored;
    std::set<int> ProbedRotations; // ffprobe's counter-clockwise angle; either sign of a half turn
    int ClockwiseTurn;             // what the first-frame decoder reports
};

class RecordingRotation : public ::testing::TestWithParam<RotationCase> {};

// The three readers describe one turn differently. A stored 270 is a clockwise turn, which ffprobe
// counts the other way as 90 or -270, while the decoder reports 270. A stored 360 gives 0 in both,
// so the turn alone cannot distinguish it from a file without a stored value; ReadStoredRotation
// must still return 360.
TEST_P(RecordingRotation, StoredValueBecomesDisplayMatrixAndReadsBackExactly) {
    const RotationCase& rotation = GetParam();
    ScratchFolder folder;
    std::string path = folder.File("video.mp4");
    auto recorder = Mp4Recorder::Open({path, 160, 96, 30, rotation.Stored});
    RecordPaced(*recorder, 160, 96, 5);
    recorder->Finish();

    testing::ProbedVideo probed = Probe(path);
    ASSERT_TRUE(probed.Readable);
    // An identity matrix is what a track without a turn has; readers do not report it.
    EXPECT_EQ(probed.HasDisplayMatrix, rotation.Stored != 360);
    EXPECT_TRUE(rotation.ProbedRotations.count(probed.Rotation)) << "ffprobe rotation " << probed.Rotation;
    EXPECT_EQ(ReadStoredRotation(path), rotation.Stored);
    auto first = DecodeFirstVideoFrame(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->RotationDegrees, rotation.ClockwiseTurn);
    // The decoder hands over the picture as stored; the turn is the viewer's to apply.
    EXPECT_EQ(first->Frame->Width, 160);
    EXPECT_EQ(first->Frame->Height, 96);
}

// A stored 90 is shown turned 90 degrees clockwise, like a photo with EXIF orientation 6.
INSTANTIATE_TEST_SUITE_P(StoredValues, RecordingRotation,
                         ::testing::Values(RotationCase{360, {0}, 0}, RotationCase{270, {90, -270}, 270},
                                           RotationCase{180, {180, -180}, 180}, RotationCase{90, {-90}, 90}),
                         [](const auto& info) { return "Stored" + std::to_string(info.param.Stored); });

// The child records and sends one byte through the pipe once 60 frames are accounted for; the
// parent then kills it and reads what reached the disk. SIGKILL cannot be caught, so neither
// Finish nor a destructor gets to complete the file.
TEST(Mp4RecorderTest, RecordingKilledMidwayKeepsFramesUpToAboutOneSecondBeforeTheKill) {
    ScratchFolder folder;
    std::string path = folder.File("killed.mp4");
    constexpr int fps = 30;
    constexpr int signalledAfter = 60;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        try {
            auto recorder = Mp4Recorder::Open({path, 1280, 720, fps, 90});
            RecordPaced(*recorder, 1280, 720, signalledAfter);
            // RecordPaced can return two frames early, so this wait makes the byte mean that all
            // 60 are accounted for.
            WaitUntilWritten(*recorder, signalledAfter);
            char byte = 'w';
            if (write(ready[1], &byte, 1) != 1) {
                _exit(2);
            }
            // Keep recording the rest of three seconds until the kill lands.
            for (int index = signalledAfter; index < 3 * fps; ++index) {
                recorder->PushFrame(MakeFrame(1280, 720, index, fps));
            }
            // The child must not leave this block, or it would run the parent's half of the test.
            // For the same reason its failures end in _exit, which also skips the destructors and
            // exit handlers inherited through the fork.
            for (;;) {
                pause();
            }
        } catch (...) {
            _exit(1);
        }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0. If it stayed open, the read would block forever.
    close(ready[1]);
    char byte = 0;
    ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // The child is killed and reaped before the assertions, since a failing ASSERT returns at once
    // and would leave it running. Its pid stays valid until waitpid, even if it has already
    // exited.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the recording child did not get going";
    // A child that ended by itself through _exit fails here, because the file would then not come
    // from a kill.
    ASSERT_TRUE(WIFSIGNALED(status));

    testing::ProbedVideo probed = Probe(path);
    ASSERT_TRUE(probed.Readable);
    EXPECT_EQ(probed.CodecName, "h264");
    EXPECT_EQ(probed.Width, 1280);
    EXPECT_EQ(probed.Height, 720);
    EXPECT_EQ(probed.Rotation, -90);
    // One second of frames may be lost: 60 - 30 leaves at least 30 that must be readable.
    EXPECT_GE(probed.FramesRead, signalledAfter - fps);
    EXPECT_EQ(ReadStoredRotation(path), 90);
    EXPECT_TRUE(DecodeFirstVideoFrame(path).has_value());
}

// Killed as it enters each system call of a short recording's start and first frames: the name
// holds a video with at least one frame, or nothing at all (never a header with no frame).
TEST(Mp4RecorderTest, AKillAtAnyCallOfTheStartLeavesAVideoWithAFrameOrNoFile) {
    ScratchFolder folder;
    std::string path = folder.File("start.mp4");
    // The same recording is run again for each kill point, so its calls stay roughly comparable
    // from run to run.
    auto record = [&] {
        auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 0});
        RecordPaced(*recorder, 160, 96, 4);
        recorder->Finish();
        return 0;
    };
    // A kill point of 0 lets the recording run to its end, which gives the number of system calls
    // to choose from.
    testsupport::TracedRun whole = testsupport::RunTraced(record, 0);
    if (!whole.Started) {
        GTEST_SKIP() << whole.Why;
    }
    ASSERT_EQ(whole.ExitCode, 0);
    ASSERT_EQ(Probe(path).FramesRead, 4);
    // Every call up to the first fragments, then a sample of the later ones (the finish has its
    // own test, step by step).
    std::vector<int> instants;
    // Steps by one up to call 400, then by 37: a run of 480 calls is killed at 1 to 400, 437 and
    // 474.
    for (int k = 1; k <= whole.Syscalls; k += k < 400 ? 1 : 37) {
        instants.push_back(k);
    }
    int named = 0;
    for (int k : instants) {
        // Without this removal, a file left by the previous run could pass for the result of this
        // kill.
        std::filesystem::remove(path);
        testsupport::TracedRun run = testsupport::RunTraced(record, k);
        if (!run.Killed) {
            break; // this run made fewer calls: it ended whole
        }
        if (!std::filesystem::exists(path)) {
            continue;
        }
        ++named;
        testing::ProbedVideo probed = Probe(path);
        EXPECT_TRUE(probed.Readable) << "killed at call " << k;
        EXPECT_GE(probed.FramesRead, 1) << "killed at call " << k;
    }
    // Guards against an empty pass: if each kill came before the file had its name, the loop would
    // have checked nothing.
    EXPECT_GT(named, 0) << "no kill came after the video had its name";
}

TEST(Mp4RecorderTest, EncoderFallingBehindDropsQueuedFramesButAccountsForEveryFrame) {
    ScratchFolder folder;
    std::string path = folder.File("burst.mp4");
    constexpr int pushed = 120;
    auto recorder = Mp4Recorder::Open({path, 1280, 720, 30, 360});
    for (int index = 0; index < pushed; ++index) {
        recorder->PushFrame(MakeFrame(1280, 720, index)); // far faster than real time
    }
    recorder->Finish();

    // How many frames are dropped depends on the machine's speed, so only the sum is fixed.
    EXPECT_EQ(recorder->FramesWritten() + recorder->FramesDropped(), pushed);
    EXPECT_EQ(recorder->FramesLost(), recorder->FramesDropped()) << "every drop here is the encoder's lag";
    EXPECT_GT(recorder->FramesWritten(), 0);
    testing::ProbedVideo probed = Probe(path);
    ASSERT_TRUE(probed.Readable);
    EXPECT_NEAR(probed.FramesRead, recorder->FramesWritten(), 1);
}

TEST(Mp4RecorderTest, FramesThatCannotBelongToTheTrackAreDroppedNotWritten) {
    ScratchFolder folder;
    std::string path = folder.File("odd.mp4");
    auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 360});
    recorder->PushFrame(nullptr); // ignored
    recorder->PushFrame(MakeFrame(160, 96, 0));
    recorder->PushFrame(MakeFrame(320, 192, 1)); // another size
    WaitUntilWritten(*recorder, 1);
    recorder->PushFrame(MakeFrame(160, 96, 0)); // time does not advance
    recorder->PushFrame(MakeFrame(160, 96, 2));
    recorder->Finish();
    recorder->PushFrame(MakeFrame(160, 96, 3)); // after the finish

    // Frames 0 and 2 are written. The other size, the repeated time and the push after Finish make
    // three drops, while the null frame appears in neither count.
    EXPECT_EQ(recorder->FramesWritten(), 2);
    EXPECT_EQ(recorder->FramesDropped(), 3);
    EXPECT_NEAR(Probe(path).FramesRead, 2, 0);
}

TEST(Mp4RecorderTest, CameraClockThatStartsOverDoesNotCutTheRecordingShort) {
    ScratchFolder folder;
    std::string path = folder.File("restart.mp4");
    auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 360});
    RecordPaced(*recorder, 160, 96, 40, 100); // timestamps from 3.3 s on
    // Time falls from about 4.6 s, frame 139, back to 0. Unlike a repeated timestamp, which costs
    // the frame, this jump must not lose any of the 20 frames that follow.
    RecordPaced(*recorder, 160, 96, 20, 0);   // the clock starts again at 0
    recorder->Finish();
    EXPECT_EQ(recorder->FramesWritten(), 60);
    EXPECT_EQ(Probe(path).FramesRead, 60);
}

TEST(Mp4RecorderTest, FinishIsIdempotentAndTheDestructorFinishesAnOpenRecording) {
    ScratchFolder folder;
    std::string finished = folder.File("finished.mp4");
    std::string destroyed = folder.File("destroyed.mp4");
    {
        auto recorder = Mp4Recorder::Open({finished, 160, 96, 30, 180});
        RecordPaced(*recorder, 160, 96, 10);
        recorder->Finish();
        recorder->Finish();
        EXPECT_EQ(recorder->FramesWritten(), 10);
    }
    {
        auto recorder = Mp4Recorder::Open({destroyed, 160, 96, 30, 180});
        // There is no Finish here, and up to two frames may still be queued when the scope closes.
        // Finding all ten in the file shows that the destructor writes them too.
        RecordPaced(*recorder, 160, 96, 10);
    }
    EXPECT_EQ(Probe(finished).FramesRead, 10);
    EXPECT_EQ(Probe(destroyed).FramesRead, 10);
}

TEST(Mp4RecorderTest, FinishWithoutFramesLeavesNoFile) {
    ScratchFolder folder;
    std::string path = folder.File("empty.mp4");
    auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 270});
    EXPECT_FALSE(std::filesystem::exists(path)) << "a header alone is no video to show under the name";
    recorder->Finish();
    EXPECT_EQ(recorder->FramesWritten(), 0);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a video without a frame would only pose as one";
}

TEST(Mp4RecorderTest, OpenRefusesSettingsItCannotRecord) {
    ScratchFolder folder;
    std::string path = folder.File("bad.mp4");
    // The size and rotation entries each spoil one field: zero or odd sizes, a frame rate of 0, an
    // angle that is no quarter turn, or one outside the range up to 360. 8194 is even, so its size
    // is what gets refused, not its parity.
    const Mp4RecorderSettings refused[] = {
        {"", 160, 96, 30, 360},   {path, 0, 96, 30, 360},    {path, 161, 96, 30, 360},
        {path, 160, 97, 30, 360}, {path, 8194, 96, 30, 360}, {path, 160, 96, 0, 360},
        {path, 160, 96, 30, 45},  {path, 160, 96, 30, -90},  {path, 160, 96, 30, 450},
    };
    for (const Mp4RecorderSettings& settings : refused) {
        try {
            Mp4Recorder::Open(settings);
            // A non-fatal failure, so the remaining settings are still tried.
            ADD_FAILURE() << settings.Width << "x" << settings.Height << " @" << settings.FramesPerSecond
                          << " rot " << settings.RotationDegrees << " was accepted";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.Kind(), ErrorKind::InvalidArgument);
        }
    }
}

TEST(Mp4RecorderTest, OpenFailsClearlyWhenTheFileCannotBeCreated) {
    ScratchFolder folder;
    EXPECT_THROW(Mp4Recorder::Open({folder.File("missing/video.mp4"), 160, 96, 30, 360}), PlatformError);
}

TEST(Mp4RecorderTest, WriteFailureIsReportedNotSwallowed) {
    // Every write to /dev/full fails as on a full disk.
    bool reported = false;
    // The block spans the whole recording because the test does not fix which call reports the
    // error, only that one of them throws.
    try {
        auto recorder = Mp4Recorder::Open({"/dev/full", 160, 96, 30, 360});
        RecordPaced(*recorder, 160, 96, 3);
        recorder->Finish();
    } catch (const PlatformError&) {
        reported = true;
    }
    EXPECT_TRUE(reported);
}

TEST(Mp4RecorderTest, FramesPushedFromSeveralThreadsAreAllAccountedFor) {
    ScratchFolder folder;
    std::string path = folder.File("threads.mp4");
    constexpr int threads = 3;
    constexpr int perThread = 20;
    auto recorder = Mp4Recorder::Open({path, 160, 96, 30, 360});
    std::vector<std::thread> pushers;
    for (int thread = 0; thread < threads; ++thread) {
        pushers.emplace_back([&, thread] {
            for (int index = 0; index < perThread; ++index) {
                // The numbers interleave without repeating: thread 1 at index 2 pushes 2 * 3 + 1 =
                // 7, and together they cover 0 to 59. The order of arrival is open, so the test
                // checks the sum and not the written count alone.
                recorder->PushFrame(MakeFrame(160, 96, index * threads + thread));
            }
        });
    }
    // Joining comes first because a frame pushed after Finish counts as dropped.
    for (std::thread& pusher : pushers) {
        pusher.join();
    }
    recorder->Finish();
    EXPECT_EQ(recorder->FramesWritten() + recorder->FramesDropped(), threads * perThread);
    EXPECT_NEAR(Probe(path).FramesRead, recorder->FramesWritten(), 1);
}

TEST(Mp4RecorderTest, FileWithoutStoredValueHasNoStoredRotation) {
    ScratchFolder folder;
    std::string path = folder.File("plain.mp4");
    ASSERT_EQ(testing::Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t",
                            "0.2", "-c:v", "libx264", "-y", path})
                  .ExitCode,
              0);
    // A video without the value and a missing file give the same answer, so a caller cannot tell
    // them apart by it.
    EXPECT_EQ(ReadStoredRotation(path), std::nullopt);
    EXPECT_EQ(ReadStoredRotation(folder.File("none.mp4")), std::nullopt);
}

} // namespace
} // namespace vek::media
