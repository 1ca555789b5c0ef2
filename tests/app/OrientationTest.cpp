/*
 * Checks how the page turns device and display orientations into degrees, photo tags, a preview
 * rotation and the angle of its buttons. The first three tests call static conversions and need no
 * running app. The others launch the app on simulated hardware, write orientation and mirroring
 * straight into the page through its access object, run one step, and compare the result with a
 * table or a fixed angle. Asynchronous steps and animations are followed by Pump or Advance before
 * their outcome is read. The tap test also redoes the rotation geometry itself, so drawing and hit
 * testing are checked against an independent calculation.
 */
#include "AppFixture.h"

#include "platform/ui/Elements.h"

#include <cmath>

using namespace VEK;
using devices::DisplayOrientations;
using devices::SimpleOrientation;

namespace {
// The cast lets a table hold numbers outside the four quarter turns, such as 6 or -1, so the
// fallback of a conversion can be tested as well.
SimpleOrientation S(int v) {
    return static_cast<SimpleOrientation>(v);
}
DisplayOrientations D(int v) {
    return static_cast<DisplayOrientations>(v);
}
} // namespace

TEST(OrientationArithmetic, DeviceOrientationToDegrees) {
    // Only 1, 2 and 3 give an angle. Flat positions (4 and 5) and numbers beyond the range on
    // either side fall back to 0 instead of failing.
    const std::pair<int, int> table[] = {{0, 0}, {1, 90}, {2, 180}, {3, 270},
                                         {4, 0}, {5, 0},  {6, 0},   {-1, 0}};
    for (auto [input, degrees] : table) {
        EXPECT_EQ(MainPage::ConvertDeviceOrientationToDegrees(S(input)), degrees) << input;
    }
}

TEST(OrientationArithmetic, DisplayOrientationToDegreesComparesSingleFlags) {
    // The whole value is compared, not its bits: 2 gives 90 and 8 gives 270, but 2 | 8 = 10
    // matches neither and gives 0. So does -1, which has every bit set.
    const std::pair<int, int> table[] = {{0, 0},     {1, 0},     {2, 90}, {4, 180}, {8, 270},
                                         {2 | 8, 0}, {1 | 4, 0}, {16, 0}, {-1, 0}};
    for (auto [input, degrees] : table) {
        EXPECT_EQ(MainPage::ConvertDisplayOrientationToDegrees(D(input)), degrees) << input;
    }
}

TEST(OrientationArithmetic, OrientationToPhotoTag) {
    // The number of quarter turns picks the tag, and whatever is not 1, 2 or 3 counts as Normal.
    const std::pair<int, PhotoOrientation> table[] = {
        {0, PhotoOrientation::Normal},    {1, PhotoOrientation::Rotate90}, {2, PhotoOrientation::Rotate180},
        {3, PhotoOrientation::Rotate270}, {4, PhotoOrientation::Normal},   {5, PhotoOrientation::Normal},
        {9, PhotoOrientation::Normal}};
    for (auto [input, tag] : table) {
        EXPECT_EQ(MainPage::ConvertOrientationToPhotoOrientation(S(input)), tag) << input;
    }
}

TEST_F(AppFixture, CameraOrientationByNativeOrientationAndMirroring) {
    // Rows: device orientation; columns: other native / mirrored, native portrait / mirrored.
    const int table[6][4] = {{0, 0, 3, 1}, {1, 3, 0, 0}, {2, 2, 1, 3},
                             {3, 1, 2, 2}, {4, 4, 4, 4}, {5, 5, 5, 5}};
    for (auto profile : {vek::hardware::DeviceProfile::Desktop, vek::hardware::DeviceProfile::Phone}) {
        vek::hardware::SimulatedDevices::Instance().Reset(profile);
        Launch();
        auto a = Access();
        // The phone uses the last two columns. With device 2 and mirroring on, the cell is
        // table[2][2 + 1], which is 3.
        int column = profile == vek::hardware::DeviceProfile::Phone ? 2 : 0;
        for (int device = 0; device < 6; ++device) {
            for (int mirrored = 0; mirrored < 2; ++mirrored) {
                a.ExternalCamera() = false;
                a.DeviceOrientation() = S(device);
                a.Mirroring() = mirrored == 1;
                EXPECT_EQ(a.GetCameraOrientation(), S(table[device][column + mirrored]))
                    << "device " << device << " mirrored " << mirrored << " column " << column;
                // The external flag outranks the table: the answer is NotRotated for all
                // orientations, including the flat ones that otherwise pass through.
                a.ExternalCamera() = true;
                EXPECT_EQ(a.GetCameraOrientation(), SimpleOrientation::NotRotated);
            }
        }
        // The old host is destroyed before its successor is built. The assignment alone would
        // construct the new one while the old one was still alive.
        host.reset();
        host = std::make_unique<vek::ui::ApplicationHost>(clock);
        Program::Main({});
    }
}

