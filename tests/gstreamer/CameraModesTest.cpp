#include "hardware/gstreamer/CameraModes.h"

#include <gtest/gtest.h>

namespace vek::hardware::gst {
namespace {

VideoMode Raw(const char* format, int w, int h, int fps) {
    return {"video/x-raw", format, w, h, fps, 1};
}
VideoMode Jpeg(int w, int h, int fps) {
    return {"image/jpeg", "", w, h, fps, 1};
}

struct ModeCase {
    const char* what;
    std::vector<VideoMode> offered;
    VideoMode expected;
};

TEST(CameraModes, PrefersHdAtThirtyElseTheNearestOffered) {
    const std::vector<ModeCase> cases = {
        {"1280x720 at 30 among others",
         {Raw("YUY2", 640, 480, 30), Raw("YUY2", 1280, 720, 30), Raw("YUY2", 1920, 1080, 30)},
         Raw("YUY2", 1280, 720, 30)},
        {"1280x720 at 30 beats 1280x720 at 10",
         {Raw("YUY2", 1280, 720, 10), Raw("YUY2", 1280, 720, 30)},
         Raw("YUY2", 1280, 720, 30)},
        {"raw beats JPEG at the same size and rate",
         {Jpeg(1280, 720, 30), Raw("YUY2", 1280, 720, 30)},
         Raw("YUY2", 1280, 720, 30)},
        {"JPEG at 1280x720 beats raw at a far size",
         {Raw("YUY2", 320, 240, 30), Jpeg(1280, 720, 30)},
         Jpeg(1280, 720, 30)},
        {"no 1280x720: the size nearest in area",
         {Raw("YUY2", 320, 240, 30), Raw("YUY2", 1024, 768, 30), Raw("YUY2", 3840, 2160, 30)},
         Raw("YUY2", 1024, 768, 30)},
        {"only one mode", {Raw("NV12", 640, 480, 15)}, Raw("NV12", 640, 480, 15)},
        {"a huge mode is passed over",
         {Raw("YUY2", 16384, 16384, 30), Raw("YUY2", 320, 240, 30)},
         Raw("YUY2", 320, 240, 30)},
        {"unknown media are passed over",
         {{"video/x-bayer", "rggb", 1280, 720, 30, 1}, Raw("GRAY8", 640, 480, 30)},
         Raw("GRAY8", 640, 480, 30)},
    };
    for (const auto& c : cases) {
        std::string refusal;
        auto choice = ChooseStream(c.offered, refusal);
        ASSERT_TRUE(choice) << c.what << ": " << refusal;
        EXPECT_EQ(choice->Mode.Describe(), c.expected.Describe()) << c.what;
        EXPECT_EQ(choice->Mode.Media, c.expected.Media) << c.what;
        EXPECT_EQ(choice->OutputWidth, c.expected.Width) << c.what;
        EXPECT_EQ(choice->OutputHeight, c.expected.Height) << c.what;
        EXPECT_TRUE(choice->Note.empty()) << c.what;
    }
}

TEST(CameraModes, RefusesWhenNothingIsUsableAndSaysWhatIsOffered) {
    for (const auto& offered :
         std::vector<std::vector<VideoMode>>{{Raw("YUY2", 16384, 16384, 30)},
                                             {},
                                             {{"video/x-bayer", "rggb", 640, 480, 30, 1}},
                                             {Raw("YUY2", 1, 1, 30)}}) {
        std::string refusal;
        EXPECT_FALSE(ChooseStream(offered, refusal));
        EXPECT_NE(refusal.find("offers"), std::string::npos) << refusal;
        if (!offered.empty()) {
            EXPECT_NE(refusal.find(offered[0].Describe()), std::string::npos) << refusal;
        }
    }
}

TEST(CameraModes, AnOddSizeIsHandedOnEvenWithANote) {
    std::string refusal;
    auto choice = ChooseStream({Raw("I420", 641, 481, 30)}, refusal);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->Mode.Width, 641);
    EXPECT_EQ(choice->OutputWidth, 640);
    EXPECT_EQ(choice->OutputHeight, 480);
    EXPECT_NE(choice->Note.find("641x481"), std::string::npos) << choice->Note;
    EXPECT_NE(choice->Note.find("640x480"), std::string::npos) << choice->Note;
}

TEST(CameraModes, RateChoiceTakesThirtyElseTheFastestBelowElseTheSlowestAbove) {
    struct RateCase {
        std::vector<RateChoice> fixed;
        std::vector<std::pair<RateChoice, RateChoice>> ranges;
        int numerator, denominator;
    };
    const std::vector<RateCase> cases = {
        {{{15, 1}, {30, 1}, {60, 1}}, {}, 30, 1},
        {{{15, 1}, {25, 1}, {60, 1}}, {}, 25, 1},
        {{{60, 1}, {50, 1}}, {}, 50, 1},
        {{}, {{{1, 1}, {120, 1}}}, 30, 1},
        {{}, {{{60, 1}, {120, 1}}}, 60, 1},
        {{{30000, 1001}}, {}, 30000, 1001},
        {{}, {}, 0, 1},
    };
    for (const auto& c : cases) {
        RateChoice r = ChooseRate(c.fixed, c.ranges);
        EXPECT_EQ(r.Numerator, c.numerator);
        EXPECT_EQ(r.Denominator, c.denominator);
    }
}

TEST(CameraModes, TheRecorderGetsWholeFramesPerSecond) {
    std::string refusal;
    auto ntsc = ChooseStream({{"video/x-raw", "YUY2", 1280, 720, 30000, 1001}}, refusal);
    ASSERT_TRUE(ntsc);
    EXPECT_EQ(ntsc->OutputRate, 30);
    auto unknown = ChooseStream({{"video/x-raw", "YUY2", 1280, 720, 0, 1}}, refusal);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->OutputRate, 30);
}

} // namespace
} // namespace vek::hardware::gst
