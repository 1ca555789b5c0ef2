// The start-up query of the photos folder ("newest .jpg first") over a folder of 5000 photos,
// with some videos and other files mixed in.
#include "platform/storage/StorageFolder.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace vek::storage;

// Owns a temporary folder for the length of one benchmark call: the constructor fills it and the
// destructor deletes it with its contents.
class PhotoFolder {
public:
    explicit PhotoFolder(int photos) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
        // path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        _path = pattern;
        // One video for every five photos: 5000 gives 6000 files, of which the last 1000 are .mp4
        // and have to be filtered out by the query.
        for (int i = 0; i < photos + photos / 5; ++i) {
            bool photo = i < photos;
            std::filesystem::path file =
                _path / ((photo ? "VEKPhoto_" : "VEKVideo_") + std::to_string(20170000000000LL + i) +
                         (photo ? ".jpg" : ".mp4"));
            std::ofstream(file) << "x";
            // Scatters the dates so that neither name nor creation order is date order: file 12
            // gets an offset of 95028 seconds, file 13 one of 2947. As 7919 shares no factor with
            // 100000, no two of the first 100000 files get the same second.
            timespec times[2] = {{1500000000 + (i * 7919) % 100000, i},
                                 {1500000000 + (i * 7919) % 100000, i}};
            utimensat(AT_FDCWD, file.c_str(), times, 0);
        }
    }
    ~PhotoFolder() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

void BM_NewestPhotoQuery(benchmark::State& state) {
    PhotoFolder photos(static_cast<int>(state.range(0)));
    auto folder = StorageFolder::GetFolderFromPathAsync(photos.Path().string()).Get();
    size_t found = 0;
    for (auto _ : state) {
        // Query and options are made anew in each pass, so their construction is timed along with
        // the listing.
        auto query = folder->CreateFileQueryWithOptions(QueryOptions(CommonFileQuery::OrderByDate, {".jpg"}));
        auto files = query->GetFilesAsync().Get();
        found = files.size();
        // front() needs at least one match, so the argument must not be 0.
        benchmark::DoNotOptimize(files.front());
    }
    state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_NewestPhotoQuery)->Arg(5000)->Unit(benchmark::kMillisecond);

// The floor the query stands on: one readdir pass with one fstatat per entry, nothing else.
void BM_BareListing(benchmark::State& state) {
    PhotoFolder photos(static_cast<int>(state.range(0)));
    int dirFd = open(photos.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        // closedir also closes the descriptor given to fdopendir. The duplicate is spent that way,
        // while dirFd stays open for fstatat and the next pass.
        DIR* dir = fdopendir(dup(dirFd));
        rewinddir(dir); // the duplicate shares the offset of the last pass
        int64_t newest = 0;
        while (dirent* entry = readdir(dir)) {
            struct stat st {};
            // The name is looked up relative to dirFd, so no path has to be put together for each
            // entry.
            if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                newest = std::max<int64_t>(newest, st.st_mtim.tv_sec);
            }
        }
        closedir(dir);
        benchmark::DoNotOptimize(newest);
    }
    close(dirFd);
}
BENCHMARK(BM_BareListing)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
