/*
 * Takes capture objects through their life on test cameras: device listing, initialisation,
 * preview, events and close. Initialisation binds one camera to one capture object, and before it,
 * as after Close, operations fail with InvalidState. Frames and events start at the camera and are
 * observed through the capture object, while settings go the other way and are read back from the
 * camera. Hold and Release stop a camera operation halfway, so that a test can close the object in
 * between. The camera registry is reached through a single shared instance, so a change to it
 * affects the capture objects initialised afterwards.
 */
#include "MediaTestSupport.h"

#include "platform/media/DeviceInformation.h"
#include "platform/media/RotationKey.h"
#include "platform/media/VideoEncodingProperties.h"
#include "platform/storage/RandomAccessStream.h"

#include <thread>
#include <vector>

namespace vek::media::testing {
namespace {

using foundation::ErrorKind;
using foundation::PropertyValue;

TEST_F(MediaTest, VideoCaptureDevicesAreListedInOrderWithTheirPanels) {
    auto devices = Run(DeviceInformation::FindAllAsync(DeviceClass::VideoCapture));
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]->Id(), "rear");
    EXPECT_EQ(devices[0]->Name(), "Rear camera");
    // Must hold before the next line follows the pointer, which is null for a camera without a
    // known place.
    ASSERT_TRUE(devices[0]->EnclosureLocation());
    EXPECT_EQ(devices[0]->EnclosureLocation()->Panel(), Panel::Back);
    EXPECT_EQ(devices[1]->EnclosureLocation()->Panel(), Panel::Front);
    EXPECT_EQ(devices[2]->EnclosureLocation(), nullptr) << "an external camera has no known place";
    // Having no device of a class is a normal result: the list is empty and nothing fails.
    EXPECT_TRUE(Run(DeviceInformation::FindAllAsync(DeviceClass::AudioCapture)).empty());
    // Takes away the registered cameras, so it has to come after the checks that need them.
    hardware::CameraRegistry::Instance().Reset();
    EXPECT_TRUE(Run(DeviceInformation::FindAllAsync(DeviceClass::VideoCapture)).empty());
}

// The missing initialisation has to be noticed before the arguments are looked at: the recording
// call below passes a null file and must still give InvalidState.
TEST_F(MediaTest, OperationsBeforeInitialisationFailWithInvalidState) {
    auto capture = std::make_shared<MediaCapture>();
    EXPECT_EQ(FailureOf(capture->StartPreviewAsync()), ErrorKind::InvalidState);
    EXPECT_EQ(FailureOf(capture->StopPreviewAsync()), ErrorKind::InvalidState);
    EXPECT_EQ(FailureOf([&] { capture->VideoDeviceController(); }), ErrorKind::InvalidState);
    EXPECT_EQ(FailureOf(capture->SetEncodingPropertiesAsync(
                  MediaStreamType::VideoPreview, std::make_shared<VideoEncodingProperties>(), nullptr)),
              ErrorKind::InvalidState);
    EXPECT_EQ(
        FailureOf(capture->CapturePhotoToStreamAsync(
            ImageEncodingProperties::CreateJpeg(), std::make_shared<storage::InMemoryRandomAccessStream>())),
        ErrorKind::InvalidState);
    EXPECT_EQ(FailureOf(capture->PrepareLowLagRecordToStorageFileAsync(
                  MediaEncodingProfile::CreateMp4(VideoEncodingQuality::Auto), nullptr)),
              ErrorKind::InvalidState);
    // The one exception: asking for the latest frame gives null and no error.
    EXPECT_EQ(capture->LatestPreviewFrame(), nullptr);
    EXPECT_TRUE(rear->Calls().empty()) << "nothing reached a camera";
}

TEST_F(MediaTest, InitialisationBindsTheRequestedCameraOrFailsClearly) {
    auto capture = Initialized("front");
    EXPECT_EQ(capture->VideoDeviceId(), "front");
    EXPECT_TRUE(front->IsOpen());
    EXPECT_FALSE(rear->IsOpen());

    auto settings = std::make_shared<MediaCaptureInitializationSettings>();
    settings->VideoDeviceId("front");
    EXPECT_EQ(FailureOf(capture->InitializeAsync(settings)), ErrorKind::InvalidState)
        << "already initialised";
    // The first object stays alive and holds the front camera during this call. A fresh object
    // must therefore be refused, with the same error kind as a repeated initialisation.
    EXPECT_EQ(FailureOf(std::make_shared<MediaCapture>()->InitializeAsync(settings)), ErrorKind::InvalidState)
        << "the camera is held by another capture object";

    settings->VideoDeviceId("nowhere");
    EXPECT_EQ(FailureOf(std::make_shared<MediaCapture>()->InitializeAsync(settings)), ErrorKind::NotFound);

    settings->VideoDeviceId("");
    auto first = std::make_shared<MediaCapture>();
    // Only the front camera is held at this point, so the rear one can be opened.
    Run(first->InitializeAsync(settings));
    EXPECT_EQ(first->VideoDeviceId(), "rear") << "no id: the first camera listed";
}

