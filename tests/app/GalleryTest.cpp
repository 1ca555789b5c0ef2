// The gallery button: the latest capture's thumbnail, and the photos folder opened on a click.
#include "AppFixture.h"

#include "platform/storage/LauncherPort.h"

using namespace VEK;
namespace ui = vek::ui;
namespace fs = std::filesystem;

namespace {
// Takes the place of the system's folder opener and records the paths it is asked to open, so a
// click on the gallery button can be checked without a file manager appearing. The mutex guards
// the list, so a launch may come from another thread than the one reading it.
class RecordingLauncher final : public vek::storage::ILauncherPort {
public:
    bool LaunchFolder(const std::string& path) override {
        std::lock_guard lock(mutex);
        paths.push_back(path);
        return true;
    }
    // Returns a copy made under the lock, which the caller can compare while further launches are
    // recorded.
    std::vector<std::string> Paths() {
        std::lock_guard lock(mutex);
        return paths;
    }

private:
    std::mutex mutex;
    std::vector<std::string> paths;
};

// Puts the recorder in place before a test launches the page, and takes it out again at the end.
class Gallery : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        vek::storage::SetLauncherPort(launcher);
    }
    void TearDown() override {
        PageFixture::TearDown();
        // Cleared after the base class has brought the page down, so the page keeps a launcher to
        // its end and the recorder does not stay installed for later tests.
        vek::storage::SetLauncherPort(nullptr);
    }
    void ClickGallery() {
        auto button = Element("GalleryButton");
        button->Click.Raise(button.get(), ui::RoutedEventArgs()); // also while the button is hidden
        Pump();
    }
    std::shared_ptr<ui::ImageSource> Thumbnail() {
        return Element<ui::Image>("GalleryButtonImage")->Source();
    }

    // Built with the fixture object, so it already exists when SetUp hands it over.
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};
} // namespace

TEST_F(Gallery, AClickWithoutALatestFileOpensNothing) {
    Launch();
    ClickGallery();
    EXPECT_TRUE(launcher->Paths().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Gallery, APhotoShowsItsThumbnailAndAClickOpensThePhotosFolder) {
    Launch();
    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_EQ(Element("GalleryButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_TRUE(Thumbnail());
    EXPECT_EQ(Icon("GalleryButtonImage"), "") << "a picture from the thumbnail, not the placeholder";
    ASSERT_TRUE(Click("GalleryButton"));
    // One entry, and it is the folder: the click does not open the photo itself.
    EXPECT_EQ(launcher->Paths(), (std::vector<std::string>{Photos().string()}));
}

TEST_F(Gallery, AfterAVideoAClickStillOpensThePhotosFolder) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    // The first click started the recording. These 300,000 microseconds, 0.3 s of frames, give it
    // content before the second click stops it.
    rear->EmitFramesUntil(rear->NowUs() + 300'000);
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    ASSERT_TRUE(a.LastFileCreated());
    EXPECT_EQ(fs::path(a.LastFileCreated()->Path()).extension(), ".mp4");
    ClickGallery();
    EXPECT_EQ(launcher->Paths(), (std::vector<std::string>{Photos().string()}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Gallery, AThumbnailThatCannotBeHadLeavesTheButtonAsItWas) {
    Launch();
    ASSERT_TRUE(Click("TakeButton"));
    auto shown = Thumbnail();
    auto a = Access();
    fs::remove(a.LastFileCreated()->Path()); // the file is gone: its thumbnail request fails
    a.PicturesFolder() = nullptr;            // so the next photo is lost and the refresh asks again
    ASSERT_TRUE(Click("TakeButton"));
    // Compares pointers, so even an equal picture loaded anew would fail: the button must keep the
    // very image it had.
    EXPECT_EQ(Thumbnail(), shown);
    EXPECT_EQ(Element("GalleryButton")->Visibility(), ui::Visibility::Visible);
    ASSERT_EQ(Errors().size(), 1u) << "the lost photo only: the failed thumbnail is not reported";
    EXPECT_NE(Errors()[0].find("the photo was lost"), std::string::npos) << Errors()[0];
}
