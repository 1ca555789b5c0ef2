// One photo: its name from the local time, its orientation tag, the torch refresh, and what is left
// when the capture or the saving fails.
#include "AppFixture.h"
#include "ExifOrientation.h"
#include "support/ProcessRun.h"
#include "support/UnwritableFolder.h"

#include <csignal>
#include <deque>
#include <fstream>
#include <sys/resource.h>

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
namespace fs = std::filesystem;
using vek::foundation::ErrorKind;

namespace {
class Photo : public PageFixture {
protected:
    // Gives the bare file name, or an empty string while the page has no last file, so a missing
    // photo shows up as a failed comparison and not as a null dereference.
    std::string LastName() {
        auto last = Access().LastFileCreated();
        return last ? fs::path(last->Path()).filename().string() : std::string();
    }
};

// Files may grow to `bytes` only while it lives; a write beyond fails (EFBIG) instead of signalling.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered. In the other order, a write falling
    // between the two calls could raise SIGXFSZ, whose default action ends the process.
    explicit FileSizeLimit(rlim_t bytes) {
        _previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_previous);
        // Starting from the previous limits keeps the hard limit as it was. Only the soft one is
        // lowered, and a process may raise that again without privileges, which the destructor
        // relies on.
        rlimit limit = _previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit goes back while the signal is still ignored, and only
    // then does the earlier handler return. Both settings belong to the whole process, so they
    // must not outlive the object.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousSignal);
    }

private:
    rlimit _previous{};
    void (*_previousSignal)(int) = nullptr;
};
} // namespace

TEST_F(Photo, TheNameIsTheTwelveHourLocalTimeAndAClashGetsAUniqueVariant) {
    Launch();
    // The rows build on each other and must stay in this order. Hours 0 and 12 are both written as
    // 12, and 13 as 01. The name has no morning or afternoon mark, so 01:05:09 and 13:05:09 give
    // the same text, and the later photos receive (2) and then (3).
    const struct {
        int hour, minute, second;
        const char* name;
    } table[] = {
        {0, 30, 0, "VEKPhoto_20170304123000.jpg"},     {12, 0, 0, "VEKPhoto_20170304120000.jpg"},
        {1, 5, 9, "VEKPhoto_20170304010509.jpg"},      {13, 5, 9, "VEKPhoto_20170304010509 (2).jpg"},
        {13, 5, 9, "VEKPhoto_20170304010509 (3).jpg"},
    };
    for (const auto& row : table) {
        now.Hour = row.hour;
        now.Minute = row.minute;
        now.Second = row.second;
        // Stays 0 until the 01:05:09 photo exists, so the size check below applies to the last two
        // rows, where a clash could overwrite that photo.
        auto before = fs::exists(Photos() / "VEKPhoto_20170304010509.jpg")
                          ? fs::file_size(Photos() / "VEKPhoto_20170304010509.jpg")
                          : 0;
        ASSERT_TRUE(Click("TakeButton"));
        EXPECT_EQ(LastName(), row.name);
        if (before != 0) {
            EXPECT_EQ(fs::file_size(Photos() / "VEKPhoto_20170304010509.jpg"), before)
                << "the earlier file stays";
        }
    }
    EXPECT_EQ(FilesIn(Photos()).size(), 5u);
}

TEST_F(Photo, TheExifDataNamesTheCameraAndTheLocalTimeOfTheCaptureBesideTheOrientation) {
    const struct {
        bool front;
        const char* model;
        int orientation; // upright on a portrait display: rear 6, front 8
    } table[] = {{false, "Simulated rear camera", 6}, {true, "Simulated front camera", 8}};
    for (const auto& row : table) {
        TearDown();
        // Both rows expect the same file name. A photo left over from the first would push the
        // second to a numbered variant.
        fs::remove_all(Photos());
        SetUp();
        // The press happens at a time far from the delivery. If the name or the EXIF date were
        // taken at the press, it would show 2016 and the checks below would fail.
        now = {2016, 12, 31, 9, 0, 0};
        Launch();
        if (row.front) {
            ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
        }
        // Both cameras are held, so the same steps serve either row. The one not in use simply has
        // no capture to wait for.
        rear->Hold("CapturePhotoToStreamAsync");
        front->Hold("CapturePhotoToStreamAsync");
        ASSERT_TRUE(Click("TakeButton"));
        now = {2017, 3, 4, 13, 5, 9}; // the moment the camera delivers; EXIF keeps the 24-hour clock
        rear->Release("CapturePhotoToStreamAsync");
        front->Release("CapturePhotoToStreamAsync");
        Pump();
        auto file = Photos() / "VEKPhoto_20170304010509.jpg";
        ASSERT_TRUE(fs::exists(file)) << row.model;
        // With -s3 the tool prints bare values, one on a line, and with -n it prints numbers, so
        // the orientation reads 6 and not a phrase. The expected text below depends on the order
        // of the tags given here.
        auto read = vek::testsupport::Run(
            {"exiftool", "-s3", "-n", "-Make", "-Model", "-DateTimeOriginal", "-Orientation", file.string()});
        ASSERT_EQ(read.ExitCode, 0) << "exiftool is needed";
        EXPECT_EQ(read.Output, std::string("VEK\n") + row.model + "\n2017:03:04 13:05:09\n" +
                                   std::to_string(row.orientation) + "\n");
    }
}

