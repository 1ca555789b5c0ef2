// Drives the application model for the shell and for tests: makes the dispatcher (with the clock
// given) and the window, runs Application::Start, launches, suspends and resumes, routes taps.
// One host at a time; its destruction resets every process-wide object of the UI platform.
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Task.h"
#include "platform/ui/Application.h"
#include "platform/ui/CoreDispatcher.h"
#include "platform/ui/LaunchActivatedEventArgs.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace vek::ui {

class ApplicationHost {
public:
    // A null clock means the steady clock. The dispatcher is bound to the calling thread.
    explicit ApplicationHost(std::shared_ptr<foundation::Clock> clock = nullptr);
    ~ApplicationHost();
    ApplicationHost(const ApplicationHost&) = delete;
    ApplicationHost& operator=(const ApplicationHost&) = delete;

    static ApplicationHost* Current();

    std::shared_ptr<CoreDispatcher> Dispatcher() const { return _dispatcher; }
    std::shared_ptr<foundation::Clock> Clock() const { return _clock; }
    std::shared_ptr<ui::Window> Window() const { return _window; }
    std::shared_ptr<Application> App() const { return _app; }
    ApplicationExecutionState State() const { return _state; }

    // Application::Start under this host: the callback creates the application object.
    template <class F> void Start(F&& callback) { Application::Start(std::forward<F>(callback)); }

    // Calls the application's OnLaunched (InvalidState before Start). The previous state defaults
    // to the host's present one (NotRunning on the first launch).
    void Launch(bool prelaunch = false, std::string arguments = {});
    void Launch(bool prelaunch, std::string arguments, ApplicationExecutionState previous);
    // Raises Suspending; completes when every deferral taken has been completed. The dispatcher's
    // timers are paused from here to the resumption.
    foundation::Task<void> SuspendAsync();
    // Resumes the timers and raises Resuming.
    void Resume();

    // Input: a tap at a window position. The topmost hit element inside a button clicks that
    // button; a slider takes the value under the tap; anything else gets Tapped (bubbling).
    // Returns whether something acted.
    bool Tap(foundation::Point windowPosition);

    // The blocking dispatcher loop (the shell's own loop may pump the dispatcher instead).
    void Run();
    void Quit();

    // Resets Application::Current, Window::Current, the layout state, the animation registry
    // and the text measurer (the destructor does this too).
    static void ResetAll();

private:
    friend class Application;
    void Adopt(std::shared_ptr<Application> app);

    std::shared_ptr<foundation::Clock> _clock;
    std::shared_ptr<CoreDispatcher> _dispatcher;
    std::shared_ptr<ui::Window> _window;
    std::shared_ptr<Application> _app;
    ApplicationExecutionState _state = ApplicationExecutionState::NotRunning;
};

} // namespace vek::ui
