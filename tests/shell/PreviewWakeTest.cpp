/*
 * Drives PreviewWake with fake preview sources and counts the wakes it posts. Follow puts a
 * listener into a source, Arrive calls that listener as a new frame would, and Take is the loop's
 * side, which clears the pending wake so that the next frame posts again. The tests cover
 * changing, losing and stopping sources, and the last one races a camera thread against the loop.
 */
#include "shell/PreviewWake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vek::shell {
namespace {

// A preview source that tells of its frames: Arrive() is a new frame coming in.
class TellingPreview final : public ui::IPreviewSource {
public:
    hardware::VideoFramePtr LatestPreviewFrame() const override { return nullptr; }
    int PreviewRotationDegrees() const override { return 0; }
    // The true answer is what makes Told() hold. PreviewWake lets a source go by registering an
    // empty function, which the tests see as Arrived being false.
    bool SetPreviewFrameArrived(std::function<void()> arrived) override {
        ++Registrations;
        Arrived = std::move(arrived);
        return true;
    }
    void Arrive() const {
        if (Arrived) {
            Arrived();
        }
    }
    std::function<void()> Arrived;
    int Registrations = 0;
};

// One that cannot tell (the interface's own answer).
class SilentPreview final : public ui::IPreviewSource {
public:
    hardware::VideoFramePtr LatestPreviewFrame() const override { return nullptr; }
    int PreviewRotationDegrees() const override { return 0; }
};

struct PreviewWakeTest : ::testing::Test {
    std::atomic<int> posts{0};
    // The callback uses posts, which is declared first and so is destroyed after wake.
    PreviewWake wake{[this] { ++posts; }};
    std::shared_ptr<TellingPreview> source = std::make_shared<TellingPreview>();
};

TEST_F(PreviewWakeTest, ANewFrameWakesTheLoopOnceUntilTheLoopHasWoken) {
    wake.Follow(source);
    EXPECT_TRUE(wake.Told());
    EXPECT_EQ(posts, 0) << "no frame, no wake";
    source->Arrive();
    EXPECT_EQ(posts, 1);
    source->Arrive();
    source->Arrive();
    EXPECT_EQ(posts, 1) << "frames before the loop woke share the pending wake";
    EXPECT_TRUE(wake.Take());
    EXPECT_FALSE(wake.Take()) << "nothing pending once taken";
    source->Arrive();
    EXPECT_EQ(posts, 2) << "a frame after the loop woke wakes it again";
}

TEST_F(PreviewWakeTest, FollowingTheSameSourceAgainKeepsItsListenerAndAnotherLetsThePreviousGo) {
    wake.Follow(source);
    wake.Follow(source);
    EXPECT_EQ(source->Registrations, 1);
    auto next = std::make_shared<TellingPreview>();
    wake.Follow(next);
    EXPECT_FALSE(source->Arrived) << "the previous source no longer calls";
    ASSERT_TRUE(next->Arrived);
    next->Arrive();
    EXPECT_EQ(posts, 1);
    wake.Follow(nullptr);
    EXPECT_FALSE(next->Arrived);
    EXPECT_FALSE(wake.Told());
}

TEST_F(PreviewWakeTest, ASourceThatCannotTellIsToBePolled) {
    wake.Follow(std::make_shared<SilentPreview>());
    EXPECT_FALSE(wake.Told());
    wake.Follow(source);
    EXPECT_TRUE(wake.Told());
}

TEST_F(PreviewWakeTest, ASourceThatWentIsLetGoWithoutTouchingIt) {
    wake.Follow(source);
    // The test gives up its reference before the next Follow, which then has to replace a listener
    // in a source that may be gone.
    source.reset();
    wake.Follow(std::make_shared<TellingPreview>());
    EXPECT_TRUE(wake.Told());
}

TEST_F(PreviewWakeTest, NoWakeIsPostedOnceStopped) {
    wake.Follow(source);
    // A frame call already under way holds the listener past the stop.
    std::function<void()> underWay = source->Arrived;
    wake.Stop();
    EXPECT_FALSE(source->Arrived) << "the source is let go";
    // Clearing the source cannot reach this copy, so the listener itself has to stay silent after
    // Stop.
    underWay();
    EXPECT_EQ(posts, 0);
}

TEST_F(PreviewWakeTest, AFrameTheLoopHasNotSeenAlwaysLeavesAWakePending) {
    wake.Follow(source);
    constexpr int kFrames = 2000;
    std::atomic<int> newest{0};
    std::thread camera([&] {
        for (int i = 1; i <= kFrames; ++i) {
            // The frame is stored before it is announced. Arriving the other way round, a wake
            // could be taken while the old number was still in place.
            newest = i;
            source->Arrive();
        }
    });
    // The loop as the window runs it: take the wake, then read the newest frame.
    int seen = 0;
    for (int i = 0; i < kFrames; ++i) {
        // Taking first matters: a frame that comes between the two lines posts a new wake. Read
        // first and take second, and that frame's wake would be cleared without the frame being
        // seen.
        wake.Take();
        seen = newest;
    }
    camera.join();
    EXPECT_LE(posts.load(), kFrames);
    // If the loop did see the last frame, its wake may be taken or still pending, so there is
    // nothing to check.
    if (seen != kFrames) {
        EXPECT_TRUE(wake.Take()) << "frame " << kFrames << " came after the last look and woke nobody";
    }
    EXPECT_GE(posts.load(), 1);
}

} // namespace
} // namespace vek::shell
