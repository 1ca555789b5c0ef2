/*
 * Plays known tones into a private PipeWire session from a child process and checks what the
 * microphone class makes of them. Each test that needs a node publishes it, waits until the device
 * monitor lists it, then starts a microphone on the device's id with an Ear as its client. The Ear
 * is filled by the microphone's callbacks and read by the test thread, so its counters and
 * failures are shared under one mutex and waited for with a time limit. One test records the sound
 * to an MP4 file and measures the tone after decoding; the others cover a node that dies and a
 * device that does not exist.
 */
#include "hardware/gstreamer/GstMicrophone.h"

#include "SessionFixture.h"
#include "hardware/gstreamer/DeviceMonitor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/media/codec/Mp4Recorder.h"
#include "support/AudioProbe.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace vek::hardware::gst {
namespace {

using testing::kNodeLimit;
using testing::Session;

// A microphone node as the camera nodes are published: a live sine of `frequency` Hz.
std::unique_ptr<testsupport::ChildProcess> PublishTone(const std::string& name, int frequency, int channels) {
    // The leaky queue drops its oldest buffers when four are waiting, so a slow reader costs sound
    // instead of blocking the live source. The name goes into a quoted property string, so it must
    // hold no quotes itself.
    return Session().Launch(
        {"audiotestsrc", "is-live=true", "wave=sine", "freq=" + std::to_string(frequency), "volume=0.5", "!",
         "audio/x-raw,format=S16LE,rate=48000,channels=" + std::to_string(channels), "!", "identity",
         "drop-allocation=true", "!", "queue", "leaky=downstream", "max-size-buffers=4", "!", "pipewiresink",
         "mode=provide",
         "stream-properties=\"props,media.class=Audio/Source,node.description=\\\"" + name + "\\\"\""});
}

// The session is shared by the tests of this process, so each test needs a node name of its own.
// The session must be up before this call, because it starts the device monitor;
// VEK_REQUIRE_PIPEWIRE at the top of each test sees to that.
MediaDevicePtr WaitForMicrophone(const std::string& name) {
    return DeviceMonitor::Instance().WaitForDevice(
        MediaDeviceKind::Microphone, [name](const MediaDevice& device) { return device.DisplayName == name; },
        kNodeLimit);
}

// Hears the microphone: counts its sound, passes it to a recorder, and keeps its failure.
struct Ear final : MicrophoneClient {
    std::mutex mutex;
    std::condition_variable changed;
    size_t frames = 0;
    int64_t lastUs = 0;
    std::vector<std::string> failures;
    // Not owned and not guarded by the mutex: set it before the microphone starts, and keep the
    // recorder alive while blocks can still arrive.
    media::Mp4Recorder* recorder = nullptr;

    void OnAudio(const AudioBlockPtr& block) override {
        // The recorder gets the block before it is counted and outside the lock, so once a waiter
        // sees a number of frames, those frames have already been pushed to the recorder.
        if (recorder) {
            recorder->PushAudio(block);
        }
        std::lock_guard lock(mutex);
        frames += block->Frames();
        // The time at which the block ends: its start plus its length. A block of a tenth of
        // AudioSampleRate frames ends 100,000 us after its timestamp.
        lastUs = block->TimestampUs + static_cast<int64_t>(block->Frames()) * 1'000'000 / AudioSampleRate;
        changed.notify_all();
    }
    void OnMicrophoneFailed(const std::string& reason) override {
        std::lock_guard lock(mutex);
        failures.push_back(reason);
        changed.notify_all();
    }
    // The predicate runs with the mutex held, so it may read the fields directly but must not lock
    // again. The result is false when the condition still does not hold after kNodeLimit.
    template <class Predicate> bool WaitFor(Predicate predicate) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kNodeLimit, predicate);
    }
};

VideoFramePtr GreyFrame(int64_t timestampUs) {
    auto frame = VideoFrame::Allocate(64, 64);
    std::fill(frame->Data.begin(), frame->Data.end(), uint8_t{128});
    frame->TimestampUs = timestampUs;
    return frame;
}

