#include "hardware/gstreamer/GstCamera.h"

#include "SessionFixture.h"
#include "hardware/gstreamer/RealCameras.h"
#include "platform/foundation/PlatformError.h"

#include <signal.h>

#include <condition_variable>
#include <mutex>

namespace vek::hardware::gst {
namespace {

using testing::kNodeLimit;
using testing::Session;

// What a camera hands its client, kept for the test to look at.
class TestClient final : public CameraClient {
public:
    void OnPreviewFrame(const VideoFramePtr& frame) override {
        std::lock_guard lock(_mutex);
        ++PreviewFrames;
        LastPreview = frame;
        _changed.notify_all();
    }
    void OnRecordFrame(const VideoFramePtr& frame) override {
        std::lock_guard lock(_mutex);
        ++RecordFrames;
        (void)frame;
        _changed.notify_all();
    }
    void OnFailed(uint32_t code, const std::string& message) override {
        std::lock_guard lock(_mutex);
        Failures.emplace_back(code, message);
        _changed.notify_all();
    }
    void OnRecordLimitationExceeded() override {}

    // Waits at most `limit` until `done` holds (checked under the client's lock).
    template <class F> bool WaitFor(F done, std::chrono::milliseconds limit = kNodeLimit) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, limit, [&] { return done(); });
    }
    template <class F> auto Read(F read) {
        std::lock_guard lock(_mutex);
        return read();
    }

    int PreviewFrames = 0;
    int RecordFrames = 0;
    VideoFramePtr LastPreview;
    std::vector<std::pair<uint32_t, std::string>> Failures;

private:
    std::mutex _mutex;
    std::condition_variable _changed;
};

struct PublishedCamera {
    std::unique_ptr<testsupport::ChildProcess> Node;
    MediaDevicePtr Device;
    std::string Problem; // why there is no device
};

PublishedCamera Publish(const testsupport::CameraNode& node) {
    PublishedCamera published;
    published.Node = Session().PublishCamera(node, &published.Problem);
    if (published.Node) {
        published.Device = DeviceMonitor::Instance().WaitForDevice(
            MediaDeviceKind::Camera, [&](const MediaDevice& d) { return d.DisplayName == node.Name; },
            kNodeLimit);
        if (!published.Device) {
            published.Problem = "the device monitor did not list '" + node.Name + "'";
        }
    }
    return published;
}

std::shared_ptr<GstCamera> MakeCamera(const MediaDevicePtr& device) {
    return std::make_shared<GstCamera>(SourceFromDevice(device), nullptr);
}

