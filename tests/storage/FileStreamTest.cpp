/*
 * Checks the commit rule of file streams: what is written stays out of sight under the file's name
 * until FlushAsync, and a stream closed, dropped or failed before that leaves nothing behind. Each
 * test gets a file from a folder over the Work directory, opens a stream on it and compares the
 * stream's own view with what the disk shows through ReadText and Entries. The remaining tests
 * cover read-only streams, the sweep of leftover temporary files and opening a deleted file.
 */
#include "StorageTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/storage/StorageFolder.h"

#include <sys/file.h>
#include <sys/resource.h>

#include <csignal>

namespace vek::storage::testing {
namespace {

using foundation::ErrorKind;
using foundation::PlatformError;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

class FileStreamTest : public StorageTest {
protected:
    // With GenerateUniqueName a taken name yields a numbered variant instead of an error, so a
    // caller that depends on the exact name has to check Name().
    std::shared_ptr<StorageFile> NewFile(const std::string& name) {
        _folder = WorkFolder();
        return Await(_folder->CreateFileAsync(name, CreationCollisionOption::GenerateUniqueName));
    }
    // Replaced by each NewFile call; between calls it keeps the folder object alive alongside the
    // file made from it.
    std::shared_ptr<StorageFolder> _folder;
};

TEST_F(FileStreamTest, WrittenContentAppearsOnlyWithTheFlush) {
    auto file = NewFile("VEKPhoto_1.jpg");
    auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));

    Await(stream->WriteAsync(Bytes("hello ")));
    Await(stream->WriteAsync(Bytes("world")));
    // Six bytes and then five: the second write continued where the first ended.
    EXPECT_EQ(stream->Size(), 11u);
    EXPECT_EQ(stream->Position(), 11u);
    EXPECT_FALSE(std::filesystem::exists(Work / "VEKPhoto_1.jpg"));

    Await(stream->FlushAsync());
    EXPECT_EQ(ReadText(Work / "VEKPhoto_1.jpg"), "hello world");
    EXPECT_EQ(Entries(Work), std::vector<std::string>{"VEKPhoto_1.jpg"});

    // A later change is committed by its own flush; reads see the stream's own content.
    stream->Seek(0);
    // Overwrites the first 5 of 11 bytes and leaves the tail, so the stream now reads "HELLO
    // world" while the disk keeps the earlier commit.
    Await(stream->WriteAsync(Bytes("HELLO")));
    EXPECT_EQ(ReadText(Work / "VEKPhoto_1.jpg"), "hello world");
    stream->Seek(0);
    // Asking for 100 bytes returns the 11 there are; reaching the end is not an error.
    auto read = Await(stream->ReadAsync(100));
    EXPECT_EQ(std::string(read.begin(), read.end()), "HELLO world");
    Await(stream->FlushAsync());
    stream->Close();
    EXPECT_EQ(ReadText(Work / "VEKPhoto_1.jpg"), "HELLO world");
    EXPECT_EQ(Entries(Work), std::vector<std::string>{"VEKPhoto_1.jpg"});
}

TEST_F(FileStreamTest, CloseWithoutFlushLeavesNoFileAndNoTemporaryFile) {
    auto file = NewFile("VEKPhoto_1.jpg");
    {
        auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));
        Await(stream->WriteAsync(Bytes("half a photo")));
        stream->Close();
        EXPECT_THROW(stream->Size(), PlatformError);
    }
    {
        // No Close here: the end of the scope drops the stream, which has to clean up just as
        // Close does.
        auto dropped = Await(file->OpenAsync(FileAccessMode::ReadWrite));
        Await(dropped->WriteAsync(Bytes("dropped unclosed")));
    }
    EXPECT_TRUE(Entries(Work).empty());
    // The file object holds its name even without content on disk. Were it still alive, the next
    // call would get "VEKPhoto_1 (2).jpg".
    file = nullptr;
    EXPECT_EQ(NewFile("VEKPhoto_1.jpg")->Name(), "VEKPhoto_1.jpg") << "the name was given up";
}

TEST_F(FileStreamTest, AFailedWriteLeavesNoFile) {
    auto file = NewFile("VEKPhoto_1.jpg");
    auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));
    // A file size limit makes the write fail part-way, as a full disk would.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards without
    // privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 1 MiB is 256 times the limit. With SIGXFSZ ignored the system call reports an error, where
    // the signal's default action would end the test process.
    EXPECT_THROW(Await(stream->WriteAsync(std::vector<uint8_t>(1 << 20, 0xAB))), PlatformError);
    // The limit applies to the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    stream->Close();
    EXPECT_TRUE(Entries(Work).empty());
}

