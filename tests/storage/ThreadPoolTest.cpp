#include "StorageTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Executor.h"
#include "platform/storage/StorageFolder.h"
#include "platform/ui/CoreDispatcher.h"

#include <thread>

namespace vek::storage::testing {
namespace {

using foundation::Task;

class ThreadPoolTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        Folder = WorkFolder(); // opened with the inline executor, before the pool takes over
        foundation::Executor::SetDefault(std::make_shared<foundation::ThreadPoolExecutor>(2));
    }
    void TearDown() override {
        // The pool goes first (its workers are joined), so none of them still posts to the
        // dispatcher when it is destroyed.
        foundation::Executor::SetDefault(nullptr);
        foundation::Scheduler::SetCurrent(nullptr);
        Dispatcher.reset();
        StorageTest::TearDown();
    }

    std::shared_ptr<StorageFolder> Folder;
    std::shared_ptr<ui::CoreDispatcher> Dispatcher;
};

// What the photo path does: create, open, write, flush, close, query, each step awaited on the UI
// thread while the blocking work runs on the pool.
Task<void> SavePhoto(std::shared_ptr<StorageFolder> folder, ui::CoreDispatcher* dispatcher,
                     std::thread::id ui, std::vector<bool>* onUiThread, std::string* newest) {
    auto file =
        co_await folder->CreateFileAsync("VEKPhoto_1.jpg", CreationCollisionOption::GenerateUniqueName);
    onUiThread->push_back(std::this_thread::get_id() == ui);
    auto stream = co_await file->OpenAsync(FileAccessMode::ReadWrite);
    onUiThread->push_back(std::this_thread::get_id() == ui);
    std::vector<uint8_t> bytes(100000, 0x5A);
    co_await stream->WriteAsync(std::move(bytes));
    onUiThread->push_back(std::this_thread::get_id() == ui);
    co_await stream->FlushAsync();
    onUiThread->push_back(std::this_thread::get_id() == ui);
    stream->Close();
    auto query = folder->CreateFileQueryWithOptions(QueryOptions(CommonFileQuery::OrderByDate, {".jpg"}));
    auto files = co_await query->GetFilesAsync();
    onUiThread->push_back(std::this_thread::get_id() == ui);
    *newest = files.empty() ? "" : files.front()->Name();
    dispatcher->Quit();
}

TEST_F(ThreadPoolTest, StepsResumeOnTheUiThreadAndTheSavedPhotoIsFound) {
    auto clock = std::make_shared<foundation::ManualClock>();
    Dispatcher = std::make_shared<ui::CoreDispatcher>(clock);
    Dispatcher->BindToCurrentThread();
    std::vector<bool> onUiThread;
    std::string newest;

    Task<void> saving = SavePhoto(Folder, Dispatcher.get(), std::this_thread::get_id(), &onUiThread, &newest);
    Dispatcher->Run();

    ASSERT_TRUE(saving.IsDone());
    saving.Get();
    EXPECT_EQ(onUiThread, std::vector<bool>(5, true));
    EXPECT_EQ(newest, "VEKPhoto_1.jpg");
    EXPECT_EQ(std::filesystem::file_size(Work / "VEKPhoto_1.jpg"), 100000u);
    EXPECT_EQ(Entries(Work), std::vector<std::string>{"VEKPhoto_1.jpg"});
}

} // namespace
} // namespace vek::storage::testing
