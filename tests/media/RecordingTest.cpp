/*
 * Drives a recording through prepare, start, stop and finish, and checks which frames reach the
 * file and which calls are refused in which state. In most tests a factory installed by the
 * fixture hands out a `FakeSink`, which notes frames and calls in a `FakeSinkLog` shared with the
 * test. Camera time moves only as far as `EmitFramesUntil` is told, so frame counts can be stated
 * exactly; the real-time test near the end waits for its event instead. One test goes through the
 * real MP4 recorder and reads the file back with ffprobe. Other tests make the camera fail, close
 * the capture object or drop the recording early.
 */
#include "MediaTestSupport.h"

#include "platform/media/RecordingSink.h"
#include "platform/media/RotationKey.h"
#include "platform/storage/StorageFolder.h"
#include "support/ProcessRun.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vek::media::testing {
namespace {

using foundation::ErrorKind;
using foundation::PropertyValue;

// Stands in for the MP4 recorder: keeps what it was given.
struct FakeSinkLog {
    // Guards the fields below and is not recursive: emitting frames or calling `FramesInSink`
    // while holding it would block.
    std::mutex mutex;
    RecordingSinkSettings settings;
    // Holding the pointers keeps the frames alive, so a test can read their timestamps afterwards.
    std::vector<hardware::VideoFramePtr> frames;
    int finishes = 0;
    int64_t lost = 0; // what the sink says it lost to a lagging encoder
    // Counts the factory's calls, which shows whether a refused prepare got as far as opening a
    // sink.
    int opened = 0;
};

// Several sinks made in one test write to the same log, so frames and finishes add up across
// recordings.
class FakeSink final : public IRecordingSink {
public:
    explicit FakeSink(std::shared_ptr<FakeSinkLog> log) : _log(std::move(log)) {}
    void PushFrame(hardware::VideoFramePtr frame) override {
        std::lock_guard lock(_log->mutex);
        _log->frames.push_back(std::move(frame));
    }
    void Finish() override {
        std::lock_guard lock(_log->mutex);
        ++_log->finishes;
    }
    int64_t FramesLost() const override {
        std::lock_guard lock(_log->mutex);
        // The test sets this number beforehand; the fake itself never drops a frame.
        return _log->lost;
    }
    int64_t FramesWritten() const override {
        std::lock_guard lock(_log->mutex);
        return static_cast<int64_t>(_log->frames.size());
    }

private:
    std::shared_ptr<FakeSinkLog> _log;
};

class RecordingTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        path = std::filesystem::temp_directory_path() /
               ("vek-recording-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
        // Uses `Run`, so the base set-up must have bound the dispatcher already.
        folder = Run(storage::StorageFolder::GetFolderFromPathAsync(path.string()));
        // The log is captured as a shared pointer and passed on to each sink, so neither depends
        // on the fixture's lifetime. The earlier factory is kept to be restored.
        previousFactory = SetRecordingSinkFactory([log = log](const RecordingSinkSettings& settings) {
            {
                std::lock_guard lock(log->mutex);
                log->settings = settings;
                ++log->opened;
            }
            return std::make_unique<FakeSink>(log);
        });
    }
    void TearDown() override {
        // The folder is removed last, after the base class has run whatever was still queued and
        // might need the files.
        SetRecordingSinkFactory(previousFactory);
        MediaTest::TearDown();
        std::filesystem::remove_all(path);
    }

    std::shared_ptr<storage::StorageFile> NewFile(const std::string& name = "VEKVideo.mp4") {
        // Tests ask for the same name again and again; the collision option gives each recording a
        // file of its own.
        return Run(folder->CreateFileAsync(name, storage::CreationCollisionOption::GenerateUniqueName));
    }
    static std::shared_ptr<MediaEncodingProfile> Profile(std::optional<int32_t> rotation) {
        auto profile = MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto);
        // An empty optional leaves the key out altogether, which is not the same as a rotation of
        // 0.
        if (rotation) {
            profile->Video()->Properties().Add(RotationKey, PropertyValue::CreateInt32(*rotation));
        }
        return profile;
    }
    size_t FramesInSink() {
        std::lock_guard lock(log->mutex);
        return log->frames.size();
    }

    std::filesystem::path path;
    std::shared_ptr<storage::StorageFolder> folder;
    std::shared_ptr<FakeSinkLog> log = std::make_shared<FakeSinkLog>();
    RecordingSinkFactory previousFactory;
};

TEST_F(RecordingTest, ProfileIsAnMp4WithAFreshVideoPropertySet) {
    auto profile = MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto);
    EXPECT_EQ(profile->Container(), "MPEG4");
    ASSERT_TRUE(profile->Video());
    EXPECT_EQ(profile->Video()->Subtype(), "H264");
    EXPECT_EQ(profile->Video()->Properties().Size(), 0u);
    // Two profiles must not share their video properties, or a rotation added to one would show up
    // in the other.
    EXPECT_NE(MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto)->Video(), profile->Video());
}

