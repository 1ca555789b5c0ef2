// The headless runner: executes a script's commands, one per line, against a running session.
#pragma once

#include "shell/ShellSession.h"

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace vek::shell {

class ScriptRunner {
public:
    // Saves the rendered window as PNG; returns an error text on failure.
    using Screenshooter = std::function<std::optional<std::string>(const std::string& path)>;

    ScriptRunner(ShellSession& session, std::ostream& out, std::ostream& err, Screenshooter screenshot);

    // Runs the script to `quit` or its end, then lets pending work finish. Returns the exit status:
    // 0, or 1 after an unknown command or a malformed line (reported with its line number), and 1
    // when a screenshot or the standard output could not be written (the run goes on then).
    // Commands the application refuses (a click on a collapsed button, input while suspended) are
    // reported on `err` with their line number and the run goes on.
    int Run(std::istream& script);

private:
    ShellSession& _session;
    std::ostream& _out;
    std::ostream& _err;
    Screenshooter _screenshot;
};

} // namespace vek::shell
