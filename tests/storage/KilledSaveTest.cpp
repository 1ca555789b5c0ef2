// A save killed at any instant: the child is killed as it enters each of its system calls in turn
// (every state a kill can leave on the disk), and at random calls of many saves in a row. After
// each kill the folder is opened again, as the next start does, and must hold the complete file
// under its name or no file of that name, and nothing else of ours.
#include "StorageTestSupport.h"

#include "support/KillAtSyscall.h"

#include <sys/syscall.h>

#include <cstdlib>
#include <random>

namespace vek::storage::testing {
namespace {

using testsupport::RunTraced;
using testsupport::TracedRun;

std::string Content(size_t bytes, char seed) {
    std::string text(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        text[i] = static_cast<char>(seed + static_cast<char>(i * 7 % 251));
    }
    return text;
}

class KilledSave : public StorageTest {
protected:
    // One save as the photo does it: a new file under a unique name, two writes, the flush.
    static int Save(const std::shared_ptr<StorageFolder>& folder, const std::string& name,
                    const std::string& content) {
        auto file = Await(folder->CreateFileAsync(name, CreationCollisionOption::GenerateUniqueName));
        auto stream = Await(file->OpenAsync(FileAccessMode::ReadWrite));
        size_t half = content.size() / 2;
        Await(stream->WriteAsync(std::vector<uint8_t>(content.begin(), content.begin() + half)));
        Await(stream->WriteAsync(std::vector<uint8_t>(content.begin() + half, content.end())));
        Await(stream->FlushAsync());
        stream->Close();
        return 0;
    }

    // What the next start finds, once it has opened the folder.
    std::vector<std::string> AfterRestart() {
        WorkFolder();
        return Entries(Work);
    }
};

TEST_F(KilledSave, AKillAtEachSystemCallLeavesTheCompleteFileOrNoneAndNeverAnEmptyOne) {
    const std::string name = "VEKPhoto_20170304010509.jpg";
    const std::string content = Content(300 * 1024, 'a');
    auto folder = WorkFolder();
    TracedRun whole = RunTraced([&] { return Save(folder, name, content); }, 0);
    if (!whole.Started) {
        GTEST_SKIP() << whole.Why;
    }
    ASSERT_EQ(whole.ExitCode, 0);
    ASSERT_EQ(AfterRestart(), std::vector<std::string>{name});
    ASSERT_EQ(ReadText(Work / name), content);
    ASSERT_GT(whole.Syscalls, 5);

    // The calls differ a little from run to run (the allocator's), so each run is read on its own.
    // The content is marked complete by the rename of its hidden file; from then on it is kept.
    auto renames = [](const TracedRun& run, size_t before) {
        size_t count = 0;
        for (size_t i = 0; i < before && i < run.Numbers.size(); ++i) {
            count += run.Numbers[i] == SYS_renameat2 || run.Numbers[i] == SYS_renameat;
        }
        return count;
    };
    bool keptBefore = false;
    int instants = 0;
    for (int k = 1;; ++k) {
        std::filesystem::remove_all(Work);
        std::filesystem::create_directories(Work);
        folder = WorkFolder();
        TracedRun run = RunTraced([&] { return Save(folder, name, content); }, k);
        folder = nullptr;
        if (!run.Killed) {
            ASSERT_EQ(run.ExitCode, 0);
            break; // it ended before its k-th call: every instant has been tried
        }
        ++instants;
        bool marked = renames(run, static_cast<size_t>(k - 1)) > 0;
        auto entries = AfterRestart();
        bool kept = entries == std::vector<std::string>{name};
        EXPECT_TRUE(kept || entries.empty())
            << "killed at call " << k << ", found " << ::testing::PrintToString(entries);
        if (kept) {
            EXPECT_EQ(ReadText(Work / name), content) << "killed at call " << k;
        }
        EXPECT_FALSE(keptBefore && !kept) << "a later kill lost what an earlier one kept, call " << k;
        keptBefore = keptBefore || kept;
        EXPECT_EQ(kept, marked) << "killed at call " << k << " (" << run.Numbers.back() << ")";
    }
    EXPECT_TRUE(keptBefore);
    // Every instant up to the run's own end was tried; a sanitizer's allocator makes a few calls
    // more or less from run to run, so the first run's count is only a rough measure.
    EXPECT_GE(instants, whole.Syscalls * 3 / 4);
    std::printf("killed at each of %d system calls of a save\n", instants);
}

TEST_F(KilledSave, SavesKilledAtRandomCallsLoseOnlyTheSaveInProgress) {
    constexpr int Saves = 6;
    constexpr int Rounds = 40;
    auto folder = WorkFolder();
    auto saveAll = [&](int start) {
        for (int i = start; i < Saves; ++i) {
            Save(folder, "VEKPhoto_" + std::to_string(i) + ".jpg",
                 Content(64 * 1024 + i, static_cast<char>('a' + i)));
        }
        return 0;
    };
    TracedRun whole = RunTraced([&] { return saveAll(0); }, 0);
    if (!whole.Started) {
        GTEST_SKIP() << whole.Why;
    }
    ASSERT_EQ(whole.ExitCode, 0);
    // A fixed seed keeps the run the same every time; VEK_KILL_SEED tries others.
    const char* seedText = std::getenv("VEK_KILL_SEED");
    unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20170304u;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> instant(1, whole.Syscalls);
    for (int round = 0; round < Rounds; ++round) {
        std::filesystem::remove_all(Work);
        std::filesystem::create_directories(Work);
        folder = WorkFolder();
        int k = instant(random);
        TracedRun run = RunTraced([&] { return saveAll(0); }, k);
        // A run may make a few calls less than the first (the allocator's): then it ended whole.
        ASSERT_TRUE(run.Killed || run.ExitCode == 0) << "seed " << seed << ", call " << k;
        folder = nullptr;
        auto entries = AfterRestart();
        // The saves before the killed one are all there, whole; the killed one is whole or absent.
        ASSERT_FALSE(entries.size() > static_cast<size_t>(Saves)) << "seed " << seed;
        size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            std::string expected = "VEKPhoto_" + std::to_string(i) + ".jpg";
            ASSERT_EQ(entries[i], expected) << "seed " << seed << ", call " << k;
            EXPECT_EQ(ReadText(Work / expected), Content(64 * 1024 + i, static_cast<char>('a' + i)))
                << "seed " << seed << ", call " << k;
        }
        // The next start saves on: nothing of the killed run is in the way.
        folder = WorkFolder();
        TracedRun rest = RunTraced([&] { return saveAll(static_cast<int>(count)); }, 0);
        ASSERT_EQ(rest.ExitCode, 0);
        folder = nullptr;
        EXPECT_EQ(AfterRestart().size(), static_cast<size_t>(Saves)) << "seed " << seed << ", call " << k;
    }
}

} // namespace
} // namespace vek::storage::testing
