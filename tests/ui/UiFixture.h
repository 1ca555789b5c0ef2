// A host on a manual clock for each test, torn down (and every process-wide UI object reset) after.
#pragma once

#include "platform/ui/ApplicationHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek::ui::testing {

class UiFixture : public ::testing::Test {
protected:
    UiFixture()
        : clock(std::make_shared<foundation::ManualClock>()), host(std::make_unique<ApplicationHost>(clock)) {
    }

    std::shared_ptr<CoreDispatcher> Dispatcher() const { return host->Dispatcher(); }

    std::shared_ptr<foundation::ManualClock> clock;
    std::unique_ptr<ApplicationHost> host;
};

} // namespace vek::ui::testing
