/*
 * Exercises simulated cameras and the registry that lists them, from default capabilities to frame
 * delivery on two clocks. Most camera tests open a device with a recording client, call an
 * operation and read the result from the returned task, the camera's state or what the client
 * stored. FailNext and Hold are set before the call they affect and are used up by it, which lets
 * a test steer a single step. Under manual pacing EmitFramesUntil moves the clock and delivers the
 * frames that fall due, while real-time pacing delivers from a separate thread and needs locking.
 */
#include "hardware/camera/SimulatedCamera.h"
#include "hardware/camera/CameraRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

using namespace vek::hardware;
using vek::foundation::ErrorKind;
using vek::foundation::PlatformError;
using vek::foundation::Task;

namespace {

// Records what the camera hands to its client and on which thread.
class RecordingClient final : public CameraClient {
public:
    void OnPreviewFrame(const VideoFramePtr& frame) override { preview.push_back(frame); }
    void OnRecordFrame(const VideoFramePtr& frame) override { record.push_back(frame); }
    void OnFailed(uint32_t code, const std::string& message) override {
        failedCode = code;
        failedMessage = message;
        eventThread = std::this_thread::get_id();
    }
    void OnRecordLimitationExceeded() override {
        ++limits;
        eventThread = std::this_thread::get_id();
    }

    std::vector<VideoFramePtr> preview;
    std::vector<VideoFramePtr> record;
    uint32_t failedCode = 0;
    std::string failedMessage;
    int limits = 0;
    // Set by the failure and limit events, not by frames. Its default value names no thread, which
    // shows that no event has come yet.
    std::thread::id eventThread;
};

// Waits for a task that is expected to fail and returns the kind of its PlatformError; other
// exceptions pass through. If the task succeeds, the test is marked as failed, so the General
// returned then cannot pass for a real one even where General is expected.
ErrorKind KindOf(Task<void>& task) {
    try {
        task.Get();
    } catch (const PlatformError& e) {
        return e.Kind();
    }
    ADD_FAILURE() << "the task did not fail";
    return ErrorKind::General;
}

struct Opened {
    std::shared_ptr<SimulatedCamera> camera;
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    // The client's default initializer runs before this body, so it can be handed to OpenAsync.
    // Get() throws if the open failed, so no test goes on with a closed camera.
    explicit Opened(const char* kind) : camera(SimulatedCamera::CreateDefault(kind)) {
        auto open = camera->OpenAsync(client);
        open.Get();
    }
};

} // namespace

TEST(SimulatedCameraTest, DefaultCamerasHaveTheHostsCapabilities) {
    auto rear = SimulatedCamera::CreateDefault("rear");
    EXPECT_EQ(rear->Panel(), CameraPanel::Back);
    auto r = rear->Capabilities();
    EXPECT_TRUE(r.Torch.Supported);
    EXPECT_TRUE(r.Torch.PowerSupported);
    EXPECT_TRUE(r.Zoom.Supported);
    EXPECT_FLOAT_EQ(r.Zoom.Min, 1.0f);
    EXPECT_FLOAT_EQ(r.Zoom.Max, 4.0f);
    EXPECT_FLOAT_EQ(r.Zoom.Step, 0.1f);
    EXPECT_FLOAT_EQ(r.Zoom.Value, 1.0f);
    EXPECT_EQ(r.Zoom.Modes, (std::vector<int>{1, 2})); // Direct, Smooth
    EXPECT_TRUE(r.Focus.Supported);
    EXPECT_EQ(r.Focus.Presets, (std::vector<int>{0, 1, 3})); // Auto, Manual, AutoNormal
    EXPECT_EQ(r.Focus.Modes, (std::vector<int>{1, 2}));      // Single, Continuous
    EXPECT_EQ(r.Focus.Ranges, (std::vector<int>{0, 1}));     // FullRange, Macro
    EXPECT_TRUE(r.RegionsOfInterest.AutoFocusSupported);
    EXPECT_EQ(r.RegionsOfInterest.MaxRegions, 1u);

    auto front = SimulatedCamera::CreateDefault("front");
    EXPECT_EQ(front->Panel(), CameraPanel::Front);
    auto f = front->Capabilities();
    EXPECT_FALSE(f.Torch.Supported);
    EXPECT_FALSE(f.Zoom.Supported);
    EXPECT_TRUE(f.Focus.Supported);
    EXPECT_EQ(std::count(f.Focus.Presets.begin(), f.Focus.Presets.end(), 1), 0); // no Manual
    EXPECT_FALSE(f.RegionsOfInterest.AutoFocusSupported);
    EXPECT_EQ(f.RegionsOfInterest.MaxRegions, 0u);

    auto external = SimulatedCamera::CreateDefault("external");
    EXPECT_FALSE(external->Panel().has_value());
    auto e = external->Capabilities();
    EXPECT_TRUE(e.Torch.Supported);
    EXPECT_TRUE(e.Zoom.Supported);
    EXPECT_FALSE(e.Focus.Supported);

    for (auto* camera : {rear.get(), front.get(), external.get()}) {
        auto preview = camera->Stream(CameraStream::Preview);
        EXPECT_EQ(preview.Width, 1280);
        EXPECT_EQ(preview.Height, 720);
        EXPECT_EQ(preview.FramesPerSecond, 30);
        auto photo = camera->Stream(CameraStream::Photo);
        EXPECT_EQ(photo.Width, 2592);
        EXPECT_EQ(photo.Height, 1944);
    }
    EXPECT_THROW(SimulatedCamera::CreateDefault("side"), PlatformError);
}

