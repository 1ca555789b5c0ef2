#include "hardware/gstreamer/DeviceMonitor.h"

#include "SessionFixture.h"

#include <signal.h>

#include <condition_variable>
#include <mutex>

namespace vek::hardware::gst {
namespace {

using testing::kNodeLimit;
using testing::Session;

std::function<bool(const MediaDevice&)> Named(const std::string& name) {
    return [name](const MediaDevice& device) { return device.DisplayName == name; };
}

TEST(DeviceMonitor, ListsAPublishedCameraAndMicrophoneWithTheirKinds) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Monitor camera";
    std::string problem;
    auto camera = Session().PublishCamera(node, &problem);
    ASSERT_TRUE(camera) << problem;
    auto microphone = Session().PublishMicrophone("Monitor microphone");
    ASSERT_TRUE(microphone);

    auto& monitor = DeviceMonitor::Instance();
    ASSERT_FALSE(monitor.Problem()) << *monitor.Problem();
    auto seenCamera = monitor.WaitForDevice(MediaDeviceKind::Camera, Named("Monitor camera"), kNodeLimit);
    ASSERT_TRUE(seenCamera) << camera->Log();
    auto seenMicrophone =
        monitor.WaitForDevice(MediaDeviceKind::Microphone, Named("Monitor microphone"), kNodeLimit);
    ASSERT_TRUE(seenMicrophone) << microphone->Log();

    EXPECT_EQ(seenCamera->Kind, MediaDeviceKind::Camera);
    EXPECT_EQ(seenMicrophone->Kind, MediaDeviceKind::Microphone);
    EXPECT_EQ(seenCamera->Id.rfind("pipewire:", 0), 0u) << seenCamera->Id;
    EXPECT_NE(seenCamera->Id, seenMicrophone->Id);
    // Each list holds only its kind.
    for (const auto& device : monitor.Devices(MediaDeviceKind::Camera)) {
        EXPECT_EQ(device->Kind, MediaDeviceKind::Camera) << device->DisplayName;
    }
    for (const auto& device : monitor.Devices(MediaDeviceKind::Microphone)) {
        EXPECT_EQ(device->Kind, MediaDeviceKind::Microphone) << device->DisplayName;
    }
    // The caps are the node's own: the format and size it was published with.
    CapsPtr caps = seenCamera->Caps();
    ASSERT_TRUE(caps);
    std::string text = TakeString(gst_caps_to_string(caps.get()));
    EXPECT_NE(text.find("YUY2"), std::string::npos) << text;
    EXPECT_NE(text.find("1280"), std::string::npos) << text;
    EXPECT_TRUE(seenCamera->CreateElement());
}

TEST(DeviceMonitor, AKilledProviderIsRemovedAndItsListenersAreTold) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Doomed camera";
    std::string problem;
    auto camera = Session().PublishCamera(node, &problem);
    ASSERT_TRUE(camera) << problem;
    auto& monitor = DeviceMonitor::Instance();
    auto device = monitor.WaitForDevice(MediaDeviceKind::Camera, Named("Doomed camera"), kNodeLimit);
    ASSERT_TRUE(device) << camera->Log();

    std::mutex mutex;
    std::condition_variable told;
    bool removed = false;
    auto subscription = monitor.Subscribe([&](const MediaDevicePtr& d, bool added) {
        std::lock_guard lock(mutex);
        removed = removed || (d->Id == device->Id && !added);
        told.notify_all();
    });
    camera->Kill(SIGKILL);
    ASSERT_TRUE(monitor.WaitForRemoval(device->Id, kNodeLimit));
    EXPECT_FALSE(monitor.Find(device->Id));
    {
        // The list changes before the listeners hear of it.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(told.wait_for(lock, kNodeLimit, [&] { return removed; }));
    }
    subscription.Reset(); // after this no call is running or comes
}

TEST(DeviceMonitor, KeepsTheNodesPropertiesSuchAsItsLocation) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Front node";
    node.Location = "front";
    std::string problem;
    auto camera = Session().PublishCamera(node, &problem);
    ASSERT_TRUE(camera) << problem;
    auto device =
        DeviceMonitor::Instance().WaitForDevice(MediaDeviceKind::Camera, Named("Front node"), kNodeLimit);
    ASSERT_TRUE(device) << camera->Log();
    EXPECT_EQ(device->Property("api.libcamera.location"), "front");
    EXPECT_EQ(device->Property("media.class"), "Video/Source");
}

} // namespace
} // namespace vek::hardware::gst