TEST_F(RecordingTest, FramesFlowFromStartToStopWithTheCamerasTimingAndTheProfilesRotation) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto file = NewFile();
    auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(270), file));
    ASSERT_TRUE(recording);
    // The sink gets its settings at the prepare, so they can be checked before a single frame
    // exists.
    EXPECT_EQ(log->settings.Path, file->Path());
    EXPECT_EQ(log->settings.Width, 1280);
    EXPECT_EQ(log->settings.Height, 720);
    EXPECT_EQ(log->settings.FramesPerSecond, 30);
    EXPECT_EQ(log->settings.RotationDegrees, 270);

    rear->EmitFramesUntil(500'000);
    EXPECT_EQ(FramesInSink(), 0u) << "prepared, not started";
    Run(recording->StartAsync());
    EXPECT_EQ(recording->CurrentState(), LowLagMediaRecording::State::Started);
    rear->EmitFramesUntil(1'500'000);
    // One second at 30 frames per second, from 0.5 s to 1.5 s.
    EXPECT_EQ(FramesInSink(), 30u);
    {
        std::lock_guard lock(log->mutex);
        // 1'000'000 / 30 in whole microseconds.
        EXPECT_EQ(log->frames[1]->TimestampUs - log->frames[0]->TimestampUs, 33'333);
    }
    Run(recording->StopAsync());
    rear->EmitFramesUntil(2'000'000);
    EXPECT_EQ(FramesInSink(), 30u) << "nothing after the stop";
    EXPECT_NE(capture->LatestPreviewFrame(), nullptr) << "the preview goes on";
    Run(recording->FinishAsync());
    EXPECT_EQ(log->finishes, 1);
    EXPECT_EQ(recording->CurrentState(), LowLagMediaRecording::State::Finished);
    // The full list is compared, so an extra, missing or reordered camera call fails the test.
    EXPECT_EQ(rear->CallNames(),
              (std::vector<std::string>{"InitializeAsync", "StartPreviewAsync", "PrepareRecordAsync",
                                        "StartRecordAsync", "StopRecordAsync", "FinishRecordAsync"}));
}

TEST_F(RecordingTest, StateRulesFailClearlyOrDoNothingAndCorruptNothing) {
    auto capture = Initialized("rear");
    auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));

    // A refused call must not change the state: the recording stays prepared and the start below
    // still works.
    EXPECT_EQ(FailureOf(recording->StopAsync()), ErrorKind::InvalidState) << "stop without start";
    EXPECT_EQ(recording->CurrentState(), LowLagMediaRecording::State::Prepared);
    Run(recording->StartAsync()); // still usable
    EXPECT_EQ(FailureOf(recording->StartAsync()), ErrorKind::InvalidState) << "started twice";
    rear->EmitFramesUntil(100'000);

    Run(recording->StopAsync());
    // Repeating a stop or a finish is harmless, while starting again after a stop is an error.
    Run(recording->StopAsync()); // a second stop does nothing
    EXPECT_EQ(FailureOf(recording->StartAsync()), ErrorKind::InvalidState) << "restart after a stop";
    Run(recording->FinishAsync());
    Run(recording->StopAsync());   // after the finish: nothing
    Run(recording->FinishAsync()); // nothing
    // The second `FinishAsync` must not reach the sink, since completing a file twice could damage
    // it.
    EXPECT_EQ(log->finishes, 1);
    EXPECT_EQ(FramesInSink(), 3u) << "frames at 1/30, 2/30 and 3/30 s: those after the start's instant";

    // One recording at a time per capture object, from its prepare to its finish: a second
    // prepare meanwhile opens nothing and leaves the first its frames.
    int opened = log->opened;
    auto first = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile())),
              ErrorKind::InvalidState)
        << "prepared";
    Run(first->StartAsync());
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile())),
              ErrorKind::InvalidState)
        << "running";
    // Only `first` opened a sink; both refused prepares failed before the factory was called.
    EXPECT_EQ(log->opened, opened + 1);
    EXPECT_TRUE(rear->IsRecording());
    // A finish without a stop is enough to free the capture object for the next prepare.
    Run(first->FinishAsync());
    auto next = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
    Run(next->FinishAsync());
}