TEST(SimulatedCameraTest, RegistryListsCamerasInOrderAndFindsById) {
    auto& registry = CameraRegistry::Instance();
    // One registry serves the whole process, so what an earlier test left in it is cleared first.
    registry.Reset();
    auto rear = SimulatedCamera::CreateDefault("rear");
    auto front = SimulatedCamera::CreateDefault("front");
    registry.SetCameras({front, rear});
    ASSERT_EQ(registry.Cameras().size(), 2u);
    EXPECT_EQ(registry.Cameras()[0]->Id(), "front");
    EXPECT_EQ(registry.Find("rear"), rear);
    EXPECT_EQ(registry.Find("nothing"), nullptr);
    registry.SetAccessDenied(true);
    EXPECT_TRUE(registry.AccessDenied());
    registry.Reset();
    EXPECT_TRUE(registry.Cameras().empty());
    EXPECT_FALSE(registry.AccessDenied());
}

TEST(SimulatedCameraTest, RegistryAsksASourceAtEveryLookSoCamerasCanComeAndGo) {
    auto& registry = CameraRegistry::Instance();
    registry.Reset();
    auto rear = SimulatedCamera::CreateDefault("rear");
    auto front = SimulatedCamera::CreateDefault("front");
    std::vector<std::shared_ptr<CameraDevice>> plugged{rear};
    // The lambda holds the vector by reference, so later changes to it show at the next lookup
    // without another call. The source must not outlive the vector, and the Reset() at the end
    // drops it in time.
    registry.SetCameraSource([&] { return plugged; });
    EXPECT_EQ(registry.Cameras().size(), 1u);
    EXPECT_EQ(registry.Find("front"), nullptr);
    plugged.push_back(front); // plugged in later
    EXPECT_EQ(registry.Find("front"), front);
    plugged.clear(); // unplugged
    EXPECT_TRUE(registry.Cameras().empty());
    // A fixed list replaces the source.
    registry.SetCameras({rear});
    plugged.push_back(front);
    EXPECT_EQ(registry.Cameras().size(), 1u);
    EXPECT_EQ(registry.Find("front"), nullptr);
    registry.SetCameraSource([&] { return plugged; });
    // The vector still holds front here, so an empty list afterwards shows that Reset() drops the
    // source as well as a fixed list.
    registry.Reset();
    EXPECT_TRUE(registry.Cameras().empty());
}

TEST(SimulatedCameraTest, RecordsEveryOperationInOrder) {
    Opened o("rear");
    auto start = o.camera->StartPreviewAsync();
    o.camera->SetTorchEnabled(true);
    o.camera->SetTorchPowerPercent(100.0f);
    o.camera->ConfigureZoom(2.0f, 2);
    auto lock = o.camera->LockFocusAsync();
    o.camera->Close();
    // The log opens with InitializeAsync because Opened has already opened the camera, and
    // LockFocusAsync is logged as LockAsync. FailNext likewise takes InitializeAsync, not
    // OpenAsync, as the name for opening.
    EXPECT_EQ(o.camera->CallNames(),
              (std::vector<std::string>{"InitializeAsync", "StartPreviewAsync", "SetTorchEnabled",
                                        "SetTorchPowerPercent", "ConfigureZoom", "LockAsync", "Close"}));
    EXPECT_EQ(o.camera->Calls()[4].Arguments, "value=2 mode=2");
    EXPECT_FALSE(o.camera->Capabilities().Torch.Enabled) << "closing puts the torch out";
}

