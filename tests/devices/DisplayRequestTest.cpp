/*
 * Checks how display requests are counted, per request object and for the device as a whole. Each
 * case drives one or two requests, then compares the request's own count, the device's count and
 * the hook calls gathered by the fixture. The hook hears true when the device count leaves zero
 * and false when it returns there, so the order of its calls is part of what is checked.
 */
#include "DevicesFixture.h"

#include "platform/devices/DisplayRequest.h"
#include "platform/foundation/PlatformError.h"

#include <vector>

namespace vek::devices {
namespace {

using testing::DevicesFixture;

class DisplayRequestTest : public DevicesFixture {
protected:
    void SetUp() override {
        DevicesFixture::SetUp();
        // Installed after the base SetUp, which prepares the device. The lambda stores into this
        // fixture, so the hook may only fire while the fixture lives.
        Devices().SetDisplayRequestHook([this](bool active) { hookCalls.push_back(active); });
    }
    std::vector<bool> hookCalls;
};

TEST_F(DisplayRequestTest, ActivationsAreCountedAndTheShellHearsOnlyTheEdges) {
    DisplayRequest request;
    request.RequestActive();
    request.RequestActive();
    EXPECT_EQ(request.ActiveCount(), 2);
    EXPECT_EQ(Devices().DisplayRequestCount(), 2);
    // This takes the count from 2 to 1, which is no edge, so the hook list still holds only the
    // first true.
    request.RequestRelease();
    EXPECT_EQ(hookCalls, std::vector<bool>{true});
    request.RequestRelease();
    EXPECT_EQ(request.ActiveCount(), 0);
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_EQ(hookCalls, (std::vector<bool>{true, false}));
}

TEST_F(DisplayRequestTest, ReleaseWithoutAnActivationFailsWithInvalidStateAndNeverGoesNegative) {
    DisplayRequest request;
    request.RequestActive();
    request.RequestRelease();
    try {
        request.RequestRelease();
        // Reached only if the release did not throw; FAIL also leaves the test function at once.
        FAIL() << "a release without an activation succeeded";
    } catch (const foundation::PlatformError& e) {
        EXPECT_EQ(e.Kind(), foundation::ErrorKind::InvalidState);
    }
    EXPECT_EQ(request.ActiveCount(), 0);
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_EQ(hookCalls, (std::vector<bool>{true, false}));
}

TEST_F(DisplayRequestTest, OneRequestCannotReleaseAnothersActivation) {
    DisplayRequest held;
    DisplayRequest other;
    held.RequestActive();
    // The device count is 1 here, so a check against that total would let this release through.
    // The request has to look at its own count, which is 0.
    EXPECT_THROW(other.RequestRelease(), foundation::PlatformError);
    EXPECT_EQ(Devices().DisplayRequestCount(), 1);
}

TEST_F(DisplayRequestTest, ADroppedRequestEndsItsActivations) {
    {
        // The inner scope destroys the request with two activations open. Both must be given back,
        // yet the hook hears a single false.
        DisplayRequest request;
        request.RequestActive();
        request.RequestActive();
    }
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_EQ(hookCalls, (std::vector<bool>{true, false}));
}

TEST_F(DisplayRequestTest, CallsAreLogged) {
    DisplayRequest request;
    request.RequestActive();
    request.RequestRelease();
    EXPECT_EQ(Devices().CallLog(),
              (std::vector<std::string>{"DisplayRequest.RequestActive", "DisplayRequest.RequestRelease"}));
}

} // namespace
} // namespace vek::devices
