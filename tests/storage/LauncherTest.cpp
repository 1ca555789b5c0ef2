#include "StorageTestSupport.h"

#include "platform/storage/Launcher.h"
#include "platform/storage/LauncherPort.h"

namespace vek::storage::testing {
namespace {

class RecordingLauncher final : public ILauncherPort {
public:
    bool LaunchFolder(const std::string& path) override {
        Paths.push_back(path);
        return Answer;
    }
    std::vector<std::string> Paths;
    bool Answer = true;
};

class LauncherTest : public StorageTest {
protected:
    void TearDown() override {
        SetLauncherPort(nullptr);
        StorageTest::TearDown();
    }
};

TEST_F(LauncherTest, OpensTheFolderPathThroughThePortAndAnswersItsResult) {
    auto port = std::make_shared<RecordingLauncher>();
    SetLauncherPort(port);
    std::filesystem::create_directories(Work / "My Photos; rm -rf ~");
    auto folder = Await(StorageFolder::GetFolderFromPathAsync((Work / "My Photos; rm -rf ~").string()));

    EXPECT_TRUE(Await(Launcher::LaunchFolderAsync(folder)));
    port->Answer = false;
    EXPECT_FALSE(Await(Launcher::LaunchFolderAsync(folder)));
    EXPECT_FALSE(Await(Launcher::LaunchFolderAsync(nullptr)));

    EXPECT_EQ(port->Paths, std::vector<std::string>(2, (Work / "My Photos; rm -rf ~").string()));
}

TEST_F(LauncherTest, SpawningPortAnswersWhetherTheProgramStarted) {
    EXPECT_TRUE(XdgOpenLauncherPort("true").LaunchFolder(Work.string()));
    EXPECT_FALSE(XdgOpenLauncherPort("/nonexistent/vek-no-such-program").LaunchFolder(Work.string()));
    EXPECT_FALSE(XdgOpenLauncherPort("true").LaunchFolder(""));
}

} // namespace
} // namespace vek::storage::testing