TEST(SimulatedCameraTest, FailNextFailsOnlyTheNextCallOfThatOperation) {
    auto camera = SimulatedCamera::CreateDefault("rear");
    camera->FailNext("InitializeAsync", ErrorKind::AccessDenied);
    auto client = std::make_shared<RecordingClient>();
    auto denied = camera->OpenAsync(client);
    EXPECT_EQ(KindOf(denied), ErrorKind::AccessDenied);
    EXPECT_FALSE(camera->IsOpen());

    auto open = camera->OpenAsync(client);
    open.Get();
    camera->FailNext("SetTorchEnabled", ErrorKind::General, "torch broke");
    try {
        camera->SetTorchEnabled(true);
        FAIL() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "torch broke");
    }
    // A failing setter leaves the state as it was, so the torch still reads off. The next call,
    // with the failure used up, turns it on.
    EXPECT_FALSE(camera->Capabilities().Torch.Enabled);
    camera->SetTorchEnabled(true);
    EXPECT_TRUE(camera->Capabilities().Torch.Enabled);
}

TEST(SimulatedCameraTest, HeldOperationWaitsUntilReleased) {
    Opened o("rear");
    o.camera->Hold("StartPreviewAsync");
    auto start = o.camera->StartPreviewAsync();
    // The call has been made, but its effect comes with the release: until then the preview is not
    // running.
    EXPECT_FALSE(start.IsDone());
    EXPECT_TRUE(o.camera->IsWaiting("StartPreviewAsync"));
    EXPECT_FALSE(o.camera->IsPreviewing());
    o.camera->Release("StartPreviewAsync");
    ASSERT_TRUE(start.IsDone());
    start.Get();
    EXPECT_TRUE(o.camera->IsPreviewing());

    // A hold applies once; a held call can also fail when released.
    o.camera->Hold("StopPreviewAsync");
    // The two settings combine: the task stays pending while held and fails on release, and the
    // failed stop leaves the preview running. Both are then used up, so the next stop completes at
    // once.
    o.camera->FailNext("StopPreviewAsync", ErrorKind::General);
    auto stop = o.camera->StopPreviewAsync();
    EXPECT_FALSE(stop.IsDone());
    o.camera->Release("StopPreviewAsync");
    EXPECT_EQ(KindOf(stop), ErrorKind::General);
    EXPECT_TRUE(o.camera->IsPreviewing());
    auto again = o.camera->StopPreviewAsync();
    EXPECT_TRUE(again.IsDone());
}

TEST(SimulatedCameraTest, FocusReadsSearchingWhileHeld) {
    Opened o("rear");
    o.camera->Hold("FocusAsync");
    auto focus = o.camera->FocusAsync();
    EXPECT_EQ(o.camera->Capabilities().Focus.State, 2); // Searching
    o.camera->Release("FocusAsync");
    focus.Get();
    EXPECT_EQ(o.camera->Capabilities().Focus.State, 3); // Focused
}

TEST(SimulatedCameraTest, ControlsAFeatureTheCameraLacksFailWithNotSupported) {
    Opened o("front");
    EXPECT_THROW(o.camera->SetTorchEnabled(true), PlatformError);
    try {
        o.camera->ConfigureZoom(2.0f, 1);
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::NotSupported);
    }
    // The failure of an asynchronous control sits in its task and surfaces through Get(), which
    // KindOf calls, whereas the torch setter above throws from the call itself.
    auto regions = o.camera->SetRegionsAsync({}, true);
    EXPECT_EQ(KindOf(regions), ErrorKind::NotSupported);
    auto manual = o.camera->SetFocusPresetAsync(1);
    EXPECT_EQ(KindOf(manual), ErrorKind::NotSupported);
}