// The error a finished task ended with, as text (empty when it succeeded).
template <class T> std::string ErrorOf(foundation::Task<T>& task) {
    EXPECT_TRUE(task.IsDone());
    try {
        task.Get();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Limited-range YUV of pure red (R=255, G=B=0): Y = 16 + 219 Kr, Cb = 128 - 112 Kr / (1 - Kb),
// Cr = 240. videotestsrc draws pictures of 720 lines and more in BT.709 (Kr 0.2126, Kb 0.0722),
// smaller ones in BT.601 (Kr 0.299, Kb 0.114); frames are handed on in the camera's own colours.
struct Yuv {
    int Y, U, V;
};
Yuv Red(int height) {
    double kr = height >= 720 ? 0.2126 : 0.299;
    double kb = height >= 720 ? 0.0722 : 0.114;
    return {static_cast<int>(16 + 219 * kr + 0.5), static_cast<int>(128 - 112 * kr / (1 - kb) + 0.5), 240};
}
constexpr int kTolerance = 4;

void ExpectRedAt(const VideoFrame& f, int x, int y, int sourceHeight) {
    Yuv red = Red(sourceHeight);
    EXPECT_NEAR(f.Y()[y * f.Width + x], red.Y, kTolerance) << x << "," << y;
    EXPECT_NEAR(f.U()[(y / 2) * (f.Width / 2) + x / 2], red.U, kTolerance) << x << "," << y;
    EXPECT_NEAR(f.V()[(y / 2) * (f.Width / 2) + x / 2], red.V, kTolerance) << x << "," << y;
}

TEST(GstCamera, ADeviceBecomesACameraWithItsPanelItsSizeAndNoControls) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode back;
    back.Name = "Back node";
    back.Location = "back";
    testsupport::CameraNode plain;
    plain.Name = "Plain node";
    plain.Width = 640;
    plain.Height = 480;
    auto b = Publish(back);
    auto p = Publish(plain);
    ASSERT_TRUE(b.Device) << b.Problem;
    ASSERT_TRUE(p.Device) << p.Problem;

    auto backCamera = MakeCamera(b.Device);
    auto plainCamera = MakeCamera(p.Device);
    EXPECT_EQ(backCamera->Panel(), CameraPanel::Back);
    EXPECT_EQ(plainCamera->Panel(), std::nullopt) << "no location: an external camera";
    EXPECT_EQ(backCamera->DisplayName(), "Back node");
    auto preview = backCamera->Stream(CameraStream::Preview);
    EXPECT_EQ(preview.Width, 1280);
    EXPECT_EQ(preview.Height, 720);
    EXPECT_EQ(preview.FramesPerSecond, 30);
    EXPECT_EQ(preview.Subtype, "I420");
    auto photo = plainCamera->Stream(CameraStream::Photo);
    EXPECT_EQ(photo.Width, 640);
    EXPECT_EQ(photo.Height, 480);
    EXPECT_EQ(photo.Subtype, "JPEG");

    auto caps = backCamera->Capabilities();
    EXPECT_FALSE(caps.Torch.Supported);
    EXPECT_FALSE(caps.Zoom.Supported);
    EXPECT_FALSE(caps.Focus.Supported);
    EXPECT_FALSE(caps.RegionsOfInterest.AutoFocusSupported);
    auto client = std::make_shared<TestClient>();
    auto open = backCamera->OpenAsync(client);
    ASSERT_EQ(ErrorOf(open), "");
    EXPECT_THROW(backCamera->SetTorchEnabled(true), foundation::PlatformError);
    EXPECT_THROW(backCamera->ConfigureZoom(1.0f, 1), foundation::PlatformError);
    auto lock = backCamera->LockFocusAsync();
    EXPECT_NE(ErrorOf(lock).find("no focus"), std::string::npos);
    auto second = backCamera->OpenAsync(std::make_shared<TestClient>());
    EXPECT_NE(ErrorOf(second).find("in use"), std::string::npos);
    backCamera->Close();
}

TEST(GstCamera, PreviewFramesAreTheNodesPicturesAndThePhotoIsTheNextFrame) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Red node";
    node.Pattern = "red";
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    ASSERT_EQ(ErrorOf(open), "");
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "") << published.Node->Log();
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 5; }));

    VideoFramePtr frame = client->Read([&] { return client->LastPreview; });
    ASSERT_EQ(frame->Width, 1280);
    ASSERT_EQ(frame->Height, 720);
    ASSERT_EQ(frame->Data.size(), 1280u * 720 * 3 / 2);
    ExpectRedAt(*frame, 640, 360, 720);
    ExpectRedAt(*frame, 1279, 719, 720);

    uint64_t before = client->Read([&] { return client->LastPreview->Sequence; });
    auto photo = camera->CapturePhotoAsync();
    ASSERT_EQ(ErrorOf(photo), "");
    photo = camera->CapturePhotoAsync();
    VideoFramePtr still = photo.Get();
    ASSERT_TRUE(still);
    EXPECT_GT(still->Sequence, before) << "a frame that came after the request";
    EXPECT_EQ(still->Width, 1280);
    ExpectRedAt(*still, 10, 10, 720);

    auto stop = camera->StopPreviewAsync();
    EXPECT_EQ(ErrorOf(stop), "");
    EXPECT_EQ(camera->FramesDelivered(), 0u) << "the stream stopped with the preview";
    camera->Close();
}

TEST(GstCamera, RecordFramesFlowOnlyBetweenStartAndStopWithRisingTimestamps) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Recording node";
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "");
    EXPECT_EQ(client->Read([&] { return client->RecordFrames; }), 0);
    auto prepare = camera->PrepareRecordAsync();
    auto record = camera->StartRecordAsync();
    ASSERT_EQ(ErrorOf(record), "");
    int64_t firstStamp =
        client->Read([&] { return client->LastPreview ? client->LastPreview->TimestampUs : 0; });
    ASSERT_TRUE(client->WaitFor([&] { return client->RecordFrames >= 10; }));
    int64_t laterStamp = client->Read([&] { return client->LastPreview->TimestampUs; });
    EXPECT_GT(laterStamp, firstStamp);
    auto stopRecord = camera->StopRecordAsync();
    ASSERT_EQ(ErrorOf(stopRecord), "");
    int recorded = client->Read([&] { return client->RecordFrames; });
    int previewed = client->Read([&] { return client->PreviewFrames; });
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= previewed + 5; }));
    EXPECT_EQ(client->Read([&] { return client->RecordFrames; }), recorded);
    camera->Close();
}

