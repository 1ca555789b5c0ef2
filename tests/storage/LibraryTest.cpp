/*
 * Checks where the picture and video libraries and the application's local folder end up on disk.
 * Most tests write a user-dirs.dirs file or set an XDG variable inside the temporary home, ask for
 * the library, then compare the save folder's path and look at the disk. A table of one-entry
 * texts exercises the parser by itself, without files. The environment must be set before the
 * lookup, and the base fixture restores it afterwards.
 */
#include "StorageTestSupport.h"

#include "platform/storage/ApplicationData.h"
#include "platform/storage/StorageLibrary.h"
#include "platform/storage/UserDirectories.h"

namespace vek::storage::testing {
namespace {

using LibraryTest = StorageTest;

void WriteUserDirs(const std::filesystem::path& configHome, const std::string& text) {
    // An output stream does not create missing parent folders, so without this the settings would
    // silently not be written.
    std::filesystem::create_directories(configHome);
    WriteText(configHome / "user-dirs.dirs", text);
}

TEST_F(LibraryTest, ConfiguredDirectoriesAreUsedAndCreated) {
    // Covers both accepted forms, a path relative to $HOME and an absolute one, after a comment
    // line. Neither target exists yet, and the video path lacks two levels, so the lookup has to
    // create parents as well.
    WriteUserDirs(Home / ".config", "# written by xdg-user-dirs-update\n"
                                    "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                    "XDG_VIDEOS_DIR=\"" +
                                        (Home / "media" / "Filme").string() + "\"\n");

    auto pictures = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Pictures));
    auto videos = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Videos));

    ASSERT_NE(pictures->SaveFolder(), nullptr);
    ASSERT_NE(videos->SaveFolder(), nullptr);
    EXPECT_EQ(pictures->SaveFolder()->Path(), (Home / "Bilder").string());
    EXPECT_EQ(videos->SaveFolder()->Path(), (Home / "media" / "Filme").string());
    EXPECT_TRUE(std::filesystem::is_directory(Home / "media" / "Filme"));
}

TEST_F(LibraryTest, ConfigHomeComesFromTheEnvironment) {
    std::filesystem::path config = Home / "elsewhere-config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Written only under the moved config home. Had the lookup still read ~/.config, it would find
    // no settings and give Pictures instead of Fotos.
    WriteUserDirs(config, "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");

    auto pictures = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Pictures));

    ASSERT_NE(pictures->SaveFolder(), nullptr);
    EXPECT_EQ(pictures->SaveFolder()->Path(), (Home / "Fotos").string());
}

TEST_F(LibraryTest, WithoutSettingsTheHomeFoldersAreCreated) {
    auto pictures = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Pictures));
    auto videos = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Videos));

    ASSERT_NE(pictures->SaveFolder(), nullptr);
    ASSERT_NE(videos->SaveFolder(), nullptr);
    EXPECT_EQ(pictures->SaveFolder()->Path(), (Home / "Pictures").string());
    EXPECT_EQ(videos->SaveFolder()->Path(), (Home / "Videos").string());
    EXPECT_TRUE(std::filesystem::is_directory(Home / "Pictures"));
    EXPECT_TRUE(std::filesystem::is_directory(Home / "Videos"));
}

TEST_F(LibraryTest, DisabledOrUncreatableDirectoryGivesNoSaveFolder) {
    WriteText(Home / "a-file", "x");
    // Two different ways to get no folder: an entry naming the home folder itself counts as
    // disabled, and a-file is a regular file, so no Videos folder can be created beneath it.
    WriteUserDirs(Home / ".config", "XDG_PICTURES_DIR=\"$HOME/\"\nXDG_VIDEOS_DIR=\"$HOME/a-file/Videos\"\n");

    auto pictures = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Pictures));
    auto videos = Await(StorageLibrary::GetLibraryAsync(KnownLibraryId::Videos));

    EXPECT_EQ(pictures->SaveFolder(), nullptr);
    EXPECT_EQ(videos->SaveFolder(), nullptr);
    // Also proves that there is no fallback: neither Pictures nor Videos was created in the home
    // folder in place of the unusable entries.
    EXPECT_EQ(Entries(Home), (std::vector<std::string>{".config", "a-file"}));
}

// One parser input with its expected outcome. Value is empty unless Kind is Path.
struct UserDirsCase {
    const char* Text;
    UserDirectorySetting::State Kind;
    const char* Value;
};

class UserDirsParseTest : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsParseTest, ReadsThePicturesEntry) {
    // The home path is passed in as text, so the result depends on neither the environment nor an
    // existing /home/u.
    UserDirectorySetting setting = ParseUserDirectory(GetParam().Text, "XDG_PICTURES_DIR", "/home/u");
    EXPECT_EQ(setting.Kind, GetParam().Kind);
    EXPECT_EQ(setting.Value, GetParam().Value);
}

using State = UserDirectorySetting::State;
// Rules pinned by the rows: blanks around the name and the equals sign are accepted, a trailing
// slash is dropped, and \" becomes a plain quote. The home folder itself means Disabled, even when
// spelled $HOME/./. Comments, relative paths, an unclosed quote and a name that merely starts with
// the wanted one leave the entry Unset. Of two valid entries the last wins, so a followed by b
// gives /home/u/b.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserDirsParseTest,
    ::testing::Values(UserDirsCase{"XDG_PICTURES_DIR=\"$HOME/Pictures\"", State::Path, "/home/u/Pictures"},
                      UserDirsCase{"  XDG_PICTURES_DIR = \"/data/photos/\"\n", State::Path, "/data/photos"},
                      UserDirsCase{"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Photos\"", State::Path,
                                   "/home/u/My \"Best\" Photos"},
                      UserDirsCase{"XDG_PICTURES_DIR=\"$HOME\"", State::Disabled, ""},
                      UserDirsCase{"XDG_PICTURES_DIR=\"$HOME/./\"", State::Disabled, ""},
                      UserDirsCase{"# XDG_PICTURES_DIR=\"$HOME/x\"", State::Unset, ""},
                      UserDirsCase{"XDG_PICTURES_DIR=\"relative/x\"", State::Unset, ""},
                      UserDirsCase{"XDG_PICTURES_DIR=\"$HOME/unterminated", State::Unset, ""},
                      UserDirsCase{"XDG_PICTURES_DIRX=\"$HOME/x\"", State::Unset, ""},
                      UserDirsCase{"XDG_VIDEOS_DIR=\"$HOME/Videos\"", State::Unset, ""},
                      UserDirsCase{"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", State::Path,
                                   "/home/u/b"}));

TEST_F(LibraryTest, LocalFolderFollowsTheDataHomeAndIsCreated) {
    auto local = ApplicationData::Current()->LocalFolder();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->Path(), (Home / ".local" / "share" / "vek-camera").string());
    EXPECT_TRUE(std::filesystem::is_directory(local->Path()));

    std::filesystem::path data = Home / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The variable changed after the first call, so the folder must be worked out again rather
    // than kept from then.
    auto moved = ApplicationData::Current()->LocalFolder();
    EXPECT_EQ(moved->Path(), (data / "vek-camera").string());
    EXPECT_TRUE(std::filesystem::is_directory(data / "vek-camera"));
    // Compares pointers, not paths: while the data home stays the same, repeated calls must hand
    // out the same folder object.
    EXPECT_EQ(ApplicationData::Current()->LocalFolder(), moved);
}

} // namespace
} // namespace vek::storage::testing
