// What a launch tells the application: pre-launch or not, the argument string, the previous state.
#pragma once

#include <cstdint>
#include <string>

namespace vek::ui {

enum class ApplicationExecutionState : int32_t {
    NotRunning = 0,
    Running = 1,
    Suspended = 2,
    Terminated = 3,
    ClosedByUser = 4,
};

class LaunchActivatedEventArgs {
public:
    LaunchActivatedEventArgs(bool prelaunch, std::string arguments, ApplicationExecutionState previous)
        : _prelaunch(prelaunch), _arguments(std::move(arguments)), _previous(previous) {}
    bool PrelaunchActivated() const { return _prelaunch; }
    const std::string& Arguments() const { return _arguments; }
    ApplicationExecutionState PreviousExecutionState() const { return _previous; }

private:
    bool _prelaunch;
    std::string _arguments;
    ApplicationExecutionState _previous;
};

} // namespace vek::ui