TEST(GstCamera, KillingTheNodesProcessRaisesFailedWithAClearMessage) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Unplugged node";
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "");
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 3; }));

    published.Node->Kill(SIGKILL);
    ASSERT_TRUE(client->WaitFor([&] { return !client->Failures.empty(); }));
    auto failures = client->Read([&] { return client->Failures; });
    ASSERT_EQ(failures.size(), 1u) << "raised once";
    EXPECT_EQ(failures[0].first, kCameraRemovedCode);
    EXPECT_NE(failures[0].second.find("Unplugged node"), std::string::npos) << failures[0].second;
    EXPECT_NE(failures[0].second.find("disconnected"), std::string::npos) << failures[0].second;
    camera->Close(); // the release the page makes: it returns with the node gone
    // A camera whose device went cannot be opened again.
    auto reopen = camera->OpenAsync(client);
    EXPECT_NE(ErrorOf(reopen).find("no longer connected"), std::string::npos);
}

TEST(GstCamera, ANodeThatStopsSendingTripsTheWatchdog) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Stalling node";
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "");
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 3; }));

    // A frozen provider: the node stays listed but sends nothing.
    ::kill(published.Node->Pid(), SIGSTOP);
    bool failed = client->WaitFor([&] { return !client->Failures.empty(); });
    ::kill(published.Node->Pid(), SIGCONT);
    ASSERT_TRUE(failed);
    auto failures = client->Read([&] { return client->Failures; });
    EXPECT_NE(failures[0].second.find("no frame for 2 seconds"), std::string::npos) << failures[0].second;
    camera->Close();
}

TEST(GstCamera, AStartThatYieldsNoFrameFailsAfterThreeSecondsAndLeavesNoStream) {
    // A source that never lets a frame through; no PipeWire is needed for it.
    auto camera = std::make_shared<GstCamera>(
        SourceFromDescription("silent", "Silent source",
                              "videotestsrc is-live=true ! video/x-raw,format=I420,width=320,height=240,"
                              "framerate=30/1 ! valve drop=true"),
        nullptr);
    ASSERT_FALSE(camera->Refusal());
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    std::string error = ErrorOf(start);
    EXPECT_NE(error.find("sent no picture within 3 seconds"), std::string::npos) << error;
    EXPECT_EQ(camera->FramesDelivered(), 0u);
    EXPECT_TRUE(client->Read([&] { return client->Failures.empty(); }))
        << "the start reports it, not the event";
    camera->Close();
}

TEST(GstCamera, AJpegCameraIsDecodedIntoFramesOfItsSize) {
    // A camera that offers only JPEG pictures (as many webcams do at larger sizes).
    auto camera = std::make_shared<GstCamera>(
        SourceFromDescription(
            "jpeg", "JPEG source",
            "videotestsrc is-live=true pattern=red ! video/x-raw,width=640,height=480,"
            "framerate=30/1 ! jpegenc ! capsfilter caps=image/jpeg,width=640,height=480,framerate=30/1"),
        nullptr);
    ASSERT_TRUE(camera->Choice()) << camera->Refusal().value_or("");
    EXPECT_EQ(camera->Choice()->Mode.Media, "image/jpeg");
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "");
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 2; }));
    VideoFramePtr frame = client->Read([&] { return client->LastPreview; });
    EXPECT_EQ(frame->Width, 640);
    EXPECT_EQ(frame->Height, 480);
    ExpectRedAt(*frame, 320, 240, 480);
    camera->Close();
}

TEST(GstCamera, ANodeOfferingOnlyAHugeSizeIsRefusedBeforeAnyStream) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Huge node";
    // The node says 16384x16384; its buffers are small (no test machine holds such frames).
    node.Width = 16384;
    node.Height = 16384;
    node.PictureWidth = 16;
    node.PictureHeight = 16;
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    ASSERT_TRUE(camera->Refusal());
    EXPECT_NE(camera->Refusal()->find("16384x16384"), std::string::npos) << *camera->Refusal();
    auto open = camera->OpenAsync(std::make_shared<TestClient>());
    EXPECT_NE(ErrorOf(open).find("16384x16384"), std::string::npos);
    for (const auto& listed : RealCameras::Instance().List()) {
        EXPECT_NE(listed->Id(), published.Device->Id) << "a refused camera is not offered";
    }
}

TEST(GstCamera, AnOddSizeIsScaledToTheEvenSizeBelowWithANote) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Odd node";
    node.Format = "I420";
    node.Width = 641;
    node.Height = 481;
    node.Pattern = "red";
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    ASSERT_TRUE(camera->Choice());
    EXPECT_NE(camera->Choice()->Note.find("640x480"), std::string::npos) << camera->Choice()->Note;
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "") << published.Node->Log();
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 2; }));
    VideoFramePtr frame = client->Read([&] { return client->LastPreview; });
    EXPECT_EQ(frame->Width, 640);
    EXPECT_EQ(frame->Height, 480);
    ExpectRedAt(*frame, 639, 479, 481);
    camera->Close();
}

