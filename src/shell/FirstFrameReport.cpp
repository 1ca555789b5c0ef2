/*
 * Prints a monotonic timestamp to standard error on request, at most once per process.
 */
#include "shell/FirstFrameReport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vek::shell {

bool FirstFrameReportWanted() {
    static const bool wanted = std::getenv("VEK_REPORT_FIRST_FRAME") != nullptr;
    return wanted;
}

void ReportFirstPreviewFrame() {
    static std::atomic<bool> reported{false};
    // The flag is touched only when the report is wanted; the atomic exchange lets one caller
    // through even if several threads arrive together.
    if (!FirstFrameReportWanted() || reported.exchange(true)) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "vek-camera: first preview frame at monotonic %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

} // namespace vek::shell