TEST(GstMicrophone, ARecordedPipeWireMicrophoneCarriesItsOwnTone) {
    VEK_REQUIRE_PIPEWIRE();
    auto node = PublishTone("Tone microphone", 700, 1);
    ASSERT_TRUE(node);
    auto device = WaitForMicrophone("Tone microphone");
    ASSERT_TRUE(device) << node->Log();

    // The process id keeps test processes that run at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("vek-gst-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "microphone.mp4").string();
    // The microphone and the picture frames must count from the same origin, or sound and picture
    // would be placed apart in the file.
    auto origin = std::chrono::steady_clock::now();
    GstMicrophone microphone(device->Id, origin);
    // The 64 x 64 here must match the size GreyFrame allocates.
    media::Mp4RecorderSettings settings{path, 64, 64, 30, 360};
    settings.AudioChannels = 1; // the node's count
    auto recorder = media::Mp4Recorder::Open(settings);
    auto ear = std::make_shared<Ear>();
    ear->recorder = recorder.get();

    // The picture starts now on the microphone's clock; the recording runs for 1.5 s of sound.
    auto startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin);
    recorder->PushFrame(GreyFrame(startUs.count()));
    microphone.Start(ear);
    EXPECT_EQ(microphone.DisplayName(), "Tone microphone");
    EXPECT_EQ(microphone.Channels(), 1);
    ASSERT_TRUE(ear->WaitFor([&] { return ear->frames >= size_t{AudioSampleRate * 3 / 2}; }))
        << "the microphone gave " << ear->frames << " samples";
    // The ear still points at the recorder, so the microphone is stopped before the recorder is
    // finished.
    microphone.Stop();
    int64_t endUs = 0;
    {
        std::lock_guard lock(ear->mutex);
        endUs = ear->lastUs;
        EXPECT_TRUE(ear->failures.empty());
    }
    // A second picture at the end of the last block heard stretches the video over the whole
    // sound.
    recorder->PushFrame(GreyFrame(endUs));
    recorder->Finish();

    auto audio = testsupport::ProbeStream(path, "audio");
    ASSERT_TRUE(audio.Present);
    EXPECT_EQ(audio.CodecName, "aac");
    EXPECT_EQ(audio.Channels, 1);
    std::vector<float> sound = testsupport::DecodeSound(path);
    ASSERT_GT(sound.size(), size_t{AudioSampleRate});
    // The node's tone (0.5 of full scale) and nothing of the simulated microphone's 1 kHz, in the
    // typical 50 ms that sounds whole: a loaded machine makes the live node drop buffers, and the
    // track rightly keeps their time as silence or joins the sound across a short loss.
    constexpr size_t window = AudioSampleRate / 20;
    std::vector<double> tone;
    std::vector<double> other;
    for (size_t from = 0; from + window <= sound.size(); from += window) {
        double energy = 0;
        for (size_t i = from; i < from + window; ++i) {
            energy += static_cast<double>(sound[i]) * sound[i];
        }
        // A sine of amplitude 0.5 has an RMS of about 0.354. Silence in a share of the window
        // lowers that by the square root of what remains, so 0.33 passes over windows with more
        // than about 13% missing.
        if (std::sqrt(energy / window) >= 0.33) {
            // In 50 ms, 700 Hz makes 35 whole cycles and 1000 Hz makes 50, so neither tone leaks
            // into the measure of the other.
            tone.push_back(testsupport::ToneAmplitude(sound, from, window, 700, AudioSampleRate));
            other.push_back(testsupport::ToneAmplitude(sound, from, window, 1000, AudioSampleRate));
        }
    }
    ASSERT_GE(tone.size(), 6u) << "less than 0.3 s of whole sound";
    // Sorting gives the median, so a few windows damaged by a joined gap cannot decide the result.
    std::sort(tone.begin(), tone.end());
    std::sort(other.begin(), other.end());
    EXPECT_NEAR(tone[tone.size() / 2], 0.5, 0.05);
    EXPECT_LT(other[other.size() / 2], 0.05);
    std::filesystem::remove_all(folder);
}

TEST(GstMicrophone, AMicrophoneWhoseNodeDiesFailsOnceAndSaysWhy) {
    VEK_REQUIRE_PIPEWIRE();
    auto node = PublishTone("Doomed microphone", 500, 2);
    ASSERT_TRUE(node);
    auto device = WaitForMicrophone("Doomed microphone");
    ASSERT_TRUE(device) << node->Log();
    GstMicrophone microphone(device->Id);
    auto ear = std::make_shared<Ear>();
    microphone.Start(ear);
    EXPECT_EQ(microphone.Channels(), 2) << "the stereo node's own count";
    // Sound must be flowing first, so that the kill hits a running microphone and not one that is
    // still starting.
    ASSERT_TRUE(ear->WaitFor([&] { return ear->frames > 0; }));
    // SIGKILL leaves the child no chance to close its stream in an orderly way.
    node->Kill(SIGKILL);
    ASSERT_TRUE(ear->WaitFor([&] { return !ear->failures.empty(); })) << "no failure after the node died";
    // Stopping after a failure has to work too, and it comes before the count so that a second
    // report made up to this point is seen.
    microphone.Stop();
    std::lock_guard lock(ear->mutex);
    EXPECT_EQ(ear->failures.size(), 1u);
    EXPECT_FALSE(ear->failures[0].empty());
}

TEST(GstMicrophone, AStartWithoutItsDeviceFailsSayingWhy) {
    VEK_REQUIRE_PIPEWIRE();
    GstMicrophone microphone("pipewire:no-such-node");
    auto ear = std::make_shared<Ear>();
    try {
        microphone.Start(ear);
        // This records a failure without leaving the test, so the Stop below still runs.
        ADD_FAILURE() << "the start succeeded";
    } catch (const foundation::PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("no microphone found"), std::string::npos) << error.what();
    }
    // Stop must also be accepted after a start that threw.
    microphone.Stop();
}

} // namespace
} // namespace vek::hardware::gst
