// Shared set-up of the media tests: a manual dispatcher bound to the test thread and the three
// default simulated cameras in the registry.
#pragma once

#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PlatformError.h"
#include "platform/media/MediaCapture.h"
#include "platform/ui/CoreDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>

namespace vek::media::testing {

// Work queued by asynchronous calls gets its turn on the test thread when `Run` or `FailureOf`
// pumps the dispatcher. The camera registry is one instance for the whole process, so it is reset
// before and after each test.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = std::make_shared<ui::CoreDispatcher>(std::make_shared<foundation::ManualClock>());
        dispatcher->BindToCurrentThread();
        auto& registry = hardware::CameraRegistry::Instance();
        registry.Reset();
        rear = hardware::SimulatedCamera::CreateDefault("rear");
        front = hardware::SimulatedCamera::CreateDefault("front");
        external = hardware::SimulatedCamera::CreateDefault("external");
        registry.SetCameras({rear, front, external});
    }
    void TearDown() override {
        // Queued work is drained while the cameras are still registered. Clearing the scheduler
        // last leaves none current for the next test.
        dispatcher->RunUntilIdle();
        hardware::CameraRegistry::Instance().Reset();
        foundation::Scheduler::SetCurrent(nullptr);
    }

    // Pumps the dispatcher and returns the task's result (rethrowing its error).
    template <class T> T Run(foundation::Task<T> task) {
        // The pump has to come before `Get`. The check is an EXPECT because gtest's ASSERT macros
        // return without a value and cannot be used here.
        dispatcher->RunUntilIdle();
        EXPECT_TRUE(task.IsDone());
        return task.Get();
    }

    // The kind of error the task ended with (General and a test failure when it succeeded).
    template <class T> foundation::ErrorKind FailureOf(foundation::Task<T> task) {
        // Any exception other than a `PlatformError` passes through and fails the test under
        // gtest.
        dispatcher->RunUntilIdle();
        try {
            task.Get();
        } catch (const foundation::PlatformError& e) {
            return e.Kind();
        }
        ADD_FAILURE() << "the operation succeeded";
        return foundation::ErrorKind::General;
    }

    // For calls that throw directly; the dispatcher is not pumped.
    static foundation::ErrorKind FailureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const foundation::PlatformError& e) {
            return e.Kind();
        }
        ADD_FAILURE() << "the call succeeded";
        return foundation::ErrorKind::General;
    }

    std::shared_ptr<MediaCapture> Initialized(const std::string& id) {
        auto capture = std::make_shared<MediaCapture>();
        auto settings = std::make_shared<MediaCaptureInitializationSettings>();
        // `id` has to name a registered camera: "rear", "front" or "external".
        settings->VideoDeviceId(id);
        settings->MemoryPreference(MediaCaptureMemoryPreference::Auto);
        Run(capture->InitializeAsync(settings));
        return capture;
    }

    static double MeanLuma(const hardware::VideoFrame& frame) {
        // Widening before the multiplication avoids int overflow. The luma plane is read as `n`
        // adjacent bytes, and the start value 0.0 makes the sum a double. A frame without pixels
        // would give 0/0.
        size_t n = static_cast<size_t>(frame.Width) * frame.Height;
        return std::accumulate(frame.Y(), frame.Y() + n, 0.0) / static_cast<double>(n);
    }

    std::shared_ptr<ui::CoreDispatcher> dispatcher;
    std::shared_ptr<hardware::SimulatedCamera> rear, front, external;
};

} // namespace vek::media::testing