TEST_F(Photo, AnExternalCameraAlwaysTagsNormal) {
    auto external = hw::SimulatedCamera::CreateDefault("external");
    // The registry is filled before the launch, with this camera alone, so the page has no other
    // to choose.
    hw::CameraRegistry::Instance().SetCameras({external});
    Devices().SetSensorOrientation(hw::SensorOrientation::Rotated90);
    Launch();
    ASSERT_TRUE(Click("TakeButton"));
    // 1 is the EXIF value for a picture that needs no turning.
    EXPECT_EQ(ExifOrientation(Photos() / "VEKPhoto_20170304010509.jpg"), 1);
}

TEST_F(Photo, TheTagFollowsTheOrientationOnceTheFileExistsNotAtTheCapture) {
    // Blocking work waits in a queue until the test runs it, so a turn can come between two steps.
    class QueueExecutor final : public vek::foundation::Executor {
    public:
        // Nothing runs here. The work is only stored, which leaves the test to decide when each
        // blocking step happens.
        void Submit(std::function<void()> work) override { queue.push_back(std::move(work)); }
        bool RunOne() {
            if (queue.empty()) {
                return false;
            }
            // The work is moved out and its entry removed before it runs, so it can submit further
            // work, or run some, without meeting its own entry again.
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
            return true;
        }
        std::deque<std::function<void()>> queue;
    };
    // The two moments lie on either side of the end of the capture. Both must give the same tag,
    // since both come before the file is created.
    enum class When { DuringTheCapture, AfterTheCaptureBeforeTheFile };
    for (When when : {When::DuringTheCapture, When::AfterTheCaptureBeforeTheFile}) {
        TearDown();
        fs::remove_all(Photos());
        SetUp();
        Launch();
        auto queue = std::make_shared<QueueExecutor>();
        // Swapped in after the launch, so the start-up has already run on the earlier executor and
        // only the photo's steps land in the queue.
        vek::foundation::Executor::SetDefault(queue);
        rear->Hold("CapturePhotoToStreamAsync");
        ASSERT_TRUE(Click("TakeButton"));
        ASSERT_TRUE(rear->IsWaiting("CapturePhotoToStreamAsync"));
        if (when == When::DuringTheCapture) {
            // The camera's call is still held here, so the orientation changes while the picture
            // is being taken.
            Devices().SetSensorOrientation(hw::SensorOrientation::Rotated90);
            Pump();
        }
        rear->Release("CapturePhotoToStreamAsync");
        Pump();
        // The camera's picture is encoded on the executor: once that is done the capture has
        // completed and the page goes on to create the file, which waits in the queue.
        ASSERT_TRUE(queue->RunOne());
        Pump();
        ASSERT_FALSE(queue->queue.empty()) << "the file's creation waits";
        // Shows that the turn below really comes before the file: the capture is over, but the
        // page has no file yet.
        ASSERT_FALSE(Access().LastFileCreated());
        if (when == When::AfterTheCaptureBeforeTheFile) {
            Devices().SetSensorOrientation(hw::SensorOrientation::Rotated90);
            Pump();
        }
        // Pump comes after each piece of work because the page's next step may submit the
        // following piece. Without it the queue could look empty too early and the photo would
        // stay unfinished.
        while (queue->RunOne()) {
            Pump();
        }
        // The default executor is shared. Were the queue left in place, work submitted later would
        // wait for a RunOne that nobody calls.
        vek::foundation::Executor::SetDefault(std::make_shared<vek::foundation::InlineExecutor>());
        ASSERT_EQ(LastName(), "VEKPhoto_20170304010509.jpg") << static_cast<int>(when);
        // Upright gives 6; turned a quarter, the rear camera gives 1.
        EXPECT_EQ(ExifOrientation(Photos() / "VEKPhoto_20170304010509.jpg"), 1) << static_cast<int>(when);
    }
}

