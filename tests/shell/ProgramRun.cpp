/*
 * Runs shell command lines for the tests in a temporary home and collects the exit code and both
 * outputs. The constructor makes the home with its config and data folders, Run points the
 * program's environment at them and sends the output to files there, and the destructor removes it
 * all. A later Run on the same object finds what earlier ones saved, but overwrites their output
 * files.
 */
#include "ProgramRun.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace vek::shell::testing {

namespace {
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

ProgramRun::ProgramRun() {
    std::random_device random;
    _home = std::filesystem::temp_directory_path() / ("vek-shell-test-" + std::to_string(random()));
    std::filesystem::create_directories(_home / "config");
    std::filesystem::create_directories(_home / "data");
}

ProgramRun::~ProgramRun() {
    std::error_code ignored;
    std::filesystem::remove_all(_home, ignored);
}

std::filesystem::path ProgramRun::WriteFile(const std::string& name, const std::string& text) const {
    auto path = _home / name;
    std::ofstream(path) << text;
    return path;
}

ProgramResult ProgramRun::Run(const std::string& command) const {
    std::string line = command;
    const std::string binary = ShellQuote(VEK_CAMERA_BINARY);
    const std::string placeholder = "@VEK@";
    // The search goes on after the inserted path, so a path that held the placeholder itself would
    // not be replaced again.
    for (size_t at = line.find(placeholder); at != std::string::npos;
         at = line.find(placeholder, at + binary.size())) {
        line.replace(at, placeholder.size(), binary);
    }
    std::string h = ShellQuote(_home.string());
    // The whole line is quoted once more as the argument of sh -c, so the environment and the
    // redirections cover every command in it, not just the first.
    std::string full = "env HOME=" + h + " XDG_CONFIG_HOME=" + ShellQuote((_home / "config").string()) +
                       " XDG_DATA_HOME=" + ShellQuote((_home / "data").string()) +
                       " XDG_PICTURES_DIR= sh -c " + ShellQuote(line) + " >" +
                       ShellQuote((_home / "out.txt").string()) + " 2>" +
                       ShellQuote((_home / "err.txt").string());
    int status = std::system(full.c_str());
    ProgramResult result;
    // -1 means the outer shell itself did not exit normally. A program killed by a signal inside
    // the line usually shows as 128 plus the signal number.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadAll(_home / "out.txt");
    result.Err = ReadAll(_home / "err.txt");
    return result;
}

} // namespace vek::shell::testing
