/*
 * Checks how a tap on the preview element becomes a region of the camera's frame.
 * GetPreviewStreamRectInControl fits the stream's picture into the element and centres it; its
 * result goes into ConvertUiTapToPreviewRect, which turns the corner of an area around the tap by
 * the display orientation and expresses it in fractions of the frame. StartWith has to run first,
 * as both results depend on the stream size, the window size and the orientation it sets up. Most
 * comparisons allow the few units in the last place of EXPECT_FLOAT_EQ.
 */
#include "AppFixture.h"

#include "platform/ui/Elements.h"

#include <cmath>

using namespace VEK;
using devices::DisplayOrientations;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
class TapGeometry : public AppFixture {
protected:
    // A rear camera with this preview size, on a window (and so a preview element) of that size.
    MainPageAccess StartWith(int streamWidth, int streamHeight, Size window, DisplayOrientations display) {
        // The old host goes before the registry gets the new camera, and the new host is made
        // after that, so no application spans the change.
        host.reset();
        auto config = vek::hardware::SimulatedCamera::DefaultConfig("rear");
        config.PreviewWidth = streamWidth;
        config.PreviewHeight = streamHeight;
        rear = std::make_shared<vek::hardware::SimulatedCamera>(config);
        vek::hardware::CameraRegistry::Instance().SetCameras({rear});
        host = std::make_unique<vek::ui::ApplicationHost>(clock);
        Program::Main({});
        vek::ui::Window::Current()->SetSize(window);
        Launch();
        auto a = Access();
        // Written after the launch, so it governs the conversions that the test calls next, not
        // the bring-up.
        a.DisplayOrientation() = display;
        return a;
    }
};

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.X, expected.X) << what;
    EXPECT_FLOAT_EQ(actual.Y, expected.Y) << what;
    EXPECT_FLOAT_EQ(actual.Width, expected.Width) << what;
    EXPECT_FLOAT_EQ(actual.Height, expected.Height) << what;
}
} // namespace

TEST_F(TapGeometry, WorkedExamplesToSinglePrecision) {
    struct Case {
        DisplayOrientations display;
        Size element;
        int streamWidth, streamHeight;
        Rect preview;
        Point tap;
        float side;
        Rect region;
    };
    using DO = DisplayOrientations;
    // clang-format off
    const Case table[] = {
        {DO::Landscape,        {800, 450}, 640,  480, {100, 0, 600, 450},  {400, 225}, 112.5f, {0.40625, 0.375, 0.1875, 0.25}},
        {DO::Landscape,        {800, 450}, 640,  480, {100, 0, 600, 450},  {110, 10},  112.5f, {0, 0, 0.1875, 0.25}},
        {DO::LandscapeFlipped, {800, 450}, 640,  480, {100, 0, 600, 450},  {400, 225}, 112.5f, {0.26041666, 0.625, 0.1875, 0.25}},
        {DO::Portrait,         {360, 640}, 640,  480, {0, 80, 360, 480},   {90, 200},  90,     {0.15625, 0.75, 0.1875, 0.25}},
        {DO::Portrait,         {360, 640}, 1280, 720, {0, 0, 360, 640},    {180, 320}, 90,     {0.4296875, 0.625, 0.140625, 0.25}},
        {DO::PortraitFlipped,  {360, 640}, 640,  480, {0, 80, 360, 480},   {90, 200},  90,     {0.26041666, 0.125, 0.1875, 0.25}},
        {DO::Portrait,         {400, 500}, 640,  480, {12.5, 0, 375, 500}, {200, 250}, 100,    {0.4, 0.56666666, 0.2, 0.26666668}},
    };
    // clang-format on
    int n = 0;
    // First row: the scale is the smaller of 800/640 = 1.25 and 450/480 = 0.9375, so the picture
    // is 600 x 450 and starts at (800 - 600) / 2 = 100. The side is a quarter of the element's
    // shorter side, here 450 / 4 = 112.5.
    for (const auto& c : table) {
        auto a = StartWith(c.streamWidth, c.streamHeight, c.element, c.display);
        std::string what = "example " + std::to_string(++n);
        auto preview = a.GetPreviewStreamRectInControl();
        ExpectRect(preview, c.preview, what + " preview");
        // Fourth row, Portrait: the corner (90 - 45, 200 - 45) = (45, 155) turns to (155, 360 - 45
        // = 315). Then x = (155 - 80) / 480 = 0.15625, while y = 315 / 360 = 0.875 is cut to 1 -
        // 0.25 = 0.75 to keep the region inside the frame.
        ExpectRect(a.ConvertUiTapToPreviewRect(c.tap, Size(c.side, c.side), preview), c.region,
                   what + " region");
    }
}