TEST_F(Photo, ALitTorchIsSwitchedOffAndOnAtFullPowerAndAnUnlitOneIsLeftAlone) {
    // The expected calls are ordered: off, on, then full power. An unlit torch must receive no
    // call at all, not even one that switches it off again.
    const struct {
        bool lit;
        std::vector<std::string> torchCalls;
    } table[] = {{true, {"SetTorchEnabled false", "SetTorchEnabled true", "SetTorchPowerPercent 100"}},
                 {false, {}}};
    for (const auto& row : table) {
        TearDown();
        SetUp();
        Launch();
        if (row.lit) {
            ASSERT_TRUE(Click("FlashSwitchButton"));
            auto caps = rear->Capabilities();
            caps.Torch.PowerPercent = 40.0f; // the refresh must bring it back to full
            rear->SetCapabilities(caps);
        }
        // Lighting the torch through the button leaves calls of its own in the log, and these must
        // not be counted as part of the refresh.
        rear->ClearCalls();
        ASSERT_TRUE(Click("TakeButton"));
        std::vector<std::string> torchCalls;
        for (const auto& call : rear->Calls()) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (call.Operation.rfind("SetTorch", 0) == 0) {
                torchCalls.push_back(call.Operation + " " + call.Arguments);
            }
        }
        EXPECT_EQ(torchCalls, row.torchCalls) << row.lit;
        EXPECT_EQ(rear->Capabilities().Torch.Enabled, row.lit);
    }
}

TEST_F(Photo, AFailedTorchRefreshKeepsThePhotoAndIsReportedAsSuch) {
    Launch();
    ASSERT_TRUE(Click("FlashSwitchButton"));
    // Armed after the button has lit the torch, so the failure falls on the refresh and not on the
    // button's own switching. It meets the first step, switching off.
    rear->FailNext("SetTorchEnabled", ErrorKind::General);
    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_EQ(LastName(), "VEKPhoto_20170304010509.jpg");
    EXPECT_TRUE(fs::exists(Photos() / "VEKPhoto_20170304010509.jpg"));
    EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("the torch could not be refreshed after the photo"), std::string::npos)
        << Errors()[0];
}

TEST_F(Photo, WithoutAPhotosFolderThePhotoIsLostReportedAndTheShutterComesBack) {
    Launch();
    // This first photo provides the file and the thumbnail that the failed one is compared with.
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    auto previous = a.LastFileCreated();
    auto thumbnail = Element<ui::Image>("GalleryButtonImage")->Source();
    a.PicturesFolder() = nullptr;
    // A later second gives the lost photo a name of its own. If it were saved after all, a second
    // name would appear in the listing below.
    now.Second = 30;
    ASSERT_TRUE(Click("TakeButton"));
    // Two captures show that the camera did its part both times. The loss comes afterwards, in the
    // saving.
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 2);
    EXPECT_EQ(FilesIn(Photos()), (std::vector<std::string>{"VEKPhoto_20170304010509.jpg"}));
    EXPECT_EQ(a.LastFileCreated(), previous);
    EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_NE(Element<ui::Image>("GalleryButtonImage")->Source(), thumbnail)
        << "the thumbnail is refreshed, from the previous photo";
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("the photo was lost"), std::string::npos) << Errors()[0];
}

TEST_F(Photo, APhotoWhoseSavingFailsLeavesNoFileBehindAndIsReported) {
    for (bool readOnly : {false, true}) {
        TearDown();
        fs::remove_all(Photos());
        SetUp();
        Launch();
        {
            // Both obstacles live in this inner block and are lifted at its end, so the checks
            // that follow run with the folder and the file size limit back to normal.
            std::optional<vek::testsupport::UnwritableFolder> unwritable;
            std::optional<FileSizeLimit> limit;
            if (readOnly) {
                // In this round the file cannot even be created. Blocked before the start, the
                // folder would have been replaced by the local one, as the next test shows.
                unwritable.emplace(home.Path(), Photos()); // after the start: no way round it
            } else {
                // Here the file can be created and filled up to 4096 bytes before a write fails.
                // The empty folder checked below therefore shows that the partial file is removed
                // again.
                limit.emplace(4096); // the captured picture is far larger
            }
            ASSERT_TRUE(Click("TakeButton"));
        }
        EXPECT_TRUE(FilesIn(Photos()).empty()) << readOnly;
        EXPECT_FALSE(Access().LastFileCreated()) << readOnly;
        EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible) << readOnly;
        ASSERT_EQ(Errors().size(), 1u) << readOnly << ": " << testing::PrintToString(Errors());
        EXPECT_NE(Errors()[0].find("the photo was lost"), std::string::npos) << Errors()[0];
    }
}

