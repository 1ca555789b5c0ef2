// Manual and automatic focus, and tap-to-focus with its blinking marker.
#include "app/MainPage/MainPage.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace VEK {

using foundation::Bind;

// The preset read from the device decides the direction of the switch, not _autoFocus. The flag is
// set before the first wait, so a tap that arrives meanwhile already follows the new mode.
foundation::FireAndForget MainPage::FocusButton_Click(ui::DependencyObject*, const ui::RoutedEventArgs&) {
    auto capture = Capture();
    if (!capture) {
        co_return; // no camera, no focus to switch
    }
    // The lambda holds its own reference to the capture object, which keeps it alive across the
    // waits even if the page replaces its field.
    auto focus = [capture] { return capture->VideoDeviceController()->FocusControl(); };
    if (focus()->Preset() == media::FocusPreset::Manual) {
        _autoFocus = true;
        ShowIcon(FocusButtonImage, "Assets/Buttons/center_focus_strong_white.png");
        co_await focus()->UnlockAsync();
        co_await focus()->SetPresetAsync(media::FocusPreset::AutoNormal);
    } else {
        _autoFocus = false;
        // Taps place no marker while _autoFocus is false, so one left from automatic focus would
        // stay on the screen.
        FocusCanvas->Children().Clear();
        ShowIcon(FocusButtonImage, "Assets/Buttons/center_focus_weak_white.png");
        co_await focus()->LockAsync();
        co_await focus()->SetPresetAsync(media::FocusPreset::Manual);
    }
}

// Taps alternate: one focuses on the touched spot, the next gives the spot up. The marker blinks
// while the focus step is awaited.
foundation::FireAndForget MainPage::PreviewControl_Tapped(ui::DependencyObject* sender,
                                                          const ui::TappedRoutedEventArgs& e) {
    HideTimerPanel();
    auto capture = Capture();
    if (!capture) {
        co_return;
    }
    auto regions = capture->VideoDeviceController()->RegionsOfInterestControl();
    // A tap counts only when the device can focus on at least one region, the preview is running
    // and automatic focus is on.
    if (!regions->AutoFocusSupported() || regions->MaxRegions() == 0 || !_isPreviewing || !_autoFocus) {
        co_return;
    }

    auto timer = std::make_shared<ui::DispatcherTimer>();
    timer->Interval(foundation::Milliseconds(100));
    timer->Tick.Add(Bind(this, &MainPage::FlashTimer_Tick));
    FlashTimer = timer;
    FocusCanvas->Children().Clear();

    auto position = e.GetPosition(dynamic_cast<ui::UIElement*>(sender));
    auto marker = std::make_shared<ui::Ellipse>();
    marker->Width(80.0);
    marker->Height(80.0);
    // Half the marker's size is taken off so that its centre lies on the tap: a tap at (200, 300)
    // gives the margin (160, 260), and the circle spans 160 to 240 across.
    marker->Margin(foundation::Thickness{position.X - 40.0, position.Y - 40.0, 0, 0});
    marker->StrokeThickness(2.0);
    marker->Stroke(std::make_shared<ui::SolidColorBrush>(ui::Colors::Cyan()));
    FocusCanvas->Children().Append(marker);
    timer->Start();

    // The blink stops and the marker settles however the focus step ends.
    struct Settle {
        MainPage* page;
        std::shared_ptr<ui::DispatcherTimer> timer;
        std::shared_ptr<ui::Ellipse> marker;
        ~Settle() {
            // The timer stops before the canvas is shown, because an odd number of ticks leaves
            // the canvas collapsed and a further tick could hide it again.
            timer->Stop();
            page->FocusCanvas->Visibility(ui::Visibility::Visible);
            marker->Stroke(std::make_shared<ui::SolidColorBrush>(ui::Colors::White()));
        }
    } settle{this, timer, marker};

    // A held focus is released by this tap, and so is a search still under way; otherwise the tap
    // starts a new focus.
    if (_isFocused) {
        co_await TapUnfocus();
    } else if (capture->VideoDeviceController()->FocusControl()->FocusState() ==
               media::MediaCaptureFocusState::Searching) {
        co_await TapUnfocus();
    } else {
        auto bounds = ui::Window::Current()->Bounds();
        // The region is a square with a quarter of the window's shorter side: a 400 by 800 window
        // gives 100 by 100.
        double side = std::min<double>(bounds.Width, bounds.Height) * 0.25;
        co_await TapToFocus(position, foundation::Size(side, side));
    }
}

// Flips the whole canvas at each tick, so at 100 ms a full blink takes 200 ms.
void MainPage::FlashTimer_Tick(ui::DispatcherTimer*, const void*) {
    FocusCanvas->Visibility(FocusCanvas->Visibility() == ui::Visibility::Collapsed
                                ? ui::Visibility::Visible
                                : ui::Visibility::Collapsed);
}

// The flag is raised before any wait, so a second tap during the search goes to TapUnfocus instead
// of starting another search.
foundation::Task<void> MainPage::TapToFocus(foundation::Point position, foundation::Size size) {
    _isFocused = true;
    auto capture = Capture();
    auto previewRect = GetPreviewStreamRectInControl();
    if (previewRect.Width <= 0 || previewRect.Height <= 0) {
        // Without a known picture area the region would be undefined: focus on the whole frame.
        co_await capture->VideoDeviceController()->FocusControl()->FocusAsync();
        co_return;
    }
    auto bounds = ConvertUiTapToPreviewRect(position, size, previewRect);

    auto region = std::make_shared<media::RegionOfInterest>();
    region->AutoFocusEnabled(true);
    region->BoundsNormalized(true);
    region->Bounds(bounds);
    region->Type(media::RegionOfInterestType::Unknown);
    region->Weight(100);

    auto focus = capture->VideoDeviceController()->FocusControl();
    auto ranges = focus->SupportedFocusRanges();
    auto range = media::AutoFocusRange::FullRange;
    // FullRange stays when it is listed or when the list is empty; otherwise the first listed
    // range is taken.
    if (std::find(ranges.begin(), ranges.end(), media::AutoFocusRange::FullRange) == ranges.end() &&
        !ranges.empty()) {
        range = ranges.front();
    }
    auto modes = focus->SupportedFocusModes();
    auto mode = media::FocusMode::Auto;
    // Single is preferred, then the first listed mode. Auto remains only when the device lists
    // none.
    if (std::find(modes.begin(), modes.end(), media::FocusMode::Single) != modes.end()) {
        mode = media::FocusMode::Single;
    } else if (!modes.empty()) {
        mode = modes.front();
    }
    media::FocusSettings settings;
    settings.Mode(mode);
    settings.AutoFocusRange(range);
    focus->Configure(settings);

    std::vector<std::shared_ptr<media::RegionOfInterest>> regions;
    regions.push_back(region);
    // The settings and the region are in place before FocusAsync, so that the search runs with
    // them.
    co_await capture->VideoDeviceController()->RegionsOfInterestControl()->SetRegionsAsync(std::move(regions),
                                                                                           true);
    co_await focus->FocusAsync();
}

// The regions are cleared before focusing again, so the new search is not tied to the tapped spot.
foundation::Task<void> MainPage::TapUnfocus() {
    _isFocused = false;
    auto capture = Capture();
    co_await capture->VideoDeviceController()->RegionsOfInterestControl()->ClearRegionsAsync();
    co_await capture->VideoDeviceController()->FocusControl()->FocusAsync();
}

} // namespace VEK