// Access can be denied in two places. The registry refuses before any camera is called, or the
// camera itself refuses while it is being opened.
TEST_F(MediaTest, DeniedAccessFailsWithAccessDeniedAndLeavesTheObjectUninitialised) {
    auto settings = std::make_shared<MediaCaptureInitializationSettings>();
    settings->VideoDeviceId("rear");

    hardware::CameraRegistry::Instance().SetAccessDenied(true);
    auto denied = std::make_shared<MediaCapture>();
    EXPECT_EQ(FailureOf(denied->InitializeAsync(settings)), ErrorKind::AccessDenied);
    EXPECT_TRUE(rear->Calls().empty());
    EXPECT_EQ(FailureOf(denied->StartPreviewAsync()), ErrorKind::InvalidState);
    // Lifted again, so that the second half meets only the refusal injected into the camera.
    hardware::CameraRegistry::Instance().SetAccessDenied(false);

    rear->FailNext("InitializeAsync", ErrorKind::AccessDenied);
    auto refused = std::make_shared<MediaCapture>();
    EXPECT_EQ(FailureOf(refused->InitializeAsync(settings)), ErrorKind::AccessDenied);
    EXPECT_FALSE(rear->IsOpen());
    // Closing an object whose initialisation failed must work and must not keep the camera
    // occupied.
    refused->Close();
    EXPECT_NO_THROW(Initialized("rear")) << "the camera is free for the next capture object";
}

TEST_F(MediaTest, AfterCloseEveryCallAndEveryControlFailsWithInvalidState) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto controller = capture->VideoDeviceController();
    // The controls are fetched before Close, because afterwards the controller refuses to hand
    // them out, as the list below checks.
    auto torch = controller->TorchControl();
    auto zoom = controller->ZoomControl();
    auto focus = controller->FocusControl();
    auto regions = controller->RegionsOfInterestControl();
    capture->Close();
    capture->Close(); // harmless when repeated

    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(capture->LatestPreviewFrame(), nullptr);
    // Calls that fail directly, without an operation to wait for. Even Supported() fails here,
    // while for a feature the camera lacks it just answers false. The casts to void drop results
    // that are not needed.
    std::vector<std::function<void()>> calls = {
        [&] { capture->VideoDeviceController(); },
        [&] { controller->GetMediaStreamProperties(MediaStreamType::VideoPreview); },
        [&] { controller->TorchControl(); },
        [&] { (void)torch->Supported(); },
        [&] { (void)torch->Enabled(); },
        [&] { torch->Enabled(true); },
        [&] { torch->PowerPercent(100.0f); },
        [&] { (void)zoom->Supported(); },
        [&] { (void)zoom->Value(); },
        [&] { zoom->Configure(ZoomSettings()); },
        [&] { (void)focus->Preset(); },
        [&] { (void)focus->FocusState(); },
        [&] { focus->Configure(FocusSettings()); },
        [&] { (void)regions->MaxRegions(); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // The index in the message tells which entry of the list went wrong.
        EXPECT_EQ(FailureOf(calls[i]), ErrorKind::InvalidState) << "call " << i;
    }
    EXPECT_EQ(FailureOf(capture->StartPreviewAsync()), ErrorKind::InvalidState);
    EXPECT_EQ(FailureOf(focus->LockAsync()), ErrorKind::InvalidState);
    EXPECT_EQ(FailureOf(regions->ClearRegionsAsync()), ErrorKind::InvalidState);
    auto settings = std::make_shared<MediaCaptureInitializationSettings>();
    // Close is final: the object cannot be initialised a second time.
    EXPECT_EQ(FailureOf(capture->InitializeAsync(settings)), ErrorKind::InvalidState);

    // Controls kept past the capture object's life still fail cleanly.
    capture.reset();
    EXPECT_EQ(FailureOf([&] { torch->Enabled(false); }), ErrorKind::InvalidState);
}

