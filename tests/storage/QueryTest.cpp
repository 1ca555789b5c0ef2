/*
 * Checks which files a folder query returns and in what order. Each test fills the work folder
 * directly, builds a query from an order and a list of extensions, and compares the resulting
 * names as a whole list, so an extra, missing or misplaced file fails. Modification times are set
 * explicitly, since files written in quick succession would otherwise have no dependable date
 * order.
 */
#include "StorageTestSupport.h"

#include "platform/storage/StorageFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vek::storage::testing {
namespace {

using QueryTest = StorageTest;

// Sets access and modification time alike, with nanosecond precision. A symbolic link would itself
// be stamped, not its target.
void SetModified(const std::filesystem::path& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<StorageFile>>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file->Name());
    }
    return names;
}

TEST_F(QueryTest, DateOrderGivesTheNewestPhotoFirstAndOnlyPhotosOfThisFolder) {
    WriteText(Work / "old.jpg", "1");
    WriteText(Work / "NEW.JPG", "2");
    WriteText(Work / "b-tie.jpg", "3");
    WriteText(Work / "a-tie.Jpg", "4");
    WriteText(Work / "newest-video.mp4", "5");
    WriteText(Work / "newest.jpeg", "6");
    WriteText(Work / ".hidden.jpg", "7");
    WriteText(Work / ".x.jpg.vek-tmp-ABCDEF", "8");
    WriteText(Work / "jpg", "9");
    std::filesystem::create_directories(Work / "sub.jpg");
    WriteText(Work / "sub.jpg" / "deep.jpg", "10");
    // The link has a matching name and a current timestamp, so following it would put link.jpg
    // first in the result.
    std::filesystem::create_symlink(Work / "old.jpg", Work / "link.jpg");
    SetModified(Work / "old.jpg", 1000, 0);
    // One nanosecond newer than the two ties, so comparing whole seconds would not reliably put it
    // first. The ties fall back to name order: a-tie before b-tie, although b-tie was written
    // first.
    SetModified(Work / "NEW.JPG", 3000, 2);
    SetModified(Work / "b-tie.jpg", 3000, 1);
    SetModified(Work / "a-tie.Jpg", 3000, 1);
    // The entries to be left out get the latest set time, so they would lead the list if the
    // filter let them through.
    for (auto name : {"newest-video.mp4", "newest.jpeg", ".hidden.jpg", "sub.jpg", "jpg"}) {
        SetModified(Work / name, 9000, 0);
    }
    auto folder = WorkFolder();

    auto query = folder->CreateFileQueryWithOptions(QueryOptions(CommonFileQuery::OrderByDate, {".jpg"}));
    auto files = Await(query->GetFilesAsync());

    EXPECT_EQ(Names(files), (std::vector<std::string>{"NEW.JPG", "a-tie.Jpg", "b-tie.jpg", "old.jpg"}));
    EXPECT_EQ(files[0]->Path(), (Work / "NEW.JPG").string());
}

TEST_F(QueryTest, NameOrderSeveralTypesAndPaging) {
    for (auto name : {"c.jpg", "a.mp4", "b.jpg", "d.png"}) {
        WriteText(Work / name, "x");
    }
    auto folder = WorkFolder();

    auto query =
        folder->CreateFileQueryWithOptions(QueryOptions(CommonFileQuery::OrderByName, {".jpg", ".MP4"}));

    EXPECT_EQ(Names(Await(query->GetFilesAsync())), (std::vector<std::string>{"a.mp4", "b.jpg", "c.jpg"}));
    // Arguments are start index and maximum count: from index 1 only two of the three matches
    // remain, so asking for five gives two. A start past the end gives an empty list, not an
    // error.
    EXPECT_EQ(Names(Await(query->GetFilesAsync(1, 5))), (std::vector<std::string>{"b.jpg", "c.jpg"}));
    EXPECT_TRUE(Await(query->GetFilesAsync(7, 1)).empty());
}

TEST_F(QueryTest, EmptyFolderGivesNoFiles) {
    auto folder = WorkFolder();
    auto query = folder->CreateFileQueryWithOptions(QueryOptions(CommonFileQuery::OrderByDate, {".jpg"}));
    EXPECT_TRUE(Await(query->GetFilesAsync()).empty());
}

} // namespace
} // namespace vek::storage::testing
