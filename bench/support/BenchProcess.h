// Runs an anchor program (the ffmpeg CLI) in the same run as our path.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vek::bench {

// Runs `arguments` (found on PATH, no shell), its standard error into `stderrPath` when one is
// given; true when it ran and exited 0. `usage`, when given, receives the child's CPU times.
inline bool RunProgram(std::vector<std::string> arguments, const std::string& stderrPath = {},
                       rusage* usage = nullptr) {
    pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        if (!stderrPath.empty()) {
            int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, 2) < 0) {
                _exit(126);
            }
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ignored{};
    return wait4(child, &status, 0, usage != nullptr ? usage : &ignored) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace vek::bench
