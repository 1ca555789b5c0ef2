// A temporary home for storage tests: HOME and the XDG variables point into a fresh folder that
// is removed afterwards; helpers to run the inline-executor tasks and to look at files directly.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/StorageFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vek::storage::testing {

// With the inline executor and no dispatcher, every storage task has finished when it returns.
template <class T> T Await(foundation::Task<T> task) {
    if (!task.IsDone()) {
        ADD_FAILURE() << "the task did not finish";
    }
    return task.Get();
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-storage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        Home = _root / "home";
        Work = _root / "work";
        std::filesystem::create_directories(Home);
        std::filesystem::create_directories(Work);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            _savedEnv[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setenv("HOME", Home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    void TearDown() override {
        for (const auto& [name, value] : _savedEnv) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        std::filesystem::permissions(_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(_root, ignored);
    }

    std::shared_ptr<StorageFolder> WorkFolder() {
        return Await(StorageFolder::GetFolderFromPathAsync(Work.string()));
    }

    std::filesystem::path Home;
    std::filesystem::path Work;

private:
    std::filesystem::path _root;
    std::map<std::string, std::optional<std::string>> _savedEnv;
};

} // namespace vek::storage::testing
