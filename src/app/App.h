// The application object: makes the window's content a frame, shows the camera page, and answers
// suspension for itself.
#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Frame.h"

namespace VEK {

class App final : public vek::ui::Application {
public:
    App();

    void InitializeComponent();
    void OnLaunched(const vek::ui::LaunchActivatedEventArgs& e) override;

private:
    void OnNavigationFailed(vek::ui::DependencyObject* sender, const vek::ui::NavigationFailedEventArgs& e);
    void OnSuspending(vek::ui::DependencyObject* sender, const vek::ui::SuspendingEventArgs& e);

    bool _contentLoaded = false;
};

// The process entry: starts the platform's application loop with a factory for App.
class Program {
public:
    static int Main(const std::vector<std::string>& args);
};

} // namespace VEK
