// A fresh simulated device of a chosen profile per test, and a UI thread (the test's thread)
// with a manual dispatcher.
#pragma once

#include "hardware/sensors/SimulatedDevices.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/CoreDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vek::devices::testing {

class DevicesFixture : public ::testing::Test {
protected:
    void UseProfile(hardware::DeviceProfile profile) { Devices().Reset(profile); }

    void BindUiThread() {
        dispatcher = std::make_shared<ui::CoreDispatcher>(std::make_shared<foundation::ManualClock>());
        dispatcher->BindToCurrentThread();
    }

    static hardware::SimulatedDevices& Devices() { return hardware::SimulatedDevices::Instance(); }

    void SetUp() override { Devices().Reset(hardware::DeviceProfile::Phone); }
    void TearDown() override {
        foundation::Scheduler::SetCurrent(nullptr);
        dispatcher.reset();
        Devices().Reset(hardware::DeviceProfile::Phone);
    }

    std::shared_ptr<ui::CoreDispatcher> dispatcher;
    const std::thread::id testThread = std::this_thread::get_id();
};

} // namespace vek::devices::testing
