// Runs the built vek-camera with its folders pointed at a temporary directory, and collects what it
// printed and how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vek::shell::testing {

struct ProgramResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class ProgramRun {
public:
    ProgramRun();  // makes the temporary home
    ~ProgramRun(); // removes it

    const std::filesystem::path& Home() const { return _home; }
    // Writes `text` to a file in the home and returns its path.
    std::filesystem::path WriteFile(const std::string& name, const std::string& text) const;
    // Runs `command` (a shell command line; @VEK@ stands for the program's path) with HOME and
    // XDG_* set to the temporary home.
    ProgramResult Run(const std::string& command) const;

private:
    std::filesystem::path _home;
};

std::string ShellQuote(const std::string& text);
bool HaveProgram(const std::string& name);

} // namespace vek::shell::testing
