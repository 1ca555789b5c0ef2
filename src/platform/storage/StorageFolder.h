// A folder on the file system, held open: subfolders, new files and queries are made inside it.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/FileAttributes.h"
#include "platform/storage/QueryOptions.h"
#include "platform/storage/StorageFile.h"
#include "platform/storage/StorageFileQueryResult.h"

#include <memory>
#include <string>

namespace vek::storage {

class FolderHandle;

enum class CreationCollisionOption {
    GenerateUniqueName = 0,
    ReplaceExisting = 1,
    FailIfExists = 2,
    OpenIfExists = 3,
};

class StorageFolder {
public:
    explicit StorageFolder(std::shared_ptr<const FolderHandle> handle);

    const std::string& Name() const { return _name; }
    const std::string& Path() const; // absolute
    // Directory, and ReadOnly when this user cannot make files in the folder now.
    FileAttributes Attributes() const;

    // Opens the folder at an absolute path (following links on the way, as the user set them up).
    static foundation::Task<std::shared_ptr<StorageFolder>> GetFolderFromPathAsync(std::string path);

    // A subfolder. OpenIfExists opens an existing one unchanged; GenerateUniqueName makes
    // "NAME (2)"...; FailIfExists fails on a taken name; ReplaceExisting is refused for folders
    // (it would delete their content). A name that is empty, ".", "..", or holds "/" or a NUL is
    // refused with InvalidArgument.
    foundation::Task<std::shared_ptr<StorageFolder>> CreateFolderAsync(std::string desiredName,
                                                                       CreationCollisionOption option);
    // An existing subfolder (NotFound when there is none).
    foundation::Task<std::shared_ptr<StorageFolder>> GetFolderAsync(std::string name);

    // A file. GenerateUniqueName makes a new file, "NAME (2).EXT", ... when the name is taken,
    // never replacing one; it shows on the disk with its first committed content (a name too
    // long to be written safely is shortened first). FailIfExists fails on a taken name;
    // OpenIfExists opens an existing file unchanged; ReplaceExisting swaps in a new empty file in
    // one step.
    foundation::Task<std::shared_ptr<StorageFile>> CreateFileAsync(std::string desiredName,
                                                                   CreationCollisionOption option);
    // An existing file (NotFound when there is none).
    foundation::Task<std::shared_ptr<StorageFile>> GetFileAsync(std::string name);

    std::shared_ptr<StorageFileQueryResult> CreateFileQueryWithOptions(QueryOptions options) const;

    const std::shared_ptr<const FolderHandle>& Handle() const { return _handle; }

private:
    std::shared_ptr<const FolderHandle> _handle;
    std::string _name;
};

} // namespace vek::storage