TEST_F(Photo, APhotosFolderThatCannotTakeFilesAtTheStartGivesWayToTheLocalFolder) {
    enum class What { ReadOnly, File, LinkToAFolder, DanglingLink };
    for (What what : {What::ReadOnly, What::File, What::LinkToAFolder, What::DanglingLink}) {
        TearDown();
        // Takes away the obstacle of the previous round. A symbolic link is removed itself and is
        // not followed. The local folder goes too, or its earlier photo would force a numbered
        // name.
        fs::remove_all(home.Path() / "Pictures");
        fs::remove_all(home.Path() / ".local");
        SetUp();
        // Only the parent is made. What stands at the photo folder's own path is left to the case
        // below, and the stream and the links need the parent to exist.
        fs::create_directories(home.Path() / "Pictures");
        std::optional<vek::testsupport::UnwritableFolder> unwritable;
        switch (what) {
        case What::ReadOnly:
            unwritable.emplace(home.Path(), Photos());
            break;
        case What::File:
            std::ofstream(Photos()) << "not a folder";
            break;
        case What::LinkToAFolder:
            fs::create_directories(home.Path() / "elsewhere");
            fs::create_directory_symlink(home.Path() / "elsewhere", Photos());
            break;
        case What::DanglingLink:
            // The target does not have to exist for the link to be created, and this test never
            // makes it.
            fs::create_directory_symlink(home.Path() / "nowhere", Photos());
            break;
        }
        Launch();
        auto a = Access();
        int row = static_cast<int>(what);
        ASSERT_TRUE(a.PicturesFolder() && a.VideosFolder()) << row;
        auto local = home.Path() / ".local/share/vek-camera/VEK";
        EXPECT_EQ(fs::path(a.PicturesFolder()->Path()), local) << row;
        EXPECT_EQ(fs::path(a.VideosFolder()->Path()), Videos()) << "each library by itself, " << row;
        ASSERT_TRUE(Click("TakeButton")) << row;
        EXPECT_TRUE(fs::exists(local / "VEKPhoto_20170304010509.jpg")) << row;
        EXPECT_EQ(LastName(), "VEKPhoto_20170304010509.jpg") << row;
        EXPECT_TRUE(Errors().empty()) << row;
        unwritable.reset();
        if (what == What::File) {
            std::ifstream in(Photos());
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder")
                << "left as it was";
        }
        if (what == What::LinkToAFolder) {
            // A photo written through the link would have ended up here.
            EXPECT_TRUE(fs::is_empty(home.Path() / "elsewhere"));
        }
    }
}

TEST_F(Photo, AFailedCaptureMakesNoFileShowsTheShutterAgainAndIsReported) {
    Launch();
    ASSERT_TRUE(Click("TakeButton"));
    auto previous = Access().LastFileCreated();
    rear->FailNext("CapturePhotoToStreamAsync", ErrorKind::General);
    // A different second keeps a file wrongly made by the failed capture from sharing the first
    // photo's name.
    now.Second = 30;
    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_EQ(FilesIn(Photos()).size(), 1u);
    EXPECT_EQ(Access().LastFileCreated(), previous);
    EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(Photo, ACameraReleasedAtAnyStepOfTheSavingNeverBreaksThePhoto) {
    // The release is let in after each number of dispatcher rounds of the photo's steps.
    for (int rounds = 0; rounds < 9; ++rounds) {
        TearDown();
        fs::remove_all(Photos());
        SetUp();
        Launch();
        ASSERT_TRUE(Click("FlashSwitchButton")); // a lit torch is refreshed after the saving
        // PerformClick is called directly, with no Pump after it, so the loop below decides how
        // far the photo has come.
        ASSERT_TRUE(Element("TakeButton")->PerformClick());
        for (int i = 0; i < rounds; ++i) {
            host->Dispatcher()->RunPending();
        }
        Devices().SetSoundLevel(hw::AudioLevel::Muted);
        Pump();
        EXPECT_FALSE(Access().MediaCapture()) << rounds;
        EXPECT_EQ(LastName(), "VEKPhoto_20170304010509.jpg") << rounds;
        EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible) << rounds;
        // Losing the camera on purpose is no error, even when the torch refresh then finds nothing
        // to refresh.
        EXPECT_TRUE(Errors().empty()) << rounds;
    }
}
