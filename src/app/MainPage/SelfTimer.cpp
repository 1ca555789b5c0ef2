// The self-timer: the choice of its length, its panel, and the countdown that takes the photo.
#include "app/MainPage/MainPage.h"

#include "platform/ui/AnimationSet.h"

#include <cctype>
#include <charconv>

namespace VEK {

namespace {
// Decimal digits with one optional sign and white space around them; nullopt for anything else.
std::optional<int32_t> ParseSeconds(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    if (begin < end && text[begin] == '+') {
        ++begin; // from_chars takes a minus only, so a second sign ("+-5") must stop here
        if (begin == end || !std::isdigit(static_cast<unsigned char>(text[begin]))) {
            return std::nullopt;
        }
    }
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end || begin == end) {
        return std::nullopt;
    }
    return value;
}
} // namespace

void MainPage::RadioButton_Click(ui::DependencyObject* sender, const ui::RoutedEventArgs&) {
    auto* radio = dynamic_cast<ui::RadioButton*>(sender);
    if (radio == nullptr) {
        return;
    }
    auto seconds = ParseSeconds(radio->Tag());
    if (!seconds) {
        return; // a choice that is not a number of seconds changes nothing
    }
    TimerInterval = *seconds;
    if (TimerInterval == 0) {
        ShowIcon(TimerImage, "/Assets/Buttons/timer_off.png");
        TakeButtonText->Visibility(ui::Visibility::Collapsed);
    } else {
        ShowIcon(TimerImage, "/Assets/Buttons/timer_on.png");
        TakeButtonText->Text(radio->Tag());
        TakeButtonText->Visibility(ui::Visibility::Visible);
    }
    ui::AnimationSet(TimerPanel).Fade(0.0f, 300.0, 0.0).Start();
    TimerPanel->Visibility(ui::Visibility::Collapsed);
}

void MainPage::TimerButton_Click(ui::DependencyObject*, const ui::RoutedEventArgs&) {
    if (TimerPanel->Visibility() == ui::Visibility::Collapsed) {
        ui::AnimationSet(TimerPanel).Fade(1.0f, 300.0, 0.0).Start();
        TimerPanel->Visibility(ui::Visibility::Visible);
    } else {
        ui::AnimationSet(TimerPanel).Fade(0.0f, 400.0, 0.0).Start();
        TimerPanel->Visibility(ui::Visibility::Collapsed);
    }
}

void MainPage::HideTimerPanel() {
    if (TimerPanel->Visibility() == ui::Visibility::Visible) {
        ui::AnimationSet(TimerPanel).Fade(0.0f, 300.0, 0.0).Start();
        TimerPanel->Visibility(ui::Visibility::Collapsed);
    }
}

void MainPage::SetShootTimer() {
    if (TimerInterval == 0) {
        return;
    }
    TimerButton->Visibility(ui::Visibility::Collapsed);
    HideTimerPanel();
    CountDown = TimerInterval;
    ShootTimer->Start();
}

void MainPage::StopCountDown() {
    if (!ShootTimer->IsEnabled()) {
        return;
    }
    ShootTimer->Stop();
    CountDownPanel->Visibility(ui::Visibility::Collapsed);
    TimerButton->Visibility(_cameraMode ? ui::Visibility::Visible : ui::Visibility::Collapsed);
}

foundation::FireAndForget MainPage::ShootTimer_Tick(ui::DispatcherTimer*, const void*) {
    CountDownPanel->Visibility(ui::Visibility::Visible);
    CountDownTextPanel->Text(std::to_string(CountDown));
    if (CountDown > 0) {
        --CountDown;
        co_return;
    }
    ShootTimer->Stop();
    {
        // A switch or a resumption that is bringing the camera up is waited for: the photo is
        // taken with the camera it brings.
        auto guard = co_await _cameraLock.AcquireAsync();
    }
    if (!_isPreviewing) {
        // No camera to take it with: the countdown ends as a cancelled one does.
        CountDownPanel->Visibility(ui::Visibility::Collapsed);
        TimerButton->Visibility(ui::Visibility::Visible);
        co_return;
    }
    try {
        co_await TakePhotoAsync();
    } catch (...) {
        // The countdown's display gives way also when the camera delivered no photo. A camera
        // released in the meantime (a failure queued behind the bring-up) ends it as a cancel.
        CountDownPanel->Visibility(ui::Visibility::Collapsed);
        TimerButton->Visibility(ui::Visibility::Visible);
        if (Capture()) {
            throw;
        }
    }
    CountDownPanel->Visibility(ui::Visibility::Collapsed);
    TimerButton->Visibility(ui::Visibility::Visible);
    co_await ChangeGalleryButtonImage(LastFileCreated);
}

} // namespace VEK
