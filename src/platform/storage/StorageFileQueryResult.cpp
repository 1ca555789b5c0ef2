/*
 * Lists one folder and hands out the files that pass the query as StorageFile objects. Both fetch
 * methods end in the ranged one, which runs on the executor, reads the whole folder afresh,
 * filters and sorts, and only then cuts out the requested range. Nothing is kept between calls, so
 * a file added or removed between two pages shifts the index of those sorted after it.
 */
#include "platform/storage/StorageFileQueryResult.h"

#include "platform/foundation/Executor.h"
#include "platform/storage/FolderHandle.h"
#include "platform/storage/StorageFile.h"
#include "platform/storage/StorageNames.h"
#include "platform/storage/SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace vek::storage {

using foundation::RunOnExecutorAsync;
using foundation::Task;

namespace {
struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

struct Entry {
    std::string Name;
    int64_t ModifiedNs = 0;
};

// An empty filter accepts every name. "*" also accepts names without an extension, while another
// entry must equal the extension with its dot: ".jpg" matches "a.JPG", "jpg" does not.
bool TypeMatches(std::string_view name, const std::vector<std::string>& filter) {
    if (filter.empty()) {
        return true;
    }
    std::string_view ext = Extension(name);
    for (const std::string& wanted : filter) {
        if (wanted == "*" || (!ext.empty() && EqualsIgnoringCase(ext, wanted))) {
            return true;
        }
    }
    return false;
}

// One pass over the folder: readdir and one fstatat per candidate, no file is opened.
std::vector<Entry> ListFolder(int dirFd, const QueryOptions& options) {
    // Opening "." creates a separate read position, so listings that run at the same time on the
    // shared folder descriptor do not move each other's.
    UniqueFd listFd(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listFd) {
        ThrowSystemError(errno, "cannot list the folder");
    }
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(listFd.Get()));
    if (!dir) {
        ThrowSystemError(errno, "cannot list the folder");
    }
    // From here the DIR owns the descriptor and closedir closes it; without the release it would
    // be closed twice.
    listFd.Release();
    std::vector<Entry> entries;
    errno = 0;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name.front() == '.') {
            continue; // hidden files, our unfinished writes among them
        }
        // Some file systems report DT_UNKNOWN, so such entries stay in until fstatat settles their
        // type.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        if (!TypeMatches(name, options.FileTypeFilter())) {
            continue;
        }
        struct stat st {};
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            continue; // gone meanwhile, or not a plain file
        }
        entries.push_back(
            Entry{std::string(name), int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    if (options.Query() == CommonFileQuery::OrderByDate) {
        // The swapped a and b in the first tuple member make times descend while names still
        // ascend.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(b.ModifiedNs, a.Name) < std::tie(a.ModifiedNs, b.Name);
        });
    } else {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    }
    return entries;
}
} // namespace

StorageFileQueryResult::StorageFileQueryResult(std::shared_ptr<const FolderHandle> folder,
                                               QueryOptions options)
    : _folder(std::move(folder)), _options(std::move(options)) {}

Task<std::vector<std::shared_ptr<StorageFile>>> StorageFileQueryResult::GetFilesAsync() {
    return GetFilesAsync(0, UINT32_MAX);
}

Task<std::vector<std::shared_ptr<StorageFile>>>
StorageFileQueryResult::GetFilesAsync(uint32_t startIndex, uint32_t maxNumberOfItems) {
    return RunOnExecutorAsync([folder = _folder, options = _options, startIndex, maxNumberOfItems] {
        std::vector<Entry> entries = ListFolder(folder->Fd(), options);
        std::vector<std::shared_ptr<StorageFile>> files;
        // With 10 entries, start 8 and maximum 5 give the range 8 to 10; start 20 gives an empty
        // one.
        size_t begin = std::min<size_t>(startIndex, entries.size());
        size_t end = begin + std::min<size_t>(maxNumberOfItems, entries.size() - begin);
        files.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            files.push_back(std::make_shared<StorageFile>(folder, std::move(entries[i].Name)));
        }
        return files;
    });
}

} // namespace vek::storage