TEST_F(AppFixture, PreviewRotationIsAnInt32EntryUnderTheRotationKey) {
    Launch();
    auto a = Access();
    ASSERT_TRUE(a.IsPreviewing());
    // Mirroring turns the angle into (360 - degrees) % 360: 90 becomes 270, 180 stays, and 0 stays
    // 0 and does not become 360.
    const std::tuple<int, bool, int> table[] = {{2, false, 90}, {2, true, 270},  {4, false, 180},
                                                {4, true, 180}, {8, false, 270}, {8, true, 90},
                                                {1, true, 0},   {0, false, 0}};
    for (auto [display, mirrored, degrees] : table) {
        a.DisplayOrientation() = D(display);
        a.Mirroring() = mirrored;
        auto task = a.SetPreviewRotationAsync();
        Pump();
        // Get throws if the task failed, so a failure ends the test here instead of leaving an old
        // rotation to be compared.
        task.Get();
        EXPECT_EQ(rear->PreviewRotation(), degrees) << display << " " << mirrored;
    }
    a.Mirroring() = false;

    // An external camera is never told a rotation.
    a.ExternalCamera() = true;
    // The table's calls are still in the log. Emptying it means that one entry afterwards is
    // enough to show that the camera was called.
    rear->ClearCalls();
    auto external = a.SetPreviewRotationAsync();
    Pump();
    external.Get();
    EXPECT_TRUE(rear->CallNames().empty());
}

TEST_F(AppFixture, ARotationKeyAlreadyInThePreviewPropertiesFailsBeforeTheCameraIsCalled) {
    Launch();
    auto a = Access();
    // The value is 0, the same as no rotation, yet it must still collide: what counts is that the
    // key is present, not what it holds.
    rear->SetReportedPreviewRotation(0);
    rear->ClearCalls();
    auto task = a.SetPreviewRotationAsync();
    Pump();
    try {
        task.Get();
        FAIL() << "the duplicate key was accepted";
    } catch (const foundation::PlatformError& e) {
        EXPECT_EQ(e.Kind(), foundation::ErrorKind::DuplicateKey);
    }
    EXPECT_TRUE(rear->CallNames().empty()) << ::testing::PrintToString(rear->CallNames());

    // The same call without the device's own entry does reach the camera.
    rear->SetReportedPreviewRotation(std::nullopt);
    auto accepted = a.SetPreviewRotationAsync();
    Pump();
    accepted.Get();
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"SetEncodingPropertiesAsync"}));
}

TEST_F(AppFixture, IconsTurnToTheAngleOfBothOrientations) {
    struct Case {
        vek::hardware::DeviceProfile profile;
        int display;
        int device;
        int angle;
    };
    using P = vek::hardware::DeviceProfile;
    // The angles fit display degrees plus device degrees, modulo 360, with 90 taken off on the
    // phone. Phone, display 2 (90), device 3 (270): 90 + 270 - 90 = 270. Phone, display 1 (0),
    // device 0: -90, written as 270. Desktop, display 2, device 0: 90. Flat devices add 0.
    const Case table[] = {{P::Phone, 2, 0, 0},   {P::Phone, 2, 1, 90},  {P::Phone, 2, 2, 180},
                          {P::Phone, 2, 3, 270}, {P::Phone, 2, 4, 0},   {P::Phone, 2, 5, 0},
                          {P::Phone, 1, 0, 270}, {P::Desktop, 1, 0, 0}, {P::Desktop, 1, 1, 90},
                          {P::Desktop, 2, 0, 90}};
    for (const auto& c : table) {
        vek::hardware::SimulatedDevices::Instance().Reset(c.profile);
        host.reset();
        host = std::make_unique<vek::ui::ApplicationHost>(clock);
        Program::Main({});
        Launch();
        auto a = Access();
        a.DisplayOrientation() = D(c.display);
        a.DeviceOrientation() = S(c.device);
        a.UpdateButtonOrientation();
        // 350 ms from upright: half way after 175 ms, there after 350.
        for (auto [ms, angle] : {std::pair{175, c.angle / 2.0}, std::pair{175, double(c.angle)}}) {
            Advance(ms);
            for (int i = 0; i < 11; ++i) {
                EXPECT_NEAR(a.Turned(i)->RotationAngle(), angle, 1e-3)
                    << "element " << i << " display " << c.display << " device " << c.device;
            }
        }
    }
}