TEST_F(RecordingTest, BadProfilesAreRefusedBeforeAnythingIsOpened) {
    auto capture = Initialized("rear");
    auto floatRotation = MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto);
    // The number is a valid angle but has the wrong type: the rotation is expected as an Int32, as
    // `Profile` writes it.
    floatRotation->Video()->Properties().Add(RotationKey, PropertyValue::CreateDouble(90));
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(floatRotation, NewFile())),
              ErrorKind::InvalidArgument);
    // 45 is not a quarter turn; 90, 270 and 360 are accepted elsewhere in these tests.
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(Profile(45), NewFile())),
              ErrorKind::InvalidArgument);
    // A well-formed profile that asks for an unavailable size gets `NotSupported`, not
    // `InvalidArgument`.
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(
                  MediaEncodingProfile::CreateMp4(VideoEncodingQuality::HD1080p), NewFile())),
              ErrorKind::NotSupported);
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(Profile(90), nullptr)),
              ErrorKind::InvalidArgument);
    // None of the refusals got as far as the factory, so no half-made output is left behind.
    EXPECT_EQ(log->opened, 0);
}

TEST_F(RecordingTest, FailedStartLeavesAPreparedRecordingAndAFailedStopCanBeRetried) {
    auto capture = Initialized("rear");
    auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
    rear->FailNext("StartRecordAsync", ErrorKind::General);
    EXPECT_EQ(FailureOf(recording->StartAsync()), ErrorKind::General);
    EXPECT_EQ(recording->CurrentState(), LowLagMediaRecording::State::Prepared);
    // Frames that pass after the failed start must not reach the sink.
    rear->EmitFramesUntil(100'000);
    EXPECT_EQ(FramesInSink(), 0u);

    Run(recording->StartAsync());
    // The stop follows the start without any frame in between, so every frame counted below would
    // have arrived after the stop was requested.
    rear->FailNext("StopRecordAsync", ErrorKind::General);
    EXPECT_EQ(FailureOf(recording->StopAsync()), ErrorKind::General);
    rear->EmitFramesUntil(200'000);
    // The sink is cut off by the request itself, even though the camera has not stopped yet; the
    // retry then ends the camera's recording.
    EXPECT_EQ(FramesInSink(), 0u) << "the file ends when the stop was asked for";
    Run(recording->StopAsync());
    EXPECT_FALSE(rear->IsRecording());
    Run(recording->FinishAsync());
}

TEST_F(RecordingTest, RecordLimitIsRaisedFromAThreadOfItsOwn) {
    auto capture = Initialized("rear");
    rear->SetRecordLimitUs(1'000'000);
    std::thread::id raisedOn;
    int raised = 0;
    // The handler runs on another thread and writes plain locals. They are read without a lock, so
    // the test relies on `EmitFramesUntil` returning only after the handler is done.
    capture->RecordLimitationExceeded.Add([&](MediaCapture* sender) {
        EXPECT_EQ(sender, capture.get());
        raisedOn = std::this_thread::get_id();
        ++raised;
    });
    auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
    Run(recording->StartAsync());
    // The recording starts at time 0 with a limit of one second: 0.9 s lies below it and 1.2 s
    // above, and the event must come once, not with each later frame.
    rear->EmitFramesUntil(900'000);
    EXPECT_EQ(raised, 0);
    rear->EmitFramesUntil(1'200'000);
    EXPECT_EQ(raised, 1);
    EXPECT_NE(raisedOn, std::this_thread::get_id());
    Run(recording->FinishAsync());
}

TEST_F(RecordingTest, ClosingTheCaptureObjectStillLetsTheRecordingFinishItsFile) {
    auto capture = Initialized("rear");
    auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
    Run(recording->StartAsync());
    rear->EmitFramesUntil(100'000);
    capture->Close();
    // Closing ends the camera's part at once; the sink stays with the recording, which can still
    // complete the file.
    EXPECT_FALSE(rear->IsRecording());
    Run(recording->StopAsync());
    Run(recording->FinishAsync());
    EXPECT_EQ(log->finishes, 1);
    // The frames at 1/30, 2/30 and 3/30 s, all from before the close.
    EXPECT_EQ(FramesInSink(), 3u);
}

TEST_F(RecordingTest, RecordingDroppedBeforeItsFinishStillCompletesTheFile) {
    auto capture = Initialized("rear");
    {
        auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
        Run(recording->StartAsync());
        rear->EmitFramesUntil(100'000);
    }
    // The sink has to be finished without another turn of the dispatcher, and only once.
    EXPECT_EQ(log->finishes, 1);
}

// The whole road through the real MP4 recorder, read back with ffprobe.
TEST_F(RecordingTest, RecordingThroughTheMp4RecorderIsReadableWithItsRotation) {
    // A null factory selects the built-in recorder; the fixture restores the saved one afterwards.
    SetRecordingSinkFactory(nullptr);
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto file = NewFile();
    std::shared_ptr<LowLagMediaRecording> recording;
    try {
        recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(90), file));
    } catch (const foundation::PlatformError& e) {
        // A build without the recorder skips the test, while any other error is thrown on and
        // fails it.
        if (e.Kind() == ErrorKind::NotSupported) {
            GTEST_SKIP() << "built without the MP4 recorder";
        }
        throw;
    }
    Run(recording->StartAsync());
    rear->EmitFramesUntil(1'000'000); // frames 1 to 30: a second after the start
    Run(recording->StopAsync());
    // The file can be read only after the finish, so ffprobe must not run earlier.
    Run(recording->FinishAsync());
    EXPECT_EQ(recording->FramesWritten(), 30);

    std::string probe =
        testsupport::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames:stream_side_data=rotation", "-of",
                          "default=noprint_wrappers=1", file->Path()})
            .Output;
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    // Width and height stay those of the camera: the rotation is stored as side data and the
    // pixels are not turned.
    EXPECT_NE(probe.find("width=1280"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=720"), std::string::npos) << probe;
    // ffprobe counts rotation anticlockwise, so the profile's 90 degrees clockwise appear as -90.
    EXPECT_NE(probe.find("rotation=-90"), std::string::npos) << probe;
    auto at = probe.find("nb_read_frames=");
    ASSERT_NE(at, std::string::npos) << probe;
    // 15 is the length of "nb_read_frames="; `stoi` stops at the end of the digits. The ASSERT
    // above keeps a failed search from being used as a position.
    int frames = std::stoi(probe.substr(at + 15));
    EXPECT_NEAR(frames, 30, 1);
}

} // namespace
} // namespace vek::media::testing

namespace vek::media::testing {
namespace {

// The windowed application's timing: frames from the camera's thread, the record limit raised on
// a thread of its own, whose handler stops the recording there (which also ends the frame thread).
TEST_F(RecordingTest, RealTimeRecordLimitHandlerCanStopTheRecordingOnTheEventThread) {
    rear->SetPacing(hardware::FramePacing::RealTime);
    rear->SetRecordLimitUs(100'000);
    auto capture = Initialized("rear");
    auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
    // Protects `done` and `raisedOn`, which the event thread writes and the test thread reads.
    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    std::thread::id raisedOn;
    capture->RecordLimitationExceeded.Add([&](MediaCapture*) {
        auto stop = recording->StopAsync(); // no dispatcher here: it completes on this thread
        // Locked only after the stop has been issued, so the test thread is not kept waiting while
        // the recording stops.
        std::lock_guard lock(mutex);
        raisedOn = std::this_thread::get_id();
        // A stop that is still pending or has failed leaves this false, and the wait below then
        // runs into its time limit.
        done = stop.IsDone() && !stop.Error();
        stopped.notify_all();
    });
    Run(recording->StartAsync());
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a handler that finished before the wait began, so a
        // notification sent early is not missed.
        ASSERT_TRUE(stopped.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
        EXPECT_NE(raisedOn, std::this_thread::get_id());
    }
    EXPECT_EQ(recording->CurrentState(), LowLagMediaRecording::State::Stopped);
    EXPECT_FALSE(rear->IsRecording());
    // 100 ms at 30 frames per second are three frames; in real time a few more may pass before the
    // stop takes effect.
    EXPECT_GE(FramesInSink(), 3u);
    Run(recording->FinishAsync());
    capture->Close(); // joins the camera's threads
}

TEST_F(RecordingTest, FramesLostToALaggingRecorderAreReportedWhenTheRecordingFinishes) {
    std::vector<std::string> notices;
    auto previous = SetRecordingNoticeHandler([&notices](const std::string& text) {
        // The handler is shared by all recording notices, and this test counts only those about
        // frames.
        if (text.find("frames") != std::string::npos) { // not the sound's notices
            notices.push_back(text);
        }
    });
    auto capture = Initialized("rear");
    // A loss of 0 must stay silent and a loss of 7 must give one notice, so exactly one is left
    // after both rounds.
    for (int64_t lost : {0, 7}) {
        // Set before the prepare, while no sink of this round exists yet.
        log->lost = lost;
        auto recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(Profile(360), NewFile()));
        Run(recording->StartAsync());
        // Counted from the camera's present time, because its clock runs on between the rounds and
        // a fixed time would give the second round no frames.
        rear->EmitFramesUntil(rear->NowUs() + 100'000);
        Run(recording->StopAsync());
        EXPECT_EQ(notices.size(), 0u) << "not before the finish: " << (notices.empty() ? "" : notices[0]);
        Run(recording->FinishAsync());
        if (lost == 0) {
            EXPECT_TRUE(notices.empty()) << "nothing to say";
        }
    }
    // Restored before the ASSERT, which can leave the function early: the handler refers to the
    // local `notices` and must not outlive it.
    SetRecordingNoticeHandler(previous);
    ASSERT_EQ(notices.size(), 1u);
    // The total after "of" is left open; only the number lost is fixed.
    EXPECT_NE(notices[0].find("lost 7 of"), std::string::npos) << notices[0];
}

} // namespace
} // namespace vek::media::testing
