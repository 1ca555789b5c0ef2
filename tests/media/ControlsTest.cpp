/*
 * Changes torch, zoom, focus and regions of interest through the controls of an initialised
 * capture object and checks what arrives at a test camera. The effect is read on the far side: in
 * the camera's call log, in its reported state, or in the brightness and crop of the preview
 * frames. Plain setters fail in the call itself, so they are wrapped in a lambda for FailureOf,
 * while the Async methods hand over their operation. Where a change is refused or fails, several
 * tests also check that the earlier state stays.
 */
#include "MediaTestSupport.h"

namespace vek::media::testing {
namespace {

using foundation::ErrorKind;

TEST_F(MediaTest, TorchActsAtOnceOnThePreview) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto torch = capture->VideoDeviceController()->TorchControl();
    EXPECT_TRUE(torch->Supported());
    EXPECT_TRUE(torch->PowerSupported());
    EXPECT_FALSE(torch->Enabled());
    // The argument is a point on the frame clock in microseconds and not a duration. Going to
    // 50'000 here and to 100'000 below gives new frames after the torch is on.
    rear->EmitFramesUntil(50'000);
    // Measured before the torch is switched on. The latest frame is null until one has been
    // delivered, so the frames above are needed before this dereference.
    double dark = MeanLuma(*capture->LatestPreviewFrame());

    torch->Enabled(true);
    torch->PowerPercent(100.0f);
    EXPECT_TRUE(torch->Enabled());
    EXPECT_FLOAT_EQ(torch->PowerPercent(), 100.0f);
    rear->EmitFramesUntil(100'000);
    // The margin of 10 luma levels asks for a clear rise: if the dark mean were 60, the lit one
    // would have to be above 70.
    EXPECT_GT(MeanLuma(*capture->LatestPreviewFrame()), dark + 10);
    EXPECT_EQ(FailureOf([&] { torch->PowerPercent(150.0f); }), ErrorKind::InvalidArgument);
}

TEST_F(MediaTest, ZoomReportsItsRangeAndCropsThePreview) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto zoom = capture->VideoDeviceController()->ZoomControl();
    EXPECT_TRUE(zoom->Supported());
    EXPECT_FLOAT_EQ(zoom->Min(), 1.0f);
    EXPECT_FLOAT_EQ(zoom->Max(), 4.0f);
    EXPECT_FLOAT_EQ(zoom->Step(), 0.1f);
    EXPECT_FLOAT_EQ(zoom->Value(), 1.0f);
    EXPECT_EQ(zoom->SupportedModes(),
              (std::vector<ZoomTransitionMode>{ZoomTransitionMode::Direct, ZoomTransitionMode::Smooth}));
    rear->EmitFramesUntil(50'000);
    // Kept while later frames take its place as the newest, so that both pictures can be compared
    // below.
    auto wide = capture->LatestPreviewFrame();

    ZoomSettings settings;
    settings.Value(2.5f);
    settings.Mode(ZoomTransitionMode::Smooth);
    zoom->Configure(settings);
    EXPECT_FLOAT_EQ(zoom->Value(), 2.5f);
    // The log shows what the camera was given: the factor unchanged, and the mode as a number,
    // which is 2 for Smooth.
    EXPECT_EQ(rear->Calls().back().Arguments, "value=2.5 mode=2");
    rear->EmitFramesUntil(100'000);
    auto zoomed = capture->LatestPreviewFrame();
    // The colour bars along the top edge are cropped away.
    EXPECT_NE(zoomed->Y()[10 * 1280 + 5], wide->Y()[10 * 1280 + 5]);

    // Above the maximum of 4.0 checked earlier. The mode is still the supported Smooth, so the
    // value alone causes the refusal.
    settings.Value(5.0f);
    EXPECT_EQ(FailureOf([&] { zoom->Configure(settings); }), ErrorKind::InvalidArgument);
    EXPECT_FLOAT_EQ(zoom->Value(), 2.5f) << "a refused change leaves the zoom";
}

// Asking about a missing feature gives a neutral answer and no error: the torch is off, the zoom
// is 1.0, the mode list is empty and there are 0 regions. Only attempts to change something fail,
// with NotSupported.
TEST_F(MediaTest, ControlsOfAFeatureTheCameraLacksReportItAndRefuseChanges) {
    auto capture = Initialized("front");
    auto controller = capture->VideoDeviceController();
    auto torch = controller->TorchControl();
    EXPECT_FALSE(torch->Supported());
    EXPECT_FALSE(torch->PowerSupported());
    EXPECT_FALSE(torch->Enabled());
    EXPECT_EQ(FailureOf([&] { torch->Enabled(true); }), ErrorKind::NotSupported);
    // The rear camera accepts 100 percent, so this error is about the missing feature and not
    // about the range.
    EXPECT_EQ(FailureOf([&] { torch->PowerPercent(100.0f); }), ErrorKind::NotSupported);

    auto zoom = controller->ZoomControl();
    EXPECT_FALSE(zoom->Supported());
    EXPECT_FLOAT_EQ(zoom->Value(), 1.0f);
    EXPECT_TRUE(zoom->SupportedModes().empty());
    EXPECT_EQ(FailureOf([&] { zoom->Configure(ZoomSettings()); }), ErrorKind::NotSupported);

    auto regions = controller->RegionsOfInterestControl();
    EXPECT_FALSE(regions->AutoFocusSupported());
    EXPECT_EQ(regions->MaxRegions(), 0u);
    EXPECT_EQ(FailureOf(regions->ClearRegionsAsync()), ErrorKind::NotSupported);

    auto focus = controller->FocusControl();
    EXPECT_TRUE(focus->Supported());
    // Support is also decided per preset: this camera can focus, yet it refuses Manual.
    EXPECT_EQ(FailureOf(focus->SetPresetAsync(FocusPreset::Manual)), ErrorKind::NotSupported);

    auto externalCapture = Initialized("external");
    auto externalFocus = externalCapture->VideoDeviceController()->FocusControl();
    EXPECT_FALSE(externalFocus->Supported());
    EXPECT_TRUE(externalFocus->SupportedPresets().empty());
    EXPECT_EQ(FailureOf(externalFocus->LockAsync()), ErrorKind::NotSupported);
    EXPECT_EQ(FailureOf(externalFocus->FocusAsync()), ErrorKind::NotSupported);
}

TEST_F(MediaTest, FocusPresetsLockingAndSettingsReachTheCamera) {
    auto capture = Initialized("rear");
    auto focus = capture->VideoDeviceController()->FocusControl();
    EXPECT_EQ(focus->SupportedPresets(),
              (std::vector<FocusPreset>{FocusPreset::Auto, FocusPreset::Manual, FocusPreset::AutoNormal}));
    EXPECT_EQ(focus->SupportedFocusModes(),
              (std::vector<FocusMode>{FocusMode::Single, FocusMode::Continuous}));
    EXPECT_EQ(focus->SupportedFocusRanges(),
              (std::vector<AutoFocusRange>{AutoFocusRange::FullRange, AutoFocusRange::Macro}));
    EXPECT_EQ(focus->Preset(), FocusPreset::Auto);
    EXPECT_EQ(focus->FocusState(), MediaCaptureFocusState::Uninitialized);

    Run(focus->LockAsync());
    Run(focus->SetPresetAsync(FocusPreset::Manual));
    EXPECT_EQ(focus->Preset(), FocusPreset::Manual);
    // A change of preset while the focus is locked is accepted and does not release the lock.
    EXPECT_TRUE(rear->Capabilities().Focus.Locked);
    Run(focus->UnlockAsync());
    Run(focus->SetPresetAsync(FocusPreset::AutoNormal));
    EXPECT_FALSE(rear->Capabilities().Focus.Locked);

    FocusSettings settings;
    settings.Mode(FocusMode::Single);
    settings.AutoFocusRange(AutoFocusRange::FullRange);
    focus->Configure(settings);
    // The rear camera lists Single and Continuous only, so Manual is an invalid argument here
    // although the enumeration has it.
    settings.Mode(FocusMode::Manual);
    EXPECT_EQ(FailureOf([&] { focus->Configure(settings); }), ErrorKind::InvalidArgument);

    // Holding the camera's operation keeps the pass unfinished, so that Searching can be seen. It
    // must be released before Run waits for the result.
    rear->Hold("FocusAsync");
    auto pass = focus->FocusAsync();
    EXPECT_EQ(focus->FocusState(), MediaCaptureFocusState::Searching);
    rear->Release("FocusAsync");
    Run(std::move(pass));
    EXPECT_EQ(focus->FocusState(), MediaCaptureFocusState::Focused);
    // ConfigureFocus stands here twice, so the refused Manual settings are logged by the camera as
    // well. The full list is compared, and an extra, missing or reordered call fails the test.
    EXPECT_EQ(rear->CallNames(),
              (std::vector<std::string>{"InitializeAsync", "LockAsync", "SetPresetAsync", "UnlockAsync",
                                        "SetPresetAsync", "ConfigureFocus", "ConfigureFocus", "FocusAsync"}));
}

TEST_F(MediaTest, RegionsOfInterestAreSentAsGivenAndBadBoundsAreRefused) {
    auto capture = Initialized("rear");
    auto regions = capture->VideoDeviceController()->RegionsOfInterestControl();
    EXPECT_TRUE(regions->AutoFocusSupported());
    EXPECT_EQ(regions->MaxRegions(), 1u);

    auto region = std::make_shared<RegionOfInterest>();
    region->AutoFocusEnabled(true);
    region->BoundsNormalized(true);
    // Position, then size, as fractions of the frame. The region is centred: 0.40625 + 0.1875 / 2
    // = 0.5 across and 0.375 + 0.25 / 2 = 0.5 down. These fractions are exact in binary, so
    // nothing is lost on the way to float.
    region->Bounds(foundation::Rect(0.40625, 0.375, 0.1875, 0.25));
    region->Type(RegionOfInterestType::Unknown);
    region->Weight(100);
    Run(regions->SetRegionsAsync({region}, true));
    ASSERT_EQ(rear->Regions().size(), 1u);
    EXPECT_FLOAT_EQ(rear->Regions()[0].X, 0.40625f);
    EXPECT_EQ(rear->Regions()[0].Weight, 100u);
    EXPECT_TRUE(rear->RegionsLocked());

    // An empty preview rectangle upstream yields infinite bounds: refused, the regions stay.
    auto broken = std::make_shared<RegionOfInterest>();
    broken->BoundsNormalized(true);
    broken->Bounds(foundation::Rect(std::numeric_limits<double>::infinity(), 0, 0.1, 0.1));
    EXPECT_EQ(FailureOf(regions->SetRegionsAsync({broken}, true)), ErrorKind::InvalidArgument);
    EXPECT_EQ(rear->Regions().size(), 1u);
    // A null entry in the list is reported as a bad argument too.
    EXPECT_EQ(FailureOf(regions->SetRegionsAsync({nullptr}, true)), ErrorKind::InvalidArgument);

    Run(regions->ClearRegionsAsync());
    EXPECT_TRUE(rear->Regions().empty());
}

TEST_F(MediaTest, InjectedControlFailuresReachTheCaller) {
    auto capture = Initialized("rear");
    auto controller = capture->VideoDeviceController();
    // Makes the camera's next ConfigureZoom fail. The settings below are within the rear camera's
    // range, so General can only come from this injected failure.
    rear->FailNext("ConfigureZoom", ErrorKind::General);
    ZoomSettings settings;
    settings.Value(2.0f);
    settings.Mode(ZoomTransitionMode::Direct);
    EXPECT_EQ(FailureOf([&] { controller->ZoomControl()->Configure(settings); }), ErrorKind::General);
    // The control is fetched again and still reports 1.0, so the failed change was not remembered.
    EXPECT_FLOAT_EQ(controller->ZoomControl()->Value(), 1.0f);
    rear->FailNext("LockAsync", ErrorKind::General);
    EXPECT_EQ(FailureOf(controller->FocusControl()->LockAsync()), ErrorKind::General);
    EXPECT_FALSE(rear->Capabilities().Focus.Locked);
}

} // namespace
} // namespace vek::media::testing