namespace {
// Where a point of the window is drawn when its element turns by `degrees` (clockwise on the
// screen) about `pivot`.
vek::foundation::Point TurnedAbout(vek::foundation::Point p, vek::foundation::Point pivot, double degrees) {
    double r = degrees * 3.14159265358979323846 / 180.0;
    double dx = p.X - pivot.X, dy = p.Y - pivot.Y;
    // Y grows downwards in the window, so this matrix turns clockwise as seen: a point 10 to the
    // right of the pivot lands 10 below it after 90 degrees.
    return vek::foundation::Point(pivot.X + std::cos(r) * dx - std::sin(r) * dy,
                                  pivot.Y + std::sin(r) * dx + std::cos(r) * dy);
}
vek::foundation::Point Centre(const vek::foundation::Rect& r) {
    return vek::foundation::Point(r.X + r.Width / 2.0, r.Y + r.Height / 2.0);
}
} // namespace

TEST_F(AppFixture, TurnedControlsTurnInPlaceAndTakeClicksWhereTheyAreDrawn) {
    // Device 0 is left out, since an unturned control is drawn where it is laid out and would
    // prove nothing.
    for (int device : {1, 2, 3}) {
        // The framework has already set the fixture up once. Tearing it down first gives each
        // orientation a fresh app, and the last one is torn down by the framework.
        TearDown();
        SetUp();
        Launch();
        auto a = Access();
        auto page = Page();
        a.DeviceOrientation() = S(device);
        a.UpdateButtonOrientation();
        Advance(350);
        double angle = 90.0 * device;
        for (int i = 0; i < 11; ++i) {
            auto element = a.Turned(i);
            auto pivot = element->RotationPivot();
            auto centre = Centre(element->LayoutRect());
            EXPECT_NEAR(pivot.X, centre.X, 1e-3) << "element " << i << " device " << device;
            EXPECT_NEAR(pivot.Y, centre.Y, 1e-3) << "element " << i << " device " << device;
        }

        // The shutter, a square turned about its middle, is clicked where it is drawn: a photo,
        // and the zoom slider below it is not touched.
        auto shutter = a.Turned(0);
        double zoom = std::dynamic_pointer_cast<vek::ui::Slider>(FindByName(*page, "ZoomSlider"))->Value();
        // The centre would map to itself at any angle, so the tap goes 8 in from the top left
        // corner. Turned by 180 degrees, that point is drawn 8 in from the bottom right.
        auto nearCorner =
            TurnedAbout(vek::foundation::Point(shutter->LayoutRect().X + 8, shutter->LayoutRect().Y + 8),
                        shutter->RotationPivot(), angle);
        EXPECT_TRUE(host->Tap(nearCorner)) << device;
        Pump();
        EXPECT_EQ(rear->CallNames().back(), "CapturePhotoToStreamAsync") << device;
        EXPECT_EQ(std::dynamic_pointer_cast<vek::ui::Slider>(FindByName(*page, "ZoomSlider"))->Value(), zoom);

        // The self-timer panel, wider than tall, turns about its middle: its "5" is where it is
        // drawn, not where it stands upright.
        EXPECT_TRUE(
            host->Tap(TurnedAbout(Centre(a.Turned(2)->LayoutRect()), a.Turned(2)->RotationPivot(), angle)));
        Pump();
        auto panel = a.Turned(9);
        ASSERT_EQ(panel->Visibility(), vek::ui::Visibility::Visible) << device;
        Advance(350);
        std::shared_ptr<vek::ui::UIElement> five;
        for (size_t k = 0; k < vek::ui::VisualTreeHelper::GetChildrenCount(*panel); ++k) {
            auto radio = std::dynamic_pointer_cast<vek::ui::RadioButton>(
                vek::ui::VisualTreeHelper::GetChild(*panel, k));
            if (radio && radio->Tag() == "5") {
                five = radio;
            }
        }
        // The search leaves a null pointer if no child carries the tag, and the lines below
        // dereference it.
        ASSERT_TRUE(five);
        // The button turns with its panel, so the pivot is the panel's and not the button's own
        // centre.
        auto drawn = TurnedAbout(Centre(five->LayoutRect()), panel->RotationPivot(), angle);
        EXPECT_TRUE(host->Tap(drawn)) << device;
        Pump();
        EXPECT_EQ(a.TimerInterval(), 5) << "device " << device << " tap at " << drawn.X << "," << drawn.Y;
    }
}

TEST_F(AppFixture, TwoQuickOrientationChangesEndAtTheLaterAngle) {
    Launch();
    auto a = Access();
    a.DisplayOrientation() = DisplayOrientations::Portrait;
    a.DeviceOrientation() = SimpleOrientation::Rotated90DegreesCounterclockwise;
    a.UpdateButtonOrientation();
    // The first turn takes 350 ms and is interrupted after 100. The full 350 ms given to the
    // second must be enough, with nothing left of the first to pull the angle back towards 90.
    Advance(100);
    a.DeviceOrientation() = SimpleOrientation::Rotated180DegreesCounterclockwise;
    a.UpdateButtonOrientation();
    Advance(350);
    for (int i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(a.Turned(i)->RotationAngle(), 180.0f) << i;
    }
}
