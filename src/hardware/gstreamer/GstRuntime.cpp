/*
 * Runs GStreamer's initialisation once and keeps the text of a failure, so that later calls throw
 * the same reason again.
 */
#include "hardware/gstreamer/GstRuntime.h"

#include "hardware/gstreamer/GstHandles.h"
#include "platform/foundation/PlatformError.h"

#include <mutex>
#include <string>

namespace vek::hardware::gst {

void EnsureGstreamer() {
    static std::once_flag once;
    // Written only inside call_once, which makes other callers wait, so reading it afterwards
    // needs no lock.
    static std::string failure;
    std::call_once(once, [] {
        GError* raw = nullptr;
        if (!gst_init_check(nullptr, nullptr, &raw)) {
            ErrorPtr error(raw);
            failure =
                std::string("GStreamer could not start: ") + (error ? error->message : "no reason given");
        }
    });
    if (!failure.empty()) {
        foundation::Throw(foundation::ErrorKind::NotSupported, failure);
    }
}

} // namespace vek::hardware::gst