TEST(SimulatedCameraTest, RegionsOutsideTheFrameAreRefused) {
    Opened o("rear");
    struct Case {
        float x, y, w, h;
        bool accepted;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limits are inclusive, as the region covering the whole frame is accepted. A start of 0.9
    // with a width of 0.2 ends at 1.1, past the edge, and a width of zero is refused too. NaN
    // needs its own case because ordering comparisons with it are false, so a check that merely
    // looks for values too small or too large would let it through.
    for (Case c :
         {Case{0.4f, 0.375f, 0.1875f, 0.25f, true}, Case{0, 0, 1, 1, true}, Case{inf, 0, 0.1f, 0.1f, false},
          Case{nan, nan, nan, nan, false}, Case{0.9f, 0, 0.2f, 0.2f, false}, Case{0, 0, 0, 0.1f, false}}) {
        CameraRegion region{true, true, c.x, c.y, c.w, c.h, 0, 100};
        auto set = o.camera->SetRegionsAsync({region}, true);
        if (c.accepted) {
            EXPECT_NO_THROW(set.Get()) << c.x;
        } else {
            EXPECT_EQ(KindOf(set), ErrorKind::InvalidArgument) << c.x;
        }
    }
    // Each region is valid by itself, so the refusal comes from their number against a MaxRegions
    // of 1.
    auto two = o.camera->SetRegionsAsync(
        {CameraRegion{true, true, 0, 0, 0.1f, 0.1f, 0, 1}, CameraRegion{true, true, 0, 0, 0.1f, 0.1f, 0, 1}},
        true);
    EXPECT_EQ(KindOf(two), ErrorKind::InvalidArgument) << "more regions than the camera takes";
}

TEST(SimulatedCameraTest, ManualPacingEmitsFramesAtTheFrameRateToRunningStreams) {
    Opened o("rear");
    // The clock advances to 1 s even though nothing is delivered, so the preview's frames are
    // counted from there.
    EXPECT_EQ(o.camera->EmitFramesUntil(1'000'000), 0) << "no stream runs";
    auto start = o.camera->StartPreviewAsync();
    EXPECT_EQ(o.camera->EmitFramesUntil(2'000'000), 30);
    ASSERT_EQ(o.client->preview.size(), 30u);
    // At 30 frames a second the first is due 1/30 s after the 1 s mark, cut to whole microseconds.
    // The thirtieth falls exactly on 2 s, and a frame due at the end of the interval is included.
    EXPECT_EQ(o.client->preview.front()->TimestampUs, 1'033'333);
    EXPECT_EQ(o.client->preview.back()->TimestampUs, 2'000'000);
    EXPECT_LT(o.client->preview[0]->Sequence, o.client->preview[1]->Sequence);
    EXPECT_TRUE(o.client->record.empty());
    EXPECT_EQ(o.camera->NowUs(), 2'000'000);

    auto startRecord = o.camera->StartRecordAsync();
    // Another 100 ms hold three frame times, and both running streams are served at each: the
    // record stream gets its first three while the preview goes from 30 to 33.
    o.camera->EmitFramesUntil(2'100'000);
    EXPECT_EQ(o.client->record.size(), 3u);
    EXPECT_EQ(o.client->preview.size(), 33u);
}

TEST(SimulatedCameraTest, RecordingPastTheLimitRaisesTheLimitEventOnceFromAnotherThread) {
    Opened o("rear");
    o.camera->SetRecordLimitUs(500'000);
    auto start = o.camera->StartRecordAsync();
    o.camera->EmitFramesUntil(400'000);
    EXPECT_EQ(o.client->limits, 0);
    o.camera->EmitFramesUntil(2'000'000);
    EXPECT_EQ(o.client->limits, 1);
    EXPECT_NE(o.client->eventThread, std::this_thread::get_id());
}

TEST(SimulatedCameraTest, RaisedFailureComesFromTheCamerasOwnThread) {
    Opened o("rear");
    // The event runs on another thread but has arrived by the time this returns, so the client's
    // fields are read without a lock or a wait.
    o.camera->RaiseFailed(0xC00D3704u, "camera unplugged");
    EXPECT_EQ(o.client->failedCode, 0xC00D3704u);
    EXPECT_EQ(o.client->failedMessage, "camera unplugged");
    // The default id is ruled out first, since an event thread left unset would also differ from
    // this one.
    EXPECT_NE(o.client->eventThread, std::thread::id());
    EXPECT_NE(o.client->eventThread, std::this_thread::get_id());
    o.camera->RaiseRecordLimitationExceeded();
    EXPECT_EQ(o.client->limits, 1);
}

TEST(SimulatedCameraTest, RealTimePacingDeliversFramesFromItsOwnThreadUntilStopped) {
    Opened o("rear");
    std::mutex mutex;
    std::condition_variable arrived;
    // Frames come on the camera's thread while the test reads the counter, so both sides take the
    // same mutex. The raw pointers refer to the test's locals, which have to outlive delivery;
    // Close() ends it before they go.
    struct Counting final : CameraClient {
        std::mutex* m;
        std::condition_variable* cv;
        int frames = 0;
        std::thread::id thread;
        void OnPreviewFrame(const VideoFramePtr&) override {
            std::lock_guard lock(*m);
            ++frames;
            thread = std::this_thread::get_id();
            cv->notify_all();
        }
        void OnRecordFrame(const VideoFramePtr&) override {}
        void OnFailed(uint32_t, const std::string&) override {}
        void OnRecordLimitationExceeded() override {}
    };
    auto client = std::make_shared<Counting>();
    client->m = &mutex;
    client->cv = &arrived;
    auto camera = SimulatedCamera::CreateDefault("rear");
    camera->SetPacing(FramePacing::RealTime);
    auto open = camera->OpenAsync(client);
    auto start = camera->StartPreviewAsync();
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return client->frames >= 3; });
        EXPECT_NE(client->thread, std::this_thread::get_id());
    }
    camera->Close(); // joins the frame thread
    int frames = 0;
    {
        std::lock_guard lock(mutex);
        frames = client->frames;
    }
    // At least three, since more may arrive between the end of the wait and Close().
    EXPECT_GE(frames, 3);
}