TEST(GstCamera, PaddedRowsArriveAsThePictureWithoutSkew) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Padded node";
    node.Format = "I420"; // 642 wide: rows of 642 and 321 bytes in strides of 644 and 324
    node.Width = 642;
    node.Height = 480;
    node.Pattern = "smpte";
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "") << published.Node->Log();
    ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 2; }));
    VideoFramePtr frame = client->Read([&] { return client->LastPreview; });
    ASSERT_EQ(frame->Width, 642);
    // The upper two thirds of SMPTE bars are vertical: each column reads the same at the top and
    // lower down. A stride mistaken by two bytes would shift row 300 by 600 pixels.
    int bars = 0;
    for (int bar = 0; bar < 7; ++bar) {
        int x = (2 * bar + 1) * 642 / 14;
        int top = frame->Y()[10 * 642 + x];
        int lower = frame->Y()[300 * 642 + x];
        EXPECT_NEAR(top, lower, 3) << "bar " << bar;
        bars += top != frame->Y()[10 * 642 + (2 * ((bar + 1) % 7) + 1) * 642 / 14] ? 1 : 0;
    }
    EXPECT_GE(bars, 5) << "the columns show different bars";
    camera->Close();
}

TEST(GstCamera, ShortBuffersAreRefusedWithAMessageAndNoFrameIsHandedOn) {
    // Buffers of 320x240 that say they are 640x480: a quarter of what their format needs. They
    // reach the frame copy unconverted (the format is already the one handed on).
    auto camera = std::make_shared<GstCamera>(
        SourceFromDescription("short", "Short source",
                              "videotestsrc is-live=true ! video/x-raw,format=I420,width=320,height=240,"
                              "framerate=30/1 ! capssetter caps=video/x-raw,width=640,height=480"),
        nullptr);
    ASSERT_TRUE(camera->Choice());
    EXPECT_EQ(camera->Choice()->OutputWidth, 640);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    std::string error = ErrorOf(start);
    EXPECT_NE(error.find("unusable frames"), std::string::npos) << error;
    EXPECT_NE(error.find("shorter than"), std::string::npos) << error;
    EXPECT_EQ(client->Read([&] { return client->PreviewFrames; }), 0);
    camera->Close();
}

TEST(GstCamera, ANodeSendingShortBuffersNeverHandsOnAShortFrame) {
    VEK_REQUIRE_PIPEWIRE();
    testsupport::CameraNode node;
    node.Name = "Short node";
    // The node says 1280x720 but writes 640x360 pictures into its buffers: a consumer gets either
    // the short buffers or buffers of the negotiated size, partly unwritten.
    node.PictureWidth = 640;
    node.PictureHeight = 360;
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto camera = MakeCamera(published.Device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    std::string error = ErrorOf(start);
    if (error.empty()) {
        ASSERT_TRUE(client->WaitFor([&] { return client->PreviewFrames >= 3 || !client->Failures.empty(); }));
        VideoFramePtr frame = client->Read([&] { return client->LastPreview; });
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Data.size(), 1280u * 720 * 3 / 2);
    } else {
        EXPECT_NE(error.find("Short node"), std::string::npos) << error;
    }
    camera->Close();
}

TEST(GstCamera, AFormatChangeMidStreamFailsTheStreamWithAMessage) {
    VEK_REQUIRE_PIPEWIRE();
    // Three seconds at 1280x720, then the same node offers only 640x480: a stream opened at
    // 1280x720 cannot follow it.
    testsupport::CameraNode node;
    node.Name = "Changing";
    node.ChangeAfterFrames = 90;
    node.ChangeWidth = 640;
    node.ChangeHeight = 480;
    auto published = Publish(node);
    ASSERT_TRUE(published.Device) << published.Problem;
    auto device = published.Device;
    auto camera = MakeCamera(device);
    auto client = std::make_shared<TestClient>();
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    ASSERT_EQ(ErrorOf(start), "") << published.Node->Log();
    ASSERT_TRUE(client->WaitFor([&] { return !client->Failures.empty(); })) << published.Node->Log();
    auto failure = client->Read([&] { return client->Failures[0].second; });
    EXPECT_NE(failure.find("Changing"), std::string::npos) << failure;
    // Every frame handed on had the size the camera was opened with.
    EXPECT_EQ(client->Read([&] { return client->LastPreview ? client->LastPreview->Width : 1280; }), 1280);
    camera->Close();
}

} // namespace
} // namespace vek::hardware::gst
