// The private PipeWire session that the GStreamer tests of one process share: the device monitor
// lives as long as the process and stays connected to the session it first saw, so one session
// serves every test of the process. Tests skip, saying why, when it cannot start.
#pragma once

#include "support/PipeWireSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek::hardware::gst::testing {

using namespace std::chrono_literals;

// How long a test waits for PipeWire to show or drop a node before it fails.
constexpr auto kNodeLimit = std::chrono::milliseconds(10'000);

// The process's session, started at the first call (before the device monitor starts).
inline testsupport::PipeWireSession& Session() {
    static std::unique_ptr<testsupport::PipeWireSession> session = [] {
        auto started = std::make_unique<testsupport::PipeWireSession>();
        if (!started->Problem()) {
            started->ExportToThisProcess();
        }
        return started;
    }();
    return *session;
}

} // namespace vek::hardware::gst::testing

// Skips the test when the session could not start.
#define VEK_REQUIRE_PIPEWIRE()                                                                               \
    do {                                                                                                     \
        if (auto& problem = ::vek::hardware::gst::testing::Session().Problem()) {                            \
            GTEST_SKIP() << "no private PipeWire session: " << *problem;                                     \
        }                                                                                                    \
    } while (false)
