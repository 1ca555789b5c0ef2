/*
 * Starts the application and puts a frame holding the camera page into the window. Program::Main
 * gives Application::Start a factory for App, whose constructor subscribes to suspension. On
 * launch the frame is found or made, navigated if it is still empty, and the window activated; a
 * failed navigation ends in a PlatformError.
 */
#include "app/App.h"

#include "app/MainPage/MainPage.h"
#include "platform/foundation/PlatformError.h"
#include "platform/ui/Window.h"

namespace VEK {

namespace ui = vek::ui;
using vek::foundation::Bind;

App::App() {
    InitializeComponent();
    Suspending.Add(Bind(this, &App::OnSuspending));
}

void App::InitializeComponent() {
    if (!_contentLoaded) {
        _contentLoaded = true; // the application object has no markup of its own
    }
}

void App::OnLaunched(const ui::LaunchActivatedEventArgs& e) {
    auto window = ui::Window::Current();
    // The cast gives null for an empty window and for content that is not a frame; both get a new
    // frame. A repeated launch keeps the existing one with its page.
    auto rootFrame = std::dynamic_pointer_cast<ui::Frame>(window->Content());
    if (!rootFrame) {
        rootFrame = std::make_shared<ui::Frame>();
        rootFrame->NavigationFailed.Add(Bind(this, &App::OnNavigationFailed));
        window->Content(rootFrame);
    }
    // A prelaunch stops with an empty frame and an inactive window; the next real launch finds
    // that frame and navigates it.
    if (e.PrelaunchActivated()) {
        return;
    }
    if (!rootFrame->Content()) {
        rootFrame->Navigate(MainPage::PageType(), e.Arguments());
    }
    window->Activate();
}

void App::OnNavigationFailed(ui::DependencyObject*, const ui::NavigationFailedEventArgs& e) {
    throw vek::foundation::PlatformError(vek::foundation::ErrorKind::General,
                                         "Failed to load Page " + e.SourcePageType().FullName);
}

void App::OnSuspending(ui::DependencyObject*, const ui::SuspendingEventArgs& e) {
    // Completed at once, since nothing is saved here; MainPage subscribes to Suspending
    // separately.
    e.SuspendingOperation()->GetDeferral()->Complete();
}

int Program::Main(const std::vector<std::string>&) {
    // Made on the first run and reused after that.
    static const auto callback = [](const ui::ApplicationInitializationCallbackParams&) {
        return std::static_pointer_cast<ui::Application>(std::make_shared<App>());
    };
    ui::Application::Start(callback);
    return 0;
}

} // namespace VEK
