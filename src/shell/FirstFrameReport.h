// For the start benchmark: when the environment has VEK_REPORT_FIRST_FRAME, the moment the first
// preview frame is shown is printed once on standard error as
// "vek-camera: first preview frame at monotonic NS ns" (CLOCK_MONOTONIC, comparable with the
// clock of the process that started this one).
#pragma once

namespace vek::shell {

// Whether the report was asked for (read once).
bool FirstFrameReportWanted();
// Prints the report the first time it is called (when wanted).
void ReportFirstPreviewFrame();

} // namespace vek::shell
