/*
 * Checks when a recording takes, uses and releases the microphone, and what it does when there is
 * no sound to be had. The fixture installs a sink factory and a notice handler that write into one
 * shared `SoundLog`, which the tests read after moving camera and microphone forward together. The
 * factory, the handler and the microphone registry are set for the whole process, so `TearDown`
 * puts them back. A recording goes through prepare, start, stop and finish, and several tests
 * leave out a step or make one fail. The last test uses the real recorder and real time, and
 * examines the finished file.
 */
#include "MediaTestSupport.h"

#include "hardware/audio/MicrophoneRegistry.h"
#include "hardware/audio/SimulatedMicrophone.h"
#include "platform/media/RecordingSink.h"
#include "platform/storage/StorageFolder.h"
#include "support/AudioProbe.h"

#include <filesystem>
#include <mutex>
#include <thread>

namespace vek::media::testing {
namespace {

// Stands in for the MP4 recorder: keeps the sound it was given.
struct SoundLog {
    // Guards the fields below. It is not recursive, so a test must not emit sound or call `Blocks`
    // or `Notices` while holding it.
    std::mutex mutex;
    // Overwritten by the factory for each sink, so it describes the latest recording prepared.
    RecordingSinkSettings settings;
    std::vector<hardware::AudioBlockPtr> blocks;
    size_t frames = 0;
    // Counts the calls of `EndAudio`, to show that the sound was ended once and not repeatedly.
    int audioEnds = 0;
    std::vector<std::string> notices;
};

// The log is shared with the fixture, so what was recorded can still be read after the sink is
// destroyed.
class SoundSink final : public IRecordingSink {
public:
    explicit SoundSink(std::shared_ptr<SoundLog> log) : _log(std::move(log)) {}
    void PushFrame(hardware::VideoFramePtr) override {
        std::lock_guard lock(_log->mutex);
        // Pictures are counted and dropped; these tests look at the sound.
        ++_log->frames;
    }
    void PushAudio(hardware::AudioBlockPtr block) override {
        std::lock_guard lock(_log->mutex);
        _log->blocks.push_back(std::move(block));
    }
    void EndAudio() override {
        std::lock_guard lock(_log->mutex);
        ++_log->audioEnds;
    }
    void Finish() override {}
    int64_t FramesWritten() const override {
        std::lock_guard lock(_log->mutex);
        return static_cast<int64_t>(_log->frames);
    }

private:
    std::shared_ptr<SoundLog> _log;
};

class RecordingSoundTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        // Process id and test name together keep the folders of test processes running side by
        // side apart.
        path = std::filesystem::temp_directory_path() /
               ("vek-sound-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
        folder = Run(storage::StorageFolder::GetFolderFromPathAsync(path.string()));
        // The lambda holds its own reference to the log instead of `this`, so it does not depend
        // on the fixture's lifetime. The factory that was in place is kept for `TearDown`.
        previousFactory = SetRecordingSinkFactory([log = log](const RecordingSinkSettings& settings) {
            {
                std::lock_guard lock(log->mutex);
                log->settings = settings;
            }
            return std::make_unique<SoundSink>(log);
        });
        previousNotices = SetRecordingNoticeHandler([log = log](const std::string& text) {
            std::lock_guard lock(log->mutex);
            log->notices.push_back(text);
        });
        microphone = std::make_shared<hardware::SimulatedMicrophone>();
        hardware::MicrophoneRegistry::Instance().SetMicrophone(microphone);
    }
    void TearDown() override {
        // The hooks are restored before the base class pumps the remaining work, and the folder
        // goes last, when that work can no longer need it.
        hardware::MicrophoneRegistry::Instance().Reset();
        SetRecordingNoticeHandler(previousNotices);
        SetRecordingSinkFactory(previousFactory);
        MediaTest::TearDown();
        std::filesystem::remove_all(path);
    }

    std::shared_ptr<LowLagMediaRecording> Prepare(const std::shared_ptr<MediaCapture>& capture) {
        // A unique name lets a test prepare several recordings without a collision of files.
        auto file = Run(
            folder->CreateFileAsync("VEKVideo.mp4", storage::CreationCollisionOption::GenerateUniqueName));
        return Run(capture->PrepareLowLagRecordToStorageFileAsync(
            MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto), file));
    }
    // Lets picture and sound run to `timeUs` on their one clock.
    void RunTo(int64_t timeUs) {
        // `timeUs` is an absolute time, not a duration: `RunTo(1'500'000)` after `RunTo(500'000)`
        // adds one second.
        rear->EmitFramesUntil(timeUs);
        microphone->EmitUntil(timeUs);
    }
    size_t Blocks() {
        std::lock_guard lock(log->mutex);
        return log->blocks.size();
    }
    std::vector<std::string> Notices() {
        std::lock_guard lock(log->mutex);
        return log->notices;
    }

