// GStreamer initialised once for the process.
#pragma once

namespace vek::hardware::gst {

// Initialises GStreamer on first use; throws NotSupported with GStreamer's reason when it cannot.
void EnsureGstreamer();

} // namespace vek::hardware::gst