TEST_F(MediaTest, PreviewFramesReachLatestPreviewFrameWhileThePreviewRuns) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    // A running preview has no frame to show until the camera delivers the first one.
    EXPECT_EQ(capture->LatestPreviewFrame(), nullptr);
    rear->EmitFramesUntil(100'000);
    auto frame = capture->LatestPreviewFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width, 1280);
    EXPECT_EQ(frame->Height, 720);
    // The frame time is in microseconds on the same clock that EmitFramesUntil counts on, so the
    // newest frame carries the requested time.
    EXPECT_EQ(frame->TimestampUs, 100'000);
    Run(capture->StopPreviewAsync());
    // Stopping also drops the last frame, so no stale picture is left behind.
    EXPECT_EQ(capture->LatestPreviewFrame(), nullptr);
    // The camera's clock moves on, but with the preview stopped nothing from it may show up as the
    // latest frame.
    rear->EmitFramesUntil(200'000);
    EXPECT_EQ(capture->LatestPreviewFrame(), nullptr);
}

TEST_F(MediaTest, EachNewPreviewFrameIsToldAfterItBecameTheNewest) {
    auto capture = Initialized("rear");
    std::vector<int64_t> told; // the newest frame's time as each call sees it
    // The listener calls back into the capture object, so LatestPreviewFrame must be usable from
    // inside the notification. A call that found no frame would be recorded as -1.
    EXPECT_TRUE(capture->SetPreviewFrameArrived([&] {
        auto frame = capture->LatestPreviewFrame();
        told.push_back(frame ? frame->TimestampUs : -1);
    }));
    rear->EmitFramesUntil(50'000);
    EXPECT_TRUE(told.empty()) << "no preview runs: nothing to tell";

    Run(capture->StartPreviewAsync());
    int delivered = rear->EmitFramesUntil(200'000);
    // With at least two frames, the loop below has a pair to compare.
    ASSERT_GT(delivered, 1);
    // One notification for each delivered frame, none merged and none repeated.
    ASSERT_EQ(told.size(), static_cast<size_t>(delivered));
    for (size_t i = 1; i < told.size(); ++i) {
        // Strictly rising times show that the new frame was already in place when the listener
        // ran. Notifying first would show the previous frame's time.
        EXPECT_GT(told[i], told[i - 1]) << "call " << i << " saw an older frame";
    }
    EXPECT_EQ(told.back(), capture->LatestPreviewFrame()->TimestampUs);

    capture->SetPreviewFrameArrived(nullptr);
    // Frames are still being delivered, so the unchanged count below is due to the cleared
    // listener and not to a silent camera.
    EXPECT_GT(rear->EmitFramesUntil(300'000), 0);
    EXPECT_EQ(told.size(), static_cast<size_t>(delivered)) << "no call once the listener is cleared";
    Run(capture->StopPreviewAsync());
}

TEST_F(MediaTest, PreviewPropertiesAreFreshAndTheRotationEntryTurnsThePreview) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto controller = capture->VideoDeviceController();
    auto first = controller->GetMediaStreamProperties(MediaStreamType::VideoPreview);
    auto second = controller->GetMediaStreamProperties(MediaStreamType::VideoPreview);
    // Each request gives a separate object, so changing one set of properties does not alter
    // another that was fetched before.
    EXPECT_NE(first, second);
    auto video = std::dynamic_pointer_cast<VideoEncodingProperties>(first);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->Width(), 1280u);
    EXPECT_EQ(video->Height(), 720u);
    EXPECT_EQ(video->Subtype(), "I420");
    EXPECT_EQ(video->Properties().Size(), 0u);

    // Each turn starts from newly fetched properties, since Add refuses a key that is already
    // there. The rotation set in the turn before does not come back in them, or Add would throw.
    // Ending with 0 leaves the preview unrotated for the checks below.
    for (int degrees : {90, 270, 180, 0}) {
        auto properties = controller->GetMediaStreamProperties(MediaStreamType::VideoPreview);
        properties->Properties().Add(RotationKey, PropertyValue::CreateInt32(degrees));
        Run(capture->SetEncodingPropertiesAsync(MediaStreamType::VideoPreview, properties, nullptr));
        EXPECT_EQ(capture->PreviewRotationDegrees(), degrees);
        // The capture object and the camera must agree on the angle after each change.
        EXPECT_EQ(rear->PreviewRotation(), degrees);
    }
    EXPECT_EQ(rear->Calls().back().Arguments, "VideoPreview rotation=0");

    auto wrongType = controller->GetMediaStreamProperties(MediaStreamType::VideoPreview);
    // The angle itself would be valid, but it is stored as a float and not as an Int32. The type
    // alone gets it refused, and the rotation stays at the 0 set last.
    wrongType->Properties().Add(RotationKey, PropertyValue::CreateSingle(90.0f));
    EXPECT_EQ(
        FailureOf(capture->SetEncodingPropertiesAsync(MediaStreamType::VideoPreview, wrongType, nullptr)),
        ErrorKind::InvalidArgument);
    EXPECT_EQ(capture->PreviewRotationDegrees(), 0);
}

TEST_F(MediaTest, PreviewPropertiesCanAlreadyHoldTheRotationKey) {
    // Makes the camera report a rotation of its own. Even a value of 0 puts the key into the
    // properties, so callers have to look for the key and cannot assume that it is absent.
    rear->SetReportedPreviewRotation(0);
    auto capture = Initialized("rear");
    auto properties =
        capture->VideoDeviceController()->GetMediaStreamProperties(MediaStreamType::VideoPreview);
    EXPECT_TRUE(properties->Properties().HasKey(RotationKey));
    // Add does not overwrite: it throws when the key exists, even though the new value differs.
    EXPECT_THROW(properties->Properties().Add(RotationKey, PropertyValue::CreateInt32(90)),
                 foundation::PlatformError);
}

TEST_F(MediaTest, CloseDuringAHeldOperationFailsItWithoutTouchingTheReleasedCamera) {
    auto capture = Initialized("rear");
    rear->Hold("StartPreviewAsync");
    auto start = capture->StartPreviewAsync();
    // Shows that the start has reached the camera and is waiting there, so the Close below really
    // falls in the middle of the operation.
    EXPECT_TRUE(rear->IsWaiting("StartPreviewAsync"));
    capture->Close();
    capture.reset(); // the running operation keeps what it needs alive
    rear->Release("StartPreviewAsync");
    // The camera finishes its part after the release, yet the caller must get InvalidState,
    // because the object was closed in the meantime.
    EXPECT_EQ(FailureOf(std::move(start)), ErrorKind::InvalidState);
    EXPECT_FALSE(rear->IsOpen());
}

// Here Close comes before the object is initialised. When the held initialisation goes on, it must
// not leave the camera open for an object that is already closed.
TEST_F(MediaTest, HeldInitialisationThatIsClosedMeanwhileReleasesTheCamera) {
    auto capture = std::make_shared<MediaCapture>();
    auto settings = std::make_shared<MediaCaptureInitializationSettings>();
    settings->VideoDeviceId("rear");
    rear->Hold("InitializeAsync");
    auto init = capture->InitializeAsync(settings);
    capture->Close();
    rear->Release("InitializeAsync");
    EXPECT_EQ(FailureOf(std::move(init)), ErrorKind::InvalidState);
    EXPECT_FALSE(rear->IsOpen());
}

TEST_F(MediaTest, CaptureEventsAreRaisedOffTheCallingThreadAndStopAfterClose) {
    auto capture = Initialized("rear");
    // A default thread id stands for no thread, so the inequality checks below would also pass if
    // no handler ran. The checks of the code, the message and the count show that the handlers did
    // run.
    std::thread::id failedThread, limitThread;
    uint32_t code = 0;
    std::string message;
    MediaCapture* sender = nullptr;
    capture->Failed.Add([&](MediaCapture* s, const MediaCaptureFailedEventArgs& args) {
        sender = s;
        code = args.Code();
        message = args.Message();
        failedThread = std::this_thread::get_id();
    });
    int limits = 0;
    auto token = capture->RecordLimitationExceeded.Add([&](MediaCapture*) {
        ++limits;
        limitThread = std::this_thread::get_id();
    });

    rear->RaiseFailed(0xC00D3EA3u, "the camera stopped");
    // Read straight after the raise without waiting, so this relies on RaiseFailed returning only
    // once the handlers have finished.
    EXPECT_EQ(sender, capture.get());
    EXPECT_EQ(code, 0xC00D3EA3u);
    EXPECT_EQ(message, "the camera stopped");
    EXPECT_NE(failedThread, std::this_thread::get_id());

    rear->RaiseRecordLimitationExceeded();
    EXPECT_EQ(limits, 1);
    EXPECT_NE(limitThread, std::this_thread::get_id());
    // The token removes just this handler. The next raise must leave the count at 1.
    capture->RecordLimitationExceeded.Remove(token);
    rear->RaiseRecordLimitationExceeded();
    EXPECT_EQ(limits, 1);

    capture->Close();
    // Set back to 0 after Close, so that an event arriving late would show up as 1.
    code = 0;
    rear->RaiseFailed(1, "after close");
    EXPECT_EQ(code, 0u) << "a closed capture object raises nothing";
}

TEST_F(MediaTest, FailureHandlerCanCloseTheCaptureObjectFromTheEventThread) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    // A handler holding a strong pointer would be stored in the object it keeps alive, and that
    // cycle would prevent its release.
    std::weak_ptr<MediaCapture> weak = capture;
    capture->Failed.Add([weak](MediaCapture*, const MediaCaptureFailedEventArgs&) {
        // The locked pointer keeps the object alive while Close runs inside its own event.
        if (auto c = weak.lock()) {
            // Events are raised on another thread, so this Close runs on the event thread itself.
            // If it waited for that thread to finish, it would never return.
            c->Close();
        }
    });
    rear->RaiseFailed(1, "gone");
    // By the time the raise returns, the handler has closed the object and the camera is released.
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(FailureOf(capture->StartPreviewAsync()), ErrorKind::InvalidState);
}

} // namespace
} // namespace vek::media::testing
