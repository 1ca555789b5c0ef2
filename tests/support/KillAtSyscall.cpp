/*
 * Forks a child that asks to be traced and stops itself, then drives it and the tasks it creates
 * from one system call stop to the next until none is left. The two public functions differ in
 * what the child does after that first stop and in where counting begins; both leave the rest to
 * Trace. Trace waits for any child of this process, so no other child whose exit status is still
 * wanted may end meanwhile.
 */
#include "support/KillAtSyscall.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace vek::testsupport {

namespace {
// Returns the next status change of any child or traced task, with its pid in `who`, or -1 there
// when waitpid fails, as it does once no child is left. __WALL also covers cloned threads, which
// an ordinary wait would pass over.
int WaitAny(pid_t* who) {
    int status = 0;
    for (;;) {
        pid_t pid = waitpid(-1, &status, __WALL);
        if (pid >= 0) {
            *who = pid;
            return status;
        }
        if (errno != EINTR) {
            *who = -1;
            return 0;
        }
    }
}

// The tracer's side: the child has stopped itself with SIGSTOP right after PTRACE_TRACEME.
TracedRun Trace(pid_t child, int killAt, bool waitForExec) {
    TracedRun run;
    int status = 0;
    // Options can be set only on a stopped tracee. A child whose PTRACE_TRACEME failed exits with
    // 126 instead of stopping and is caught here.
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        run.Why = "the traced child did not stop";
        return run;
    }
    // TRACESYSGOOD adds 0x80 to the signal of system call stops, which tells them from a real
    // SIGTRAP. EXITKILL keeps the child from outliving the tracer.
    long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                   PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC;
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(options)) != 0) {
        run.Why = std::string("ptrace is not allowed here: ") + std::strerror(errno);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return run;
    }
    run.Started = true;
    // For a program, counting waits for the exec event, so the child's own calls before it, and
    // the execve itself, are left out.
    bool counting = !waitForExec;
    std::set<pid_t> alive{child};
    ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    while (!alive.empty()) {
        pid_t pid = -1;
        status = WaitAny(&pid);
        if (pid < 0) {
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            alive.erase(pid);
            if (pid == child) {
                if (WIFEXITED(status)) {
                    run.ExitCode = WEXITSTATUS(status);
                }
                // A SIGKILL that arrives before the wanted call is not reported as Killed: with
                // killAt 3 and death after 2 calls it stays false.
                if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && killAt > 0 &&
                    run.Syscalls >= killAt) {
                    run.Killed = true;
                }
            }
            continue;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        alive.insert(pid);
        int signal = WSTOPSIG(status);
        int deliver = 0;
        if (signal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            // A system call stops the task on entry and again on exit; only the entry counts, so
            // one write gives two stops and one count.
            if (counting &&
                ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                ++run.Syscalls;
                run.Numbers.push_back(static_cast<long>(info.entry.nr));
                // There is no resume after the kill: SIGKILL ends a stopped task too, and the loop
                // goes on to collect the deaths. `child` is the target even when another of its
                // threads made the call.
                if (killAt > 0 && run.Syscalls == killAt) {
                    kill(child, SIGKILL); // the whole thread group, before the call runs
                    continue;
                }
            }
        } else if (signal == SIGTRAP) {
            int event = status >> 16;
            if (event == PTRACE_EVENT_EXEC) {
                counting = true;
            }
            // Clone, fork and exec events: the new task is traced too and reports by itself.
        } else if (signal == SIGSTOP && pid != child) {
            // A new thread's first stop.
        } else {
            // Other signals are passed on, so the child meets them as it would untraced. The stops
            // handled above resume with 0, which swallows them.
            deliver = signal;
        }
        ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    return run;
}
} // namespace

TracedRun RunTraced(const std::function<int()>& body, int killAt) {
    pid_t child = fork();
    if (child < 0) {
        TracedRun run;
        run.Why = "fork failed";
        return run;
    }
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        raise(SIGSTOP);
        int code = 1;
        try {
            code = body();
        } catch (...) {
            // An exception must not leave the child, or it would unwind into its copy of the
            // caller's stack and run the caller's code a second time.
            code = 125;
        }
        _exit(code);
    }
    return Trace(child, killAt, false);
}

TracedRun RunProgramTraced(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& outputPath, int killAt) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // putenv keeps the pointer it is given and makes no copy, so these strings must live until
    // execv.
    std::vector<std::string> environment = env;
    pid_t child = fork();
    if (child < 0) {
        TracedRun run;
        run.Why = "fork failed";
        return run;
    }
    if (child == 0) {
        for (const std::string& entry : environment) {
            putenv(const_cast<char*>(entry.c_str()));
        }
        if (!outputPath.empty()) {
            int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            // The copies made by dup2 do not carry O_CLOEXEC, so they stay open in the new program
            // while `fd` itself closes.
            if (fd >= 0) {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
            }
        }
        int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
        }
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        raise(SIGSTOP);
        execv(args[0], args.data());
        // Reached only when execv fails.
        _exit(127);
    }
    return Trace(child, killAt, true);
}

} // namespace vek::testsupport
