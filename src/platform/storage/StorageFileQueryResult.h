// The files of one folder that a query selects, in the query's order.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/QueryOptions.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::storage {

class FolderHandle;
class StorageFile;

class StorageFileQueryResult {
public:
    StorageFileQueryResult(std::shared_ptr<const FolderHandle> folder, QueryOptions options);

    // The regular files directly in the folder whose extension matches (without regard to case),
    // hidden files left out. OrderByDate: newest modification first, equal times by name;
    // every other order: by name.
    foundation::Task<std::vector<std::shared_ptr<StorageFile>>> GetFilesAsync();
    foundation::Task<std::vector<std::shared_ptr<StorageFile>>> GetFilesAsync(uint32_t startIndex,
                                                                              uint32_t maxNumberOfItems);

    const QueryOptions& Options() const { return _options; }

private:
    std::shared_ptr<const FolderHandle> _folder;
    QueryOptions _options;
};

} // namespace vek::storage