TEST_F(FileStreamTest, ReadStreamReadsTheFileAndRefusesWrites) {
    WriteText(Work / "clip.mp4", "0123456789");
    auto folder = WorkFolder();
    auto file = Await(folder->GetFileAsync("clip.mp4"));
    auto stream = Await(file->OpenAsync(FileAccessMode::Read));

    EXPECT_EQ(stream->Size(), 10u);
    EXPECT_FALSE(stream->CanWrite());
    stream->Seek(4);
    auto part = Await(stream->ReadAsync(3));
    EXPECT_EQ(std::string(part.begin(), part.end()), "456");
    // The read above left the position at 7, yet ReadAllAsync returns the content from its
    // beginning.
    auto all = Await(ReadAllAsync(*stream));
    EXPECT_EQ(std::string(all.begin(), all.end()), "0123456789");
    // Caught by hand rather than with EXPECT_THROW, because the kind of the error matters too.
    try {
        Await(stream->WriteAsync(Bytes("x")));
        ADD_FAILURE() << "wrote to a read stream";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::AccessDenied);
    }
}

TEST_F(FileStreamTest, ExistingContentIsKeptUntilTheNewContentIsFlushed) {
    WriteText(Work / "a.jpg", "original");
    auto folder = WorkFolder();
    auto file = Await(folder->GetFileAsync("a.jpg"));
    auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));

    // A ReadWrite stream on an existing file starts with its content, which is why replacing 4 of
    // the 8 bytes commits "ORIGinal" and not just "ORIG".
    EXPECT_EQ(stream->Size(), 8u);
    stream->Seek(0);
    Await(stream->WriteAsync(Bytes("ORIG")));
    EXPECT_EQ(ReadText(Work / "a.jpg"), "original");
    Await(stream->FlushAsync());
    EXPECT_EQ(ReadText(Work / "a.jpg"), "ORIGinal");
}

TEST_F(FileStreamTest, LeftoverTemporaryFilesGoWhenTheFolderIsOpenedButALiveWriteStays) {
    std::filesystem::create_directories(Work / "VEK");
    // The suffix after "vek-tmp-" has six characters here and four in the next name; only the
    // six-character form is taken for a leftover.
    WriteText(Work / "VEK" / ".VEKPhoto_1.jpg.vek-tmp-Ab12Cd", "crashed write");
    WriteText(Work / "VEK" / ".notes.vek-tmp-mine", "not ours: wrong suffix length");
    WriteText(Work / "VEK" / "VEKPhoto_1.jpg", "");
    auto folder = WorkFolder();

    // Opening the subfolder is what triggers the sweep. The empty VEKPhoto_1.jpg survives it,
    // since emptiness alone does not mark a file as a leftover.
    auto sub = Await(folder->CreateFolderAsync("VEK", CreationCollisionOption::OpenIfExists));
    EXPECT_EQ(Entries(Work / "VEK"), (std::vector<std::string>{".notes.vek-tmp-mine", "VEKPhoto_1.jpg"}));

    auto file = Await(sub->CreateFileAsync("VEKPhoto_2.jpg", CreationCollisionOption::GenerateUniqueName));
    auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));
    Await(stream->WriteAsync(Bytes("in progress")));
    // A second opening sweeps again while the stream is mid-write. The three entries expected are
    // the notes file, VEKPhoto_1.jpg and the live temporary file.
    auto again = Await(folder->CreateFolderAsync("VEK", CreationCollisionOption::OpenIfExists));
    // The live write's temporary file is still there; its name shows nothing yet.
    EXPECT_EQ(Entries(Work / "VEK").size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(Work / "VEK" / "VEKPhoto_2.jpg"));
    Await(stream->FlushAsync());
    EXPECT_EQ(ReadText(Work / "VEK" / "VEKPhoto_2.jpg"), "in progress");
}

TEST_F(FileStreamTest, OpeningAMissingFileFails) {
    auto file = NewFile("x.jpg");
    // Deleting succeeds although no content was ever committed; it gives up the held name, and the
    // file object can no longer be opened.
    Await(file->DeleteAsync());
    try {
        Await(file->OpenAsync(FileAccessMode::ReadWrite));
        ADD_FAILURE() << "opened a missing file";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::NotFound);
    }
    // The refused open must not leave a temporary file either.
    EXPECT_TRUE(Entries(Work).empty());
}

} // namespace
} // namespace vek::storage::testing