    std::filesystem::path path;
    std::shared_ptr<storage::StorageFolder> folder;
    std::shared_ptr<SoundLog> log = std::make_shared<SoundLog>();
    RecordingSinkFactory previousFactory;
    RecordingNoticeHandler previousNotices;
    std::shared_ptr<hardware::SimulatedMicrophone> microphone;
};

TEST_F(RecordingSoundTest, SoundFlowsFromTheStartToTheStopOnTheCamerasClock) {
    auto capture = Initialized("rear");
    auto recording = Prepare(capture);
    EXPECT_EQ(log->settings.AudioChannels, 1);
    // The microphone is started by the prepare, not by `StartAsync`; the blocks it delivers before
    // the start are discarded.
    EXPECT_TRUE(microphone->IsRunning()) << "running before the first frame";
    RunTo(500'000);
    EXPECT_EQ(Blocks(), 0u) << "prepared, not started";
    Run(recording->StartAsync());
    RunTo(1'500'000);
    {
        std::lock_guard lock(log->mutex);
        ASSERT_EQ(log->blocks.size(), 100u); // 10 ms blocks for one second
        // The first block kept begins exactly at the start's instant.
        EXPECT_EQ(log->blocks.front()->TimestampUs, 500'000);
        EXPECT_EQ(log->blocks[1]->TimestampUs - log->blocks[0]->TimestampUs, 10'000);
        // 480 samples in 10 ms make a rate of 48 kHz.
        EXPECT_EQ(log->blocks.front()->Frames(), 480u);
    }
    Run(recording->StopAsync());
    EXPECT_FALSE(microphone->IsRunning());
    RunTo(2'000'000);
    EXPECT_EQ(Blocks(), 100u) << "nothing after the stop";
    Run(recording->FinishAsync());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RecordingSoundTest, WithoutAMicrophoneTheVideoIsRecordedSilentlyAndOneLineSaysWhy) {
    // The reason passed here has to come back word for word in the notice.
    hardware::MicrophoneRegistry::Instance().SetMicrophone(nullptr, "no microphone found");
    auto capture = Initialized("rear");
    auto recording = Prepare(capture);
    // Zero channels tells the sink at the prepare that no sound will follow.
    EXPECT_EQ(log->settings.AudioChannels, 0);
    Run(recording->StartAsync());
    RunTo(1'000'000);
    Run(recording->StopAsync());
    Run(recording->FinishAsync());
    EXPECT_GT(recording->FramesWritten(), 0);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"recording without sound: no microphone found"}));
}

TEST_F(RecordingSoundTest, NoMicrophoneByChoiceSaysNothing) {
    // Without a reason, a missing microphone counts as intended and no notice is raised.
    hardware::MicrophoneRegistry::Instance().SetMicrophone(nullptr);
    auto capture = Initialized("rear");
    auto recording = Prepare(capture);
    EXPECT_EQ(log->settings.AudioChannels, 0);
    // A recording that was prepared but never started can be finished directly.
    Run(recording->FinishAsync());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RecordingSoundTest, MicrophoneThatCannotStartCostsTheSoundNotTheVideo) {
    // Must come before the prepare, which is where the microphone gets started.
    microphone->FailNextStart("device busy");
    auto capture = Initialized("rear");
    auto recording = Prepare(capture);
    EXPECT_EQ(log->settings.AudioChannels, 0);
    Run(recording->StartAsync());
    RunTo(1'000'000);
    Run(recording->StopAsync());
    Run(recording->FinishAsync());
    EXPECT_EQ(recording->FramesWritten(), 30); // frames 1 to 30: those after the start, up to 1 s
    auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    // The exact wording is left open; the notice has to name both the consequence and the cause.
    EXPECT_NE(notices[0].find("without sound"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("device busy"), std::string::npos) << notices[0];
}

TEST_F(RecordingSoundTest, MicrophoneFailingMidwayEndsTheSoundAndTheVideoGoesOn) {
    auto capture = Initialized("rear");
    auto recording = Prepare(capture);
    Run(recording->StartAsync());
    RunTo(1'000'000);
    microphone->FailNow("unplugged");
    // The picture runs for another second after the sound has ended, which separates the two
    // counts below: 60 frames in two seconds, but 100 blocks from the first second only.
    RunTo(2'000'000);
    EXPECT_EQ(recording->CurrentState(), LowLagMediaRecording::State::Started);
    Run(recording->StopAsync());
    Run(recording->FinishAsync());
    EXPECT_EQ(recording->FramesWritten(), 60);
    // From here the log is read directly, because `Blocks` and `Notices` would lock the mutex a
    // second time. The lock is declared after `recording`, so it is released before the recording
    // is destroyed.
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->blocks.size(), 100u);
    EXPECT_EQ(log->audioEnds, 1);
    ASSERT_EQ(log->notices.size(), 1u);
    EXPECT_NE(log->notices[0].find("unplugged"), std::string::npos) << log->notices[0];
    EXPECT_NE(log->notices[0].find("goes on"), std::string::npos) << log->notices[0];
}

