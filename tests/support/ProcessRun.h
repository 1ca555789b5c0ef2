// Running an independent command-line reader (ffprobe, exiftool, ImageMagick) from a test.
#pragma once

#include <string>
#include <vector>

namespace vek::testsupport {

struct ProcessResult {
    int ExitCode = -1;  // 127 when the program could not be started
    std::string Output; // standard output
};

// Runs a program found on PATH with the arguments (no shell) and collects its standard output.
ProcessResult Run(const std::vector<std::string>& arguments);

} // namespace vek::testsupport
