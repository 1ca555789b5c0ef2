/*
 * Owns the dispatcher, the window and the adopted application, and takes the application through
 * launch, suspension and resumption. The constructor installs this host and its window as the
 * current ones, and the destructor takes them down again. Adopt must have supplied an application
 * before Launch, SuspendAsync or Resume, which otherwise throw InvalidState. Timers are paused
 * before Suspending is raised and restarted before Resuming is raised. A tap is hit-tested and
 * then offered up the visual tree until a button or slider takes it.
 */
#include "platform/ui/ApplicationHost.h"

#include "platform/foundation/PlatformError.h"
#include "platform/ui/ButtonBase.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextBlock.h"
#include "platform/ui/VisualTreeHelper.h"

#include <coroutine>

namespace vek::ui {

namespace detail {
void ResetAnimations();
}

namespace {
ApplicationHost* currentHost = nullptr;

// Waits until the operation's deferrals are all completed; resumes through the dispatcher that
// was current when it suspended.
struct SuspensionAwaiter {
    SuspendingOperation* operation;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Captured at suspension, because the callback given to Seal may run later, when another
        // scheduler or none is current.
        foundation::Scheduler* origin = foundation::Scheduler::Current();
        operation->Seal([waiting, origin] {
            if (origin != nullptr) {
                origin->Post([waiting] { waiting.resume(); });
            } else {
                waiting.resume();
            }
        });
    }
    void await_resume() const noexcept {}
};
} // namespace

ApplicationHost::ApplicationHost(std::shared_ptr<foundation::Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_shared<foundation::SteadyClock>()) {
    // Checked before anything is reset, so a refused second host leaves the running one's window
    // and layout state untouched.
    if (currentHost != nullptr) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "an application host is already running");
    }
    // Must come before SetCurrent below: currentHost is still null here, so this clears the
    // current window.
    ResetAll();
    _dispatcher = std::make_shared<CoreDispatcher>(_clock);
    _dispatcher->BindToCurrentThread();
    _window = std::make_shared<ui::Window>();
    ui::Window::SetCurrent(_window);
    currentHost = this;
}

ApplicationHost::~ApplicationHost() {
    // Let go of the application and the tree before the dispatcher they refer to.
    if (_window) {
        _window->Content(nullptr);
    }
    _app.reset();
    // Cleared before ResetAll, which would otherwise make this host's window current again.
    currentHost = nullptr;
    ResetAll();
    // A different scheduler that has become current in the meantime is left in place.
    if (foundation::Scheduler::Current() == _dispatcher.get()) {
        foundation::Scheduler::SetCurrent(nullptr);
    }
}

ApplicationHost* ApplicationHost::Current() {
    return currentHost;
}

void ApplicationHost::Adopt(std::shared_ptr<Application> app) {
    _app = std::move(app);
}

void ApplicationHost::Launch(bool prelaunch, std::string arguments) {
    // The state is passed by value before the other overload sets Running, so a launch after a
    // suspension reports Suspended as the previous state.
    Launch(prelaunch, std::move(arguments), _state);
}

void ApplicationHost::Launch(bool prelaunch, std::string arguments, ApplicationExecutionState previous) {
    if (!_app) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "Launch before Application::Start");
    }
    _state = ApplicationExecutionState::Running;
    _app->OnLaunched(LaunchActivatedEventArgs(prelaunch, std::move(arguments), previous));
}

foundation::Task<void> ApplicationHost::SuspendAsync() {
    if (!_app) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "SuspendAsync before Application::Start");
    }
    auto app = _app;
    // A suspended application's timers do not tick; they go on from where they were at resumption.
    _dispatcher->PauseTimers();
    auto operation = std::make_shared<SuspendingOperation>(_dispatcher->Now() + foundation::Seconds(5));
    app->Suspending.Raise(app.get(), SuspendingEventArgs(operation));
    // Sealing comes after Raise, so handlers have had their chance to take deferrals. The state
    // changes to Suspended once the wait is over, not while deferrals are open.
    co_await SuspensionAwaiter{operation.get()};
    _state = ApplicationExecutionState::Suspended;
}

void ApplicationHost::Resume() {
    if (!_app) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "Resume before Application::Start");
    }
    auto app = _app;
    _state = ApplicationExecutionState::Running;
    _dispatcher->ResumeTimers();
    app->Resuming.Raise(app.get(), nullptr);
}

bool ApplicationHost::Tap(foundation::Point windowPosition) {
    auto root = _window->Content();
    if (!root) {
        return false;
    }
    // Hit testing relies on arranged positions, so pending layout has to be done first.
    _window->UpdateLayout();
    auto hits = VisualTreeHelper::FindElementsInHostCoordinates(windowPosition, root);
    if (hits.empty()) {
        return false;
    }
    std::shared_ptr<UIElement> top = hits.front();
    // The walk starts at the hit element itself, so a tap on an image inside a button reaches the
    // button. A disabled button or slider ends the walk with false; the tap does not pass on to
    // its ancestors.
    for (UIElement* element = top.get(); element != nullptr; element = element->VisualParent()) {
        if (auto* button = dynamic_cast<ButtonBase*>(element)) {
            return button->PerformClick();
        }
        if (auto* slider = dynamic_cast<Slider*>(element)) {
            if (!slider->IsEnabledInTree()) {
                return false;
            }
            slider->SetValueFromPosition(windowPosition);
            return true;
        }
    }
    top->RaiseTapped(windowPosition);
    return true;
}

void ApplicationHost::Run() {
    _dispatcher->Run();
}

void ApplicationHost::Quit() {
    _dispatcher->Quit();
}

void ApplicationHost::ResetAll() {
    // With a host running, its window stays current; otherwise the current window becomes null.
    ui::Window::SetCurrent(currentHost != nullptr ? currentHost->_window : nullptr);
    detail::ResetAnimations();
    detail::MarkLayoutDirty();
    TextBlock::SetTextMeasurer(nullptr);
}

} // namespace vek::ui
