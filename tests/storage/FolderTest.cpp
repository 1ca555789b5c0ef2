/*
 * Checks how a storage folder hands out names and what it refuses. A created file holds its name
 * from creation on, though nothing appears on disk until content is committed, and a taken name is
 * resolved by the collision option: a numbered variant, an error, the existing entry or an emptied
 * file. The tests set up the Work directory with plain filesystem calls, act through the folder
 * object and then compare names and directory entries; KindOf turns an expected failure into a
 * comparable value.
 */
#include "StorageTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/storage/StorageFolder.h"
#include "support/UnwritableFolder.h"

#include <set>
#include <thread>

namespace vek::storage::testing {
namespace {

using foundation::ErrorKind;
using foundation::PlatformError;

// Runs the action and returns the kind of the PlatformError it throws; other exceptions pass
// through to the test framework.
ErrorKind KindOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& error) {
        return error.Kind();
    }
    // Reported as a failure in its own right, because the General returned below would otherwise
    // satisfy a test that expects exactly that kind.
    ADD_FAILURE() << "no error";
    return ErrorKind::General;
}

using FolderTest = StorageTest;

TEST_F(FolderTest, TakenNameGetsNumberedVariantsAndTheExistingFileIsKept) {
    WriteText(Work / "VEKPhoto_1.jpg", "first");
    auto folder = WorkFolder();

    auto second =
        Await(folder->CreateFileAsync("VEKPhoto_1.jpg", CreationCollisionOption::GenerateUniqueName));
    // "VEKPhoto_1 (2).jpg" is not on disk at this point, only held by the object in second, and
    // that is enough to push this request on to (3).
    auto third =
        Await(folder->CreateFileAsync("VEKPhoto_1.jpg", CreationCollisionOption::GenerateUniqueName));
    auto plain = Await(folder->CreateFileAsync("README", CreationCollisionOption::GenerateUniqueName));
    auto plainAgain = Await(folder->CreateFileAsync("README", CreationCollisionOption::GenerateUniqueName));

    EXPECT_EQ(second->Name(), "VEKPhoto_1 (2).jpg");
    EXPECT_EQ(third->Name(), "VEKPhoto_1 (3).jpg");
    EXPECT_EQ(plain->Name(), "README");
    // Numbering starts at 2 and goes before the extension; a name without one gets it at the end.
    EXPECT_EQ(plainAgain->Name(), "README (2)");
    EXPECT_EQ(second->Path(), (Work / "VEKPhoto_1 (2).jpg").string());
    EXPECT_EQ(ReadText(Work / "VEKPhoto_1.jpg"), "first");
    // The names are held, but no empty file lies under them before content is committed.
    EXPECT_EQ(Entries(Work), std::vector<std::string>{"VEKPhoto_1.jpg"});
}

TEST_F(FolderTest, AttributesSayWhetherThisUserCanMakeFilesInTheFolderNow) {
    auto folder = WorkFolder();
    EXPECT_EQ(folder->Attributes(), FileAttributes::Directory);
    {
        // The folder is unwritable only for this block. The same folder object is asked before,
        // during and after, so Attributes has to look at the present state and not at one
        // remembered from opening.
        testsupport::UnwritableFolder unwritable(Home.parent_path(), Work);
        EXPECT_EQ(folder->Attributes(), FileAttributes::Directory | FileAttributes::ReadOnly);
        EXPECT_EQ(
            KindOf([&] { Await(folder->CreateFileAsync("x.jpg", CreationCollisionOption::FailIfExists)); }),
            ErrorKind::AccessDenied)
            << "the flag tells the truth";
    }
    EXPECT_EQ(folder->Attributes(), FileAttributes::Directory);
}

TEST_F(FolderTest, NameTakenByAFolderOrALinkIsNeverReplacedOrFollowed) {
    std::filesystem::create_directory(Work / "clip.mp4");
    WriteText(Home / "outside.jpg", "outside");
    // The link's target lies outside Work, so following it would alter a file the folder does not
    // contain.
    std::filesystem::create_symlink(Home / "outside.jpg", Work / "photo.jpg");
    auto folder = WorkFolder();

    auto clip = Await(folder->CreateFileAsync("clip.mp4", CreationCollisionOption::GenerateUniqueName));
    auto photo = Await(folder->CreateFileAsync("photo.jpg", CreationCollisionOption::GenerateUniqueName));

    EXPECT_EQ(clip->Name(), "clip (2).mp4");
    EXPECT_EQ(photo->Name(), "photo (2).jpg");
    EXPECT_TRUE(std::filesystem::is_directory(Work / "clip.mp4"));
    EXPECT_EQ(ReadText(Home / "outside.jpg"), "outside");
    // Opening what exists is refused as well when the name is a link, though the target is an
    // ordinary file.
    EXPECT_EQ(
        KindOf([&] { Await(folder->CreateFileAsync("photo.jpg", CreationCollisionOption::OpenIfExists)); }),
        ErrorKind::InvalidArgument);
}