TEST_F(TapGeometry, ThePreviewRectangleIsRoundedWhereItIsStored) {
    auto a = StartWith(640, 480, Size(400, 700), DisplayOrientations::Portrait);
    auto preview = a.GetPreviewStreamRectInControl();
    // Compared exactly, because the rounding to float is the very thing under test.
    EXPECT_EQ(preview.Height, 533.33331f);
    EXPECT_EQ(preview.Y, 83.333336f);
    // The second function works with the rounded values. A corner just below the picture's top
    // edge shows it: tap (200, 84) with a 1 x 1 region turns its corner (199.5, 83.5) to
    // (83.5, 400 - 199.5 = 200.5), and x = (83.5 - 83.33333587646484) / 533.3333129882812 =
    // 0.000312495243549; with the unrounded 83.333... and 533.333... it would be 1/3200 = 0.0003125.
    auto region = a.ConvertUiTapToPreviewRect(Point(200, 84), Size(1, 1), preview);
    EXPECT_FLOAT_EQ(region.X, 0.000312495243549f);
    // The two candidates lie about 4.8e-9 apart, so a gap of 1e-9 separates them.
    EXPECT_GT(std::abs(region.X - 0.0003125f), 1e-9f) << "computed with the unrounded rectangle";
    EXPECT_FLOAT_EQ(region.Y, 0.50125f); // 200.5 / 400
    // Portrait exchanges the axes: the region's width is measured against the picture's height,
    // and its height against the picture's width, 1 / 400.
    EXPECT_FLOAT_EQ(region.Width, 1.0f / 533.3333129882812f);
    EXPECT_FLOAT_EQ(region.Height, 0.0025f);
}

TEST_F(TapGeometry, SmallOrUnknownSizesGiveTheEmptyRectangle) {
    auto a = StartWith(640, 480, Size(0.5, 300), DisplayOrientations::Landscape);
    ExpectRect(a.GetPreviewStreamRectInControl(), Rect(), "width 0.5");
    // An element of exactly 1 x 1 is still large enough, which puts the limit between 0.5 and 1.
    auto one = StartWith(640, 480, Size(1, 1), DisplayOrientations::Landscape);
    EXPECT_GT(one.GetPreviewStreamRectInControl().Width, 0.0f);
}

TEST_F(TapGeometry, NoneAndFlagCombinationsTurnNothing) {
    // 2 | 8 has two flags set and so equals no single orientation. Like None, it must give the
    // numbers of the first Landscape example.
    for (auto display : {DisplayOrientations::None, static_cast<DisplayOrientations>(2 | 8)}) {
        auto a = StartWith(640, 480, Size(800, 450), display);
        auto preview = a.GetPreviewStreamRectInControl();
        ExpectRect(preview, Rect(100, 0, 600, 450), "no exchange");
        ExpectRect(a.ConvertUiTapToPreviewRect(Point(400, 225), Size(112.5, 112.5), preview),
                   Rect(0.40625, 0.375, 0.1875, 0.25), "no turn");
    }
}

TEST_F(TapGeometry, ARegionWiderThanTheFrameStaysAtOneMinusItsWidth) {
    auto a = StartWith(640, 480, Size(800, 450), DisplayOrientations::Landscape);
    auto region = a.ConvertUiTapToPreviewRect(Point(400, 225), Size(900, 100), Rect(100, 0, 600, 450));
    // The width is 900 / 600 = 1.5. The corner at (400 - 450 - 100) / 600 = -0.25 is raised to 0
    // first and then limited to 1 - 1.5 = -0.5. The upper limit comes last; in the other order the
    // result would be 0.
    EXPECT_FLOAT_EQ(region.X, 1.0f - 1.5f);
}
