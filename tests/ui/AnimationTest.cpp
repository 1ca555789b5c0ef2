/*
 * Checks rotations and fades by moving the fixture's clock by hand and reading the animated
 * property after each step, so no test waits in real time. An AnimationSet is built on a fresh
 * StackPanel, given its target, duration and delay in milliseconds, and started; from then on the
 * value follows the clock. The last test removes the host first and sees the targets applied at
 * once.
 */
#include "UiFixture.h"
#include "platform/ui/AnimationSet.h"
#include "platform/ui/StackPanel.h"

namespace vek::ui {
namespace {

using foundation::Milliseconds;

class AnimationTest : public testing::UiFixture {};

TEST_F(AnimationTest, ARotationMovesWithTheDispatcherClockAndEndsAtItsTarget) {
    auto panel = std::make_shared<StackPanel>();
    AnimationSet(panel).Rotate(90, 0, 0, 350, 0).Start(); // returns at once
    EXPECT_TRUE(AnimationsRunning());
    struct Step {
        int64_t advanceMs;
        double angle;
    };
    // Each advance adds to the ones before it, so the angles are read at 0, 175, 350 and 1350 ms.
    // Half of the 350 ms gives half of 90 degrees.
    const Step steps[] = {{0, 0}, {175, 45}, {175, 90}, {1000, 90}};
    for (const auto& s : steps) {
        clock->Advance(Milliseconds(s.advanceMs));
        EXPECT_NEAR(panel->RotationAngle(), s.angle, 1e-9) << s.advanceMs;
    }
    EXPECT_FALSE(AnimationsRunning());
    EXPECT_EQ(panel->RotationCenter(), foundation::Point(0, 0));
}

TEST_F(AnimationTest, ASecondRotationMidWayRunsFromThePresentAngleAndEndsAtTheLaterTarget) {
    auto panel = std::make_shared<StackPanel>();
    AnimationSet(panel).Rotate(90, 0, 0, 100, 0).Start();
    clock->Advance(Milliseconds(50));
    AnimationSet(panel).Rotate(270, 0, 0, 100, 0).Start();
    EXPECT_NEAR(panel->RotationAngle(), 45, 1e-9);
    // Half of the second run covers half the way from 45 to 270: 45 + 112.5 = 157.5.
    clock->Advance(Milliseconds(50));
    EXPECT_NEAR(panel->RotationAngle(), 157.5, 1e-9);
    clock->Advance(Milliseconds(60)); // past where the first would have ended
    EXPECT_NEAR(panel->RotationAngle(), 270, 1e-9);
}

TEST_F(AnimationTest, AFadeWaitsForItsDelayAndASetValueEndsIt) {
    auto panel = std::make_shared<StackPanel>();
    panel->Opacity(0);
    AnimationSet(panel).Fade(1, 300, 100).Start();
    clock->Advance(Milliseconds(100));
    EXPECT_DOUBLE_EQ(panel->Opacity(), 0);
    clock->Advance(Milliseconds(150));
    // 250 ms have passed, 100 of them delay, so the fade is 150 of 300 ms along.
    EXPECT_DOUBLE_EQ(panel->Opacity(), 0.5);
    panel->Opacity(0.25);
    clock->Advance(Milliseconds(500));
    EXPECT_DOUBLE_EQ(panel->Opacity(), 0.25);
    EXPECT_FALSE(panel->AnimationsRunning());
}

TEST_F(AnimationTest, AnElementMadeWithoutADispatcherJumpsToTheTarget) {
    host.reset(); // no dispatcher on this thread any more
    auto panel = std::make_shared<StackPanel>();
    ASSERT_EQ(panel->Dispatcher(), nullptr);
    AnimationSet(panel).Rotate(180, 0, 0, 350, 0).Fade(0, 300, 0).Start();
    EXPECT_DOUBLE_EQ(panel->RotationAngle(), 180);
    EXPECT_DOUBLE_EQ(panel->Opacity(), 0);
}

} // namespace
} // namespace vek::ui
