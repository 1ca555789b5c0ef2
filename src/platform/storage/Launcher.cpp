/*
 * Opens a folder in the desktop's file manager by starting an external program through a
 * replaceable port. LaunchFolderAsync takes the current port and the folder's path, then runs the
 * port's blocking call on the executor. The default port is created at first use, starts its
 * program and leaves the wait for its end to a detached thread. A true result therefore means that
 * the program started; a later failure reaches only the reporter.
 */
#include "platform/storage/Launcher.h"

#include "platform/foundation/Executor.h"
#include "platform/storage/LauncherPort.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace vek::storage {

using foundation::RunOnExecutorAsync;
using foundation::Task;

namespace {
// Guards the pointer in InstalledPort(); both functions that use it take this lock first.
std::mutex portMutex;
std::shared_ptr<ILauncherPort>& InstalledPort() {
    static std::shared_ptr<ILauncherPort> port;
    return port;
}

// Ties the spawn actions to a scope, so they are destroyed on each return path of LaunchFolder.
struct FileActions {
    posix_spawn_file_actions_t Value;
    FileActions() { posix_spawn_file_actions_init(&Value); }
    ~FileActions() { posix_spawn_file_actions_destroy(&Value); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};
} // namespace

XdgOpenLauncherPort::XdgOpenLauncherPort(std::string program, Reporter report)
    : _program(std::move(program)), _report(std::move(report)) {
    if (!_report) {
        _report = [](const std::string& message) {
            std::fprintf(stderr, "vek-camera: %s\n", message.c_str());
        };
    }
}

bool XdgOpenLauncherPort::LaunchFolder(const std::string& path) {
    // The path is passed on as a C string, which would end at an embedded NUL and name a different
    // folder.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    FileActions actions;
    // The child reads nothing of ours; its output goes where ours goes.
    posix_spawn_file_actions_addopen(&actions.Value, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv needs writable char pointers, so the strings are copied into locals that live until the
    // spawn returns.
    std::string program = _program;
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the message uses that value and not errno.
    if (int failed = posix_spawnp(&pid, program.c_str(), &actions.Value, nullptr, argv, environ);
        failed != 0) {
        _report("cannot open the folder " + path + ": " + _program + " could not be started (" +
                std::strerror(failed) + "; it comes with xdg-utils)");
        return false;
    }
    // xdg-open may live as long as the file manager it starts; reap it without holding anyone.
    std::thread([pid, path, program = _program, report = _report] {
        int status = 0;
        // Only an interrupted wait is repeated. On another error status stays 0, which reads as a
        // normal exit, and nothing is reported.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            // xdg-open's own codes: 3 no tool for the job, 4 the opener failed.
            const int code = WEXITSTATUS(status);
            std::string why = code == 3 ? "no program here opens folders" : "the opener failed";
            report("cannot open the folder " + path + ": " + why + " (" + program + " ended with status " +
                   std::to_string(code) + ")");
        } else if (WIFSIGNALED(status)) {
            report("cannot open the folder " + path + ": " + program + " was ended by signal " +
                   std::to_string(WTERMSIG(status)));
        }
    }).detach();
    return true;
}

void SetLauncherPort(std::shared_ptr<ILauncherPort> port) {
    std::lock_guard lock(portMutex);
    InstalledPort() = std::move(port);
}

std::shared_ptr<ILauncherPort> GetLauncherPort() {
    std::lock_guard lock(portMutex);
    // An empty slot means the default, which is how installing null brings it back.
    if (InstalledPort() == nullptr) {
        InstalledPort() = std::make_shared<XdgOpenLauncherPort>();
    }
    return InstalledPort();
}

Task<bool> Launcher::LaunchFolderAsync(std::shared_ptr<StorageFolder> folder) {
    if (folder == nullptr) {
        return foundation::FromResult(false);
    }
    // Port and path are taken before the work is queued, so a port installed later does not affect
    // this launch.
    return RunOnExecutorAsync(
        [port = GetLauncherPort(), path = folder->Path()] { return port->LaunchFolder(path); });
}

} // namespace vek::storage