TEST_F(FolderTest, TwoThreadsCreatingTheSameNameNeverShareAFile) {
    auto folder = WorkFolder();
    constexpr int perThread = 150;
    // Each thread appends to its own vector, so the lists need no lock; the folder is the one
    // object they share. Keeping the files alive also keeps their names held.
    std::vector<std::shared_ptr<StorageFile>> files[2];
    auto create = [&](int thread) {
        for (int i = 0; i < perThread; ++i) {
            files[thread].push_back(Await(folder->CreateFileAsync(
                "VEKVideo_20170305071502.mp4", CreationCollisionOption::GenerateUniqueName)));
        }
    };
    std::thread a(create, 0);
    std::thread b(create, 1);
    a.join();
    b.join();

    std::set<std::string> all;
    for (const auto& list : files) {
        for (const auto& file : list) {
            all.insert(file->Name());
        }
    }
    // Two times 150 gives 300 different names; a name handed out twice would shrink the set.
    EXPECT_EQ(all.size(), 2u * perThread);
    EXPECT_TRUE(all.count("VEKVideo_20170305071502.mp4"));
    // The plain name and the variants (2) to (300) make exactly 300, so finding the last one
    // together with the count shows that no number was skipped.
    EXPECT_TRUE(all.count("VEKVideo_20170305071502 (300).mp4"));
    EXPECT_TRUE(Entries(Work).empty());

    // A name given up by a file that never had content is free again.
    std::string first = files[0].front()->Name();
    // Erasing the entry destroys the last reference to that file. All other names are still held,
    // so the next request must receive the very one released, whichever number the thread had
    // drawn.
    files[0].erase(files[0].begin());
    EXPECT_EQ(Await(folder->CreateFileAsync("VEKVideo_20170305071502.mp4",
                                            CreationCollisionOption::GenerateUniqueName))
                  ->Name(),
              first);
}

TEST_F(FolderTest, ANameTakenBySomeoneElseBeforeTheCommitMovesTheNewFileToAVariant) {
    auto folder = WorkFolder();
    auto file = Await(folder->CreateFileAsync("VEKPhoto_7.jpg", CreationCollisionOption::GenerateUniqueName));
    auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));
    std::string photo = "the photo";
    Await(stream->WriteAsync(std::vector<uint8_t>(photo.begin(), photo.end())));
    // Written past the folder object, after the name was handed out but before the flush: holding
    // a name does not stop other programs from using it.
    WriteText(Work / "VEKPhoto_7.jpg", "another program's file");
    Await(stream->FlushAsync());
    stream->Close();

    // The commit changed the file's own name, so a caller that shows or stores the name must read
    // it after the flush.
    EXPECT_EQ(file->Name(), "VEKPhoto_7 (2).jpg");
    EXPECT_EQ(ReadText(Work / "VEKPhoto_7.jpg"), "another program's file");
    EXPECT_EQ(ReadText(Work / "VEKPhoto_7 (2).jpg"), "the photo");
    EXPECT_EQ(Entries(Work), (std::vector<std::string>{"VEKPhoto_7 (2).jpg", "VEKPhoto_7.jpg"}));
}

TEST_F(FolderTest, ANewFileThatAWriterMadeInPlaceIsThatFile) {
    // The recorder writes its file in place, by the file's path.
    auto folder = WorkFolder();
    auto file = Await(folder->CreateFileAsync("VEKVideo_1.mp4", CreationCollisionOption::GenerateUniqueName));
    // This goes straight to the path, without a stream or a flush, and the file object made
    // earlier must then find the content there.
    WriteText(file->Path(), "frames");
    auto stream = Await(file->OpenAsync(FileAccessMode::Read));
    auto all = Await(ReadAllAsync(*stream));
    EXPECT_EQ(std::string(all.begin(), all.end()), "frames");
    stream->Close();
    // The name now counts as taken by a real file. The variant returned here is dropped at once
    // without content, so it leaves no entry for the last check.
    EXPECT_EQ(
        Await(folder->CreateFileAsync("VEKVideo_1.mp4", CreationCollisionOption::GenerateUniqueName))->Name(),
        "VEKVideo_1 (2).mp4");
    Await(file->DeleteAsync());
    EXPECT_TRUE(Entries(Work).empty());
}

TEST_F(FolderTest, CollisionOptionsOfFiles) {
    WriteText(Work / "a.jpg", "old");
    auto folder = WorkFolder();

    // General is also what KindOf returns when nothing was thrown, but in that case it has already
    // recorded a failure.
    EXPECT_EQ(KindOf([&] { Await(folder->CreateFileAsync("a.jpg", CreationCollisionOption::FailIfExists)); }),
              ErrorKind::General);
    EXPECT_EQ(Await(folder->CreateFileAsync("a.jpg", CreationCollisionOption::OpenIfExists))->Name(),
              "a.jpg");
    EXPECT_EQ(ReadText(Work / "a.jpg"), "old");
    EXPECT_EQ(Await(folder->CreateFileAsync("a.jpg", CreationCollisionOption::ReplaceExisting))->Name(),
              "a.jpg");
    // Replacing empties the existing file at once, unlike a new name, which has no entry on disk
    // before its first commit.
    EXPECT_EQ(ReadText(Work / "a.jpg"), "");
    EXPECT_EQ(Entries(Work), std::vector<std::string>{"a.jpg"});
}