TEST_F(RecordingSoundTest, FailedCameraStartStopsTheMicrophoneAndARetryTakesItAgain) {
    auto capture = Initialized("rear");
    auto recording = Prepare(capture);
    rear->FailNext("StartRecordAsync", foundation::ErrorKind::General);
    EXPECT_EQ(FailureOf(recording->StartAsync()), foundation::ErrorKind::General);
    // A failed start gives the microphone back even though the recording itself can still be
    // started.
    EXPECT_FALSE(microphone->IsRunning());
    Run(recording->StartAsync());
    EXPECT_TRUE(microphone->IsRunning());
    RunTo(100'000);
    // 100 ms of sound in blocks of 10 ms.
    EXPECT_EQ(Blocks(), 10u);
    // Finishing without a stop also has to release the microphone.
    Run(recording->FinishAsync());
    EXPECT_FALSE(microphone->IsRunning());
    // One start from the prepare and one from the retry.
    EXPECT_EQ(microphone->StartCount(), 2);
}

TEST_F(RecordingSoundTest, RecordingDroppedWithoutItsFinishLetsTheMicrophoneGo) {
    auto capture = Initialized("rear");
    {
        auto recording = Prepare(capture);
        Run(recording->StartAsync());
        EXPECT_TRUE(microphone->IsRunning());
    }
    // Checked without pumping the dispatcher: the release has to happen as the last reference to
    // the recording goes away.
    EXPECT_FALSE(microphone->IsRunning());
    // The next recording gets the microphone.
    auto next = Prepare(capture);
    EXPECT_EQ(log->settings.AudioChannels, 1);
    Run(next->FinishAsync());
}

// The window's timing: camera and microphone on threads of their own, one steady clock from the
// camera's epoch, through the real MP4 recorder.
TEST_F(RecordingSoundTest, RealTimeSoundStartsAndEndsWithThePicture) {
    // A null factory selects the built-in recorder. `TearDown` restores the saved factory as in
    // the other tests.
    SetRecordingSinkFactory(nullptr);
    rear->SetPacing(hardware::FramePacing::RealTime);
    // The camera's epoch gives both devices the same zero point; otherwise their timestamps could
    // not be compared.
    microphone->SetPacing(hardware::FramePacing::RealTime, rear->Epoch());
    auto capture = Initialized("rear");
    auto file =
        Run(folder->CreateFileAsync("VEKVideo.mp4", storage::CreationCollisionOption::GenerateUniqueName));
    std::shared_ptr<LowLagMediaRecording> recording;
    try {
        recording = Run(capture->PrepareLowLagRecordToStorageFileAsync(
            MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto), file));
    } catch (const foundation::PlatformError& e) {
        // Only a missing recorder skips the test; any other error still fails it.
        if (e.Kind() == foundation::ErrorKind::NotSupported) {
            GTEST_SKIP() << "built without the MP4 recorder";
        }
        throw;
    }
    Run(recording->StartAsync());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // 45 frames are one and a half seconds at 30 per second. The deadline keeps a stalled camera
    // from hanging the test, and the check after the close then reports the shortfall.
    while (recording->FramesWritten() < 45 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    Run(recording->StopAsync());
    // The finish has to be complete before the file is probed.
    Run(recording->FinishAsync());
    capture->Close();
    ASSERT_GE(recording->FramesWritten(), 45);

    auto video = testsupport::ProbeStream(file->Path(), "video");
    auto audio = testsupport::ProbeStream(file->Path(), "audio");
    ASSERT_TRUE(audio.Present);
    // The starts must agree within a millisecond, while the ends may differ by up to one picture,
    // 1/30 s.
    EXPECT_NEAR(audio.Start, video.Start, 0.001);
    EXPECT_NEAR(audio.End, video.End, 1.0 / 30);
    EXPECT_TRUE(testsupport::SoundOnsets(file->Path(), 0.1).empty())
        << "a silent stretch: sound out of place";
    std::vector<float> sound = testsupport::DecodeSound(file->Path());
    // At 48 kHz this is more than one second of sound, less than the one and a half seconds the
    // pictures cover.
    ASSERT_GT(sound.size(), size_t{48000});
    EXPECT_NEAR(testsupport::ToneAmplitude(sound, 4800, 24000, 1000, 48000), 0.1, 0.02);
}

} // namespace
} // namespace vek::media::testing
