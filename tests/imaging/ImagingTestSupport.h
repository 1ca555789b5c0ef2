// Shared helpers of the imaging tests: synthetic frames, running tasks to completion, temp folders.
#pragma once

#include "platform/foundation/PlatformError.h"
#include "platform/foundation/Task.h"
#include "platform/imaging/YuvPlanes.h"
#include "platform/ui/CoreDispatcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vek::imaging::testing {

// An I420 frame with a gradient, some texture and a bright block in its top-left corner, so tests
// can tell how a picture was turned.
struct TestFrame {
    int Width;
    int Height;
    std::vector<uint8_t> Data;

    TestFrame(int width, int height)
        : Width(width), Height(height), Data(static_cast<size_t>(width) * height * 3 / 2) {
        std::mt19937 noise(7);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool corner = x < width / 3 && y < height / 3;
                Data[static_cast<size_t>(y) * width + x] =
                    corner ? 250
                           : static_cast<uint8_t>(30 + (x * 20 / width) + (y * 20 / height) + noise() % 16);
            }
        }
        std::fill(Data.begin() + static_cast<std::ptrdiff_t>(width) * height, Data.end(), uint8_t(128));
    }

    YuvPlanes Planes() const {
        const uint8_t* y = Data.data();
        const uint8_t* u = y + static_cast<size_t>(Width) * Height;
        const uint8_t* v = u + static_cast<size_t>(Width / 2) * (Height / 2);
        return YuvPlanes{y, u, v, Width, Height, Width, Width / 2};
    }
};

// The test thread's dispatcher: with the inline executor, work runs at once and the awaiting
// operation resumes when the test pumps this dispatcher.
inline ui::CoreDispatcher& TestDispatcher() {
    static const std::shared_ptr<ui::CoreDispatcher> dispatcher = [] {
        auto d = std::make_shared<ui::CoreDispatcher>(std::make_shared<foundation::ManualClock>());
        d->BindToCurrentThread();
        return d;
    }();
    return *dispatcher;
}

// Pumps the dispatcher until the task is done and gives its result (or rethrows its failure).
template <class T> T Finish(foundation::Task<T>&& task) {
    foundation::Task<T> t(std::move(task));
    TestDispatcher().RunUntilIdle();
    EXPECT_TRUE(t.IsDone());
    return t.Get();
}
inline void Finish(foundation::Task<void>&& task) {
    foundation::Task<void> t(std::move(task));
    TestDispatcher().RunUntilIdle();
    EXPECT_TRUE(t.IsDone());
    t.Get();
}

// The kind of the PlatformError a task ends with (General, with a test failure, when it succeeds).
template <class T>
foundation::ErrorKind FailureKind(foundation::Task<T>&& task, std::string* message = nullptr) {
    try {
        Finish(std::move(task));
    } catch (const foundation::PlatformError& error) {
        if (message != nullptr) {
            *message = error.what();
        }
        return error.Kind();
    }
    ADD_FAILURE() << "the operation succeeded";
    return foundation::ErrorKind::General;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-imaging-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return {};
    }
    const size_t read = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    bytes.resize(read);
    return bytes;
}

} // namespace vek::imaging::testing
