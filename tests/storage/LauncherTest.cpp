/*
 * Checks folder launching at two levels. Launcher is driven against an in-memory port that records
 * paths and returns a preset answer, so no program starts. The spawning port is then run with real
 * commands (`true`, `false` and a missing path), and its failures are gathered through a callback
 * that can run on another thread. The installed port is shared state, so the fixture clears it
 * after each test.
 */
#include "StorageTestSupport.h"

#include "platform/storage/Launcher.h"
#include "platform/storage/LauncherPort.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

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
    // The space, semicolon and tilde would be split or expanded by a shell; the path must reach
    // the port unchanged as one string.
    std::filesystem::create_directories(Work / "My Photos; rm -rf ~");
    auto folder = Await(StorageFolder::GetFolderFromPathAsync((Work / "My Photos; rm -rf ~").string()));

    EXPECT_TRUE(Await(Launcher::LaunchFolderAsync(folder)));
    port->Answer = false;
    EXPECT_FALSE(Await(Launcher::LaunchFolderAsync(folder)));
    EXPECT_FALSE(Await(Launcher::LaunchFolderAsync(nullptr)));

    // Three launches but two recorded paths: the null folder is answered with false before the
    // port is called.
    EXPECT_EQ(port->Paths, std::vector<std::string>(2, (Work / "My Photos; rm -rf ~").string()));
}

// Collects the port's reports; the reaping thread may report after LaunchFolder returned.
class Reports {
public:
    // The callback holds a plain pointer to this object, so the object must outlive whatever may
    // still call it.
    XdgOpenLauncherPort::Reporter Reporter() {
        return [this](const std::string& message) {
            std::lock_guard lock(_mutex);
            _messages.push_back(message);
            _changed.notify_all();
        };
    }
    // The reports once `count` have come (bounded, so a missing report fails instead of hanging).
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock lock(_mutex);
        // The predicate is tested before sleeping, so a report that arrived earlier is not missed.
        // After the timeout, whatever has come is returned, possibly nothing.
        _changed.wait_for(lock, std::chrono::seconds(20), [&] { return _messages.size() >= count; });
        return _messages;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _messages;
};

TEST_F(LauncherTest, SpawningPortAnswersWhetherTheProgramStarted) {
    auto reports = std::make_shared<Reports>();
    EXPECT_TRUE(XdgOpenLauncherPort("true", reports->Reporter()).LaunchFolder(Work.string()));
    EXPECT_FALSE(XdgOpenLauncherPort("/nonexistent/vek-no-such-program", reports->Reporter())
                     .LaunchFolder(Work.string()));
    EXPECT_FALSE(XdgOpenLauncherPort("true", reports->Reporter()).LaunchFolder(""));
    auto messages = reports->WaitFor(1);
    // The one message belongs to the missing program; neither the successful start nor the empty
    // path adds a report.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot open the folder " + Work.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("xdg-utils"), std::string::npos) << messages[0];
}

TEST_F(LauncherTest, AnOpenerThatFailsIsReported) {
    auto reports = std::make_shared<Reports>();
    // `false` ends with status 1, as xdg-open does when it finds nothing to open a folder with.
    EXPECT_TRUE(XdgOpenLauncherPort("false", reports->Reporter()).LaunchFolder(Work.string()));
    // The launch has already answered true because the program started; its exit status is known
    // only later, hence the wait.
    auto messages = reports->WaitFor(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot open the folder " + Work.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("status 1"), std::string::npos) << messages[0];
}

} // namespace
} // namespace vek::storage::testing
