/*
 * Drives a simulated microphone through start, delivery, failure and stop, and checks the blocks
 * it hands to a client. Under manual pacing a test starts the microphone with a listener, moves
 * the host's clock with EmitUntil, which returns the number of blocks delivered, and then reads
 * what the listener stored. Real-time pacing delivers from another thread, so the listener guards
 * its vectors with a mutex and signals each new block.
 */
#include "hardware/audio/SimulatedMicrophone.h"

#include "platform/foundation/PlatformError.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace vek::hardware {
namespace {

struct Listener final : MicrophoneClient {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<AudioBlockPtr> blocks;
    std::vector<std::string> failures;
    void OnAudio(const AudioBlockPtr& block) override {
        std::lock_guard lock(mutex);
        blocks.push_back(block);
        changed.notify_all();
    }
    void OnMicrophoneFailed(const std::string& reason) override {
        std::lock_guard lock(mutex);
        failures.push_back(reason);
    }
};

// 1 kHz at 48 kHz is 48 samples a period; -20 dBFS is a peak of 0.1.
TEST(SimulatedMicrophone, IsAOneKilohertzToneAtMinusTwentyDbfs) {
    SimulatedMicrophone microphone;
    struct Case {
        int64_t Index;
        double Value;
    };
    // The cases follow one period: 12 and 36 samples are the crest and the trough, and 8 samples
    // are a sixth of a turn, where the sine is 0.866 of the peak. The index a million periods on
    // shows that the phase does not drift.
    for (Case c : {Case{0, 0.0}, Case{12, 0.1}, Case{24, 0.0}, Case{36, -0.1}, Case{48, 0.0},
                   Case{48 * 1000000 + 12, 0.1}, Case{8, 0.1 * 0.8660254037844386}}) {
        EXPECT_NEAR(microphone.SampleAt(c.Index), c.Value, 1e-6) << c.Index;
    }
    EXPECT_EQ(microphone.Channels(), 1);
}

TEST(SimulatedMicrophone, ManualPacingDeliversTenMillisecondBlocksOnTheHostsClockOnly) {
    SimulatedMicrophone microphone;
    auto listener = std::make_shared<Listener>();
    EXPECT_EQ(microphone.EmitUntil(250'000), 0) << "stopped: nothing, though time moves";
    microphone.Start(listener); // at 250 ms: the first block begins there
    EXPECT_EQ(microphone.EmitUntil(255'000), 0) << "a block is delivered once complete";
    // From 250 ms to 1 s are 750 ms, or 75 blocks of 10 ms. A timestamp marks a block's beginning,
    // so the last one reads 990 ms.
    EXPECT_EQ(microphone.EmitUntil(1'000'000), 75);
    ASSERT_EQ(listener->blocks.size(), 75u);
    EXPECT_EQ(listener->blocks.front()->TimestampUs, 250'000);
    EXPECT_EQ(listener->blocks.back()->TimestampUs, 990'000);
    // The tone runs on from block to block: the first sample of a block follows the last one.
    const AudioBlock& first = *listener->blocks[0];
    const AudioBlock& second = *listener->blocks[1];
    ASSERT_EQ(first.Frames(), 480u);
    // SampleAt counts from time zero at 48 samples a millisecond, so a block beginning at 250 ms
    // opens with sample 250 * 48, not with sample 0.
    EXPECT_FLOAT_EQ(first.Samples[0], microphone.SampleAt(250 * 48));
    EXPECT_FLOAT_EQ(first.Samples[479], microphone.SampleAt(250 * 48 + 479));
    EXPECT_FLOAT_EQ(second.Samples[0], microphone.SampleAt(260 * 48));
    microphone.Stop();
    EXPECT_EQ(microphone.EmitUntil(2'000'000), 0);
}

TEST(SimulatedMicrophone, TheSameRunGivesTheSameSound) {
    auto record = [] {
        SimulatedMicrophone microphone;
        auto listener = std::make_shared<Listener>();
        microphone.Start(listener);
        microphone.EmitUntil(300'000);
        std::vector<float> all;
        for (const auto& block : listener->blocks) {
            all.insert(all.end(), block->Samples.begin(), block->Samples.end());
        }
        return all;
    };
    // Compared exactly, without a tolerance, between two microphones built from scratch.
    EXPECT_EQ(record(), record());
}

TEST(SimulatedMicrophone, StereoCarriesTheToneInBothChannels) {
    SimulatedMicrophone::Config config;
    config.Channels = 2;
    SimulatedMicrophone microphone(config);
    auto listener = std::make_shared<Listener>();
    microphone.Start(listener);
    microphone.EmitUntil(10'000);
    ASSERT_EQ(listener->blocks.size(), 1u);
    const AudioBlock& block = *listener->blocks[0];
    EXPECT_EQ(block.Channels, 2);
    // Ten milliseconds are 480 frames, and two interleaved channels make 960 samples, so a frame
    // begins at twice its number.
    ASSERT_EQ(block.Samples.size(), 960u);
    EXPECT_FLOAT_EQ(block.Samples[24], block.Samples[25]); // frame 12, left and right
    EXPECT_NEAR(block.Samples[24], 0.1, 1e-6);
}

TEST(SimulatedMicrophone, AFastSampleClockGivesMoreSoundPerCameraSecond) {
    SimulatedMicrophone::Config config;
    // A thousand parts per million add 48 samples to each 48 000, which after ten seconds come to
    // 480, one whole block beyond the usual 1000.
    config.ClockSkewPpm = 1000;
    SimulatedMicrophone microphone(config);
    auto listener = std::make_shared<Listener>();
    microphone.Start(listener);
    // 48 048 samples a camera second: block 1000 ends at 1001 * 480 / 48048 s = exactly 10 s.
    EXPECT_EQ(microphone.EmitUntil(10'000'000), 1001);
}

TEST(SimulatedMicrophone, FailuresForTests) {
    SimulatedMicrophone microphone;
    auto listener = std::make_shared<Listener>();
    microphone.FailNextStart("device busy");
    try {
        microphone.Start(listener);
        ADD_FAILURE() << "the start succeeded";
    } catch (const foundation::PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("device busy"), std::string::npos);
    }
    EXPECT_FALSE(microphone.IsRunning());
    // The armed failure was used up by the first start, so this one succeeds.
    microphone.Start(listener);
    EXPECT_THROW(microphone.Start(listener), foundation::PlatformError) << "one client at a time";
    microphone.EmitUntil(20'000);
    microphone.FailNow("unplugged");
    EXPECT_FALSE(microphone.IsRunning());
    EXPECT_EQ(microphone.EmitUntil(100'000), 0);
    EXPECT_EQ(listener->blocks.size(), 2u);
    EXPECT_EQ(listener->failures, (std::vector<std::string>{"unplugged"}));
    // Attempts are counted, not successes: the failed start, the good one and the refused one.
    EXPECT_EQ(microphone.StartCount(), 3);
}

TEST(SimulatedMicrophone, RealTimePacingDeliversFromAThreadOfItsOwn) {
    SimulatedMicrophone microphone;
    microphone.SetPacing(FramePacing::RealTime, std::chrono::steady_clock::now());
    auto listener = std::make_shared<Listener>();
    microphone.Start(listener);
    {
        std::unique_lock lock(listener->mutex);
        // The predicate is checked before waiting, so blocks that arrived before the lock was
        // taken are not missed.
        listener->changed.wait(lock, [&] { return listener->blocks.size() >= 3; });
        EXPECT_EQ(listener->blocks[1]->TimestampUs - listener->blocks[0]->TimestampUs, 10'000);
        EXPECT_EQ(listener->blocks[2]->TimestampUs - listener->blocks[1]->TimestampUs, 10'000);
    }
    microphone.Stop();
    // Read without the lock, which relies on Stop having ended delivery.
    size_t after = listener->blocks.size();
    EXPECT_FALSE(microphone.IsRunning());
    EXPECT_EQ(listener->blocks.size(), after) << "nothing once Stop returned";
}

} // namespace
} // namespace vek::hardware