// One name that must be rejected; Why is the label that becomes part of the test's name.
struct RefusedName {
    std::string Name;
    const char* Why;
};

class RefusedNameTest : public StorageTest, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedNameTest, IsRefusedForFilesAndFoldersAndCreatesNothing) {
    auto folder = WorkFolder();
    const std::string name = GetParam().Name;
    // Neither option may rescue a bad name: not by numbering it into a valid one, nor by opening
    // what it points to, as "." or ".." would.
    for (auto option : {CreationCollisionOption::GenerateUniqueName, CreationCollisionOption::OpenIfExists}) {
        EXPECT_EQ(KindOf([&] { Await(folder->CreateFileAsync(name, option)); }), ErrorKind::InvalidArgument);
        EXPECT_EQ(KindOf([&] { Await(folder->CreateFolderAsync(name, option)); }),
                  ErrorKind::InvalidArgument);
    }
    EXPECT_TRUE(Entries(Work).empty());
    // Looks one level up as well, where "../escape.jpg" would have landed.
    EXPECT_EQ(Entries(Work.parent_path()), (std::vector<std::string>{"home", "work"}));
}

// The name with a nul is built with an explicit length of 7, since a plain literal would end at
// the nul and become "a". The 256 characters are one more than the 255 bytes a file name may have
// on common Linux file systems. The last name has the form of the folder's own temporary files,
// which the sweep would delete.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest,
                         ::testing::Values(RefusedName{"", "empty"}, RefusedName{".", "dot"},
                                           RefusedName{"..", "parent"}, RefusedName{"../escape.jpg", "slash"},
                                           RefusedName{"/tmp/x.jpg", "absolute"},
                                           RefusedName{"a/", "trailing slash"},
                                           RefusedName{std::string("a\0b.jpg", 7), "nul"},
                                           RefusedName{std::string(256, 'x'), "too long"},
                                           RefusedName{".a.jpg.vek-tmp-AbC123", "ours"}),
                         [](const auto& info) {
                             std::string why = info.param.Why;
                             // The test framework accepts only letters, digits and underscores in
                             // these labels, so "trailing slash" becomes "trailing_slash". The
                             // labels must also differ from each other.
                             std::replace(why.begin(), why.end(), ' ', '_');
                             return why;
                         });

TEST_F(FolderTest, OpenIfExistsOpensAnExistingSubfolderUnchanged) {
    std::filesystem::create_directory(Work / "VEK");
    WriteText(Work / "VEK" / "keep.jpg", "kept");
    auto folder = WorkFolder();

    auto sub = Await(folder->CreateFolderAsync("VEK", CreationCollisionOption::OpenIfExists));
    // With nothing to open, OpenIfExists creates the folder. Unlike a file, it is on disk straight
    // away.
    auto fresh = Await(folder->CreateFolderAsync("Other", CreationCollisionOption::OpenIfExists));

    EXPECT_EQ(sub->Name(), "VEK");
    EXPECT_EQ(sub->Path(), (Work / "VEK").string());
    EXPECT_EQ(ReadText(Work / "VEK" / "keep.jpg"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(Work / "Other"));
    EXPECT_EQ(Entries(Work), (std::vector<std::string>{"Other", "VEK"}));
    // Folders are numbered like files; this comes after the check of the entries because it adds
    // another folder.
    EXPECT_EQ(Await(folder->CreateFolderAsync("VEK", CreationCollisionOption::GenerateUniqueName))->Name(),
              "VEK (2)");
}

TEST_F(FolderTest, SubfolderThatIsALinkOrAFileIsRefused) {
    std::filesystem::create_directory(Home / "elsewhere");
    std::filesystem::create_directory_symlink(Home / "elsewhere", Work / "VEK");
    WriteText(Work / "notes", "x");
    auto folder = WorkFolder();

    // The two refusals differ in kind: a link gives AccessDenied even though it leads to a real
    // directory, while a plain file under the name gives InvalidArgument.
    EXPECT_EQ(KindOf([&] { Await(folder->CreateFolderAsync("VEK", CreationCollisionOption::OpenIfExists)); }),
              ErrorKind::AccessDenied);
    EXPECT_EQ(
        KindOf([&] { Await(folder->CreateFolderAsync("notes", CreationCollisionOption::OpenIfExists)); }),
        ErrorKind::InvalidArgument);
}

TEST_F(FolderTest, DeleteRemovesTheFile) {
    auto folder = WorkFolder();
    auto file = Await(folder->CreateFileAsync("gone.jpg", CreationCollisionOption::GenerateUniqueName));
    // Succeeds on a file that was never written, where there is only a held name to give up; a
    // second delete then reports NotFound.
    Await(file->DeleteAsync());
    EXPECT_TRUE(Entries(Work).empty());
    EXPECT_EQ(KindOf([&] { Await(file->DeleteAsync()); }), ErrorKind::NotFound);
}

} // namespace
} // namespace vek::storage::testing
