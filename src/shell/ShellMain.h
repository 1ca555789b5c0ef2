// The shell's entry: the command line, the host set-up, then the window or the headless runner.
#pragma once

#include "shell/ShellOptions.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vek::shell {

// Starts the application under the session's host (the application's Program::Main).
using ApplicationStart = std::function<void()>;

// The process: parses `args`, installs the unhandled-error handler, then runs the window or the
// headless script. Returns the exit status.
int ShellMain(const std::vector<std::string>& args, const ApplicationStart& start);

// The headless run: the script from `script`; on simulated cameras virtual time and the inline
// executor, on real cameras real time and a thread pool.
int RunHeadless(const ShellOptions& options, const ApplicationStart& start, std::istream& script,
                std::ostream& out, std::ostream& err);

// The windowed run (AppWindow.cpp): real time, a thread pool, the SDL window. Without a display it
// says so and how to run headless, and returns non-zero.
int RunWindowed(const ShellOptions& options, const ApplicationStart& start);

} // namespace vek::shell
