/*
 * Builds a page in code and counts the input and lifecycle events that reach it. Control runs from
 * StartTestApplication through TestApp::OnLaunched, which puts a frame in the window and navigates
 * it to a TestPage; CurrentTestPage walks the same chain back from window to frame to page. The
 * handlers attached in the constructor do no more than update public fields, which a test can read
 * directly or as JSON through DumpStateJson.
 */
#include "TestPage.h"

#include "platform/ui/SuspendingEventArgs.h"

namespace vek::shell::testing {

TestPage::TestPage() {
    Root = std::make_shared<ui::Grid>();
    PreviewControl = std::make_shared<ui::CaptureElement>();
    PreviewControl->Name("PreviewControl");
    Root->Children().Append(PreviewControl);

    auto panel = std::make_shared<ui::StackPanel>();
    panel->Name("ButtonPanel");
    panel->HorizontalAlignment(ui::HorizontalAlignment::Left);
    panel->VerticalAlignment(ui::VerticalAlignment::Top);
    TakeButton = std::make_shared<ui::Button>();
    TakeButton->Name("TakeButton");
    Label = std::make_shared<ui::TextBlock>();
    Label->Name("Label");
    Label->Text("Take");
    TakeButton->Content(Label);
    HiddenButton = std::make_shared<ui::Button>();
    HiddenButton->Name("HiddenButton");
    HiddenButton->Visibility(ui::Visibility::Collapsed);
    DisabledButton = std::make_shared<ui::Button>();
    DisabledButton->Name("DisabledButton");
    DisabledButton->IsEnabled(false);
    ZoomSlider = std::make_shared<ui::Slider>();
    ZoomSlider->Name("ZoomSlider");
    ZoomSlider->Minimum(1);
    ZoomSlider->Maximum(4);
    // From 1 to 4 in steps of 0.5 the slider has seven positions: 1, 1.5, 2, 2.5, 3, 3.5 and 4.
    ZoomSlider->StepFrequency(0.5);
    ZoomSlider->Width(200);
    ThreeSeconds = std::make_shared<ui::RadioButton>();
    ThreeSeconds->Tag("3");
    // The list's type is spelled out because the elements have different classes, from which a
    // bare braced list could not deduce a common one.
    for (auto e : std::initializer_list<std::shared_ptr<ui::UIElement>>{
             TakeButton, HiddenButton, DisabledButton, ZoomSlider, ThreeSeconds}) {
        panel->Children().Append(e);
    }
    Root->Children().Append(panel);
    Content(Root);

    TakeButton->Click.Add([this](ui::DependencyObject*, const ui::RoutedEventArgs&) { ++Clicks; });
    // The hidden and the disabled button count into the same Clicks as TakeButton, so a click that
    // gets through to either shows up as a surplus.
    HiddenButton->Click.Add([this](ui::DependencyObject*, const ui::RoutedEventArgs&) { ++Clicks; });
    DisabledButton->Click.Add([this](ui::DependencyObject*, const ui::RoutedEventArgs&) { ++Clicks; });
    ThreeSeconds->Click.Add([this](ui::DependencyObject*, const ui::RoutedEventArgs&) { ++RadioClicks; });
    PreviewControl->Tapped.Add([this](ui::DependencyObject*, const ui::TappedRoutedEventArgs& e) {
        ++Taps;
        // The position is relative to the preview element, not the window, and each tap overwrites
        // the one before.
        LastTap = e.GetPosition(PreviewControl.get());
    });
    auto app = ui::Application::Current();
    app->Suspending.Add([this](ui::DependencyObject*, const ui::SuspendingEventArgs&) { ++Suspensions; });
    app->Resuming.Add([this](ui::DependencyObject*, const void*) { ++Resumptions; });
}

std::string TestPage::DumpStateJson() const {
    // Every value is a number, so nothing needs quoting or escaping. TapX and TapY describe the
    // latest tap; the other fields are running totals.
    return "{\"Clicks\":" + std::to_string(Clicks) + ",\"Taps\":" + std::to_string(Taps) +
           ",\"RadioClicks\":" + std::to_string(RadioClicks) + ",\"TapX\":" + std::to_string(LastTap.X) +
           ",\"TapY\":" + std::to_string(LastTap.Y) + ",\"Suspensions\":" + std::to_string(Suspensions) +
           ",\"Resumptions\":" + std::to_string(Resumptions) + "}";
}

namespace {
class TestApp final : public ui::Application {
public:
    void OnLaunched(const ui::LaunchActivatedEventArgs&) override {
        auto frame = std::make_shared<ui::Frame>();
        ui::Window::Current()->Content(frame);
        frame->Navigate(ui::TypeName{"VEK.TestPage", [] { return std::make_shared<TestPage>(); }});
        // Activated last, once the frame already holds its page.
        ui::Window::Current()->Activate();
    }
};
} // namespace

void StartTestApplication() {
    ui::Application::Start(
        [](const ui::ApplicationInitializationCallbackParams&) { return std::make_shared<TestApp>(); });
}

std::shared_ptr<TestPage> CurrentTestPage() {
    // A cast of null or of another type gives null, so an empty window, other content or a frame
    // showing another page all end in null.
    auto frame = std::dynamic_pointer_cast<ui::Frame>(ui::Window::Current()->Content());
    return frame ? std::dynamic_pointer_cast<TestPage>(frame->Content()) : nullptr;
}

} // namespace vek::shell::testing
