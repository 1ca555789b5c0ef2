// What a file query of a folder selects (file types) and how it orders the result.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vek::storage {

enum class CommonFileQuery {
    DefaultQuery = 0,
    OrderByName = 1,
    OrderByTitle = 2,
    OrderByMusicProperties = 3,
    OrderBySearchRank = 4,
    OrderByDate = 5,
};

class QueryOptions {
public:
    QueryOptions() = default;
    // `fileTypeFilter` holds extensions with their dot (".jpg"); empty or "*" takes every file.
    QueryOptions(CommonFileQuery query, std::vector<std::string> fileTypeFilter)
        : _query(query), _fileTypeFilter(std::move(fileTypeFilter)) {}

    CommonFileQuery Query() const { return _query; }
    const std::vector<std::string>& FileTypeFilter() const { return _fileTypeFilter; }
    std::vector<std::string>& FileTypeFilter() { return _fileTypeFilter; }

private:
    CommonFileQuery _query = CommonFileQuery::DefaultQuery;
    std::vector<std::string> _fileTypeFilter;
};

} // namespace vek::storage
