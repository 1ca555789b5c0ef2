// Kills a process at an exact instant: a child runs under ptrace and is killed with SIGKILL as it
// enters its k-th system call. Whatever a program leaves on the disk changes only through system
// calls, so killing at each of them in turn produces every state a kill at any instant can leave.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vek::testsupport {

struct TracedRun {
    bool Started = false; // false: ptrace is not allowed here (Why says so)
    std::string Why;
    bool Killed = false;       // killed at the wanted call
    int ExitCode = -1;         // when it ended by itself
    int Syscalls = 0;          // calls entered (with a kill: the one killed at is the last)
    std::vector<long> Numbers; // the system call numbers entered, in order
};

// Runs `body` in a forked child (its return value is the exit code; the child ends with _exit,
// so nothing of the parent is flushed or destroyed twice). `killAt` = k >= 1 kills it as it
// enters its k-th system call counted from the start of `body`; 0 lets it run to its end. All
// threads of the child are traced and counted together.
TracedRun RunTraced(const std::function<int()>& body, int killAt);

// The same for a program: `argv` is executed in the child (PATH is not searched) with the
// environment `env` added to the parent's; calls are counted from the start of the new program.
// Standard output and error go to `outputPath` (appended) unless it is empty.
TracedRun RunProgramTraced(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& outputPath, int killAt);

} // namespace vek::testsupport
