// Makes the thumbnail of one file: photos through the imaging service, videos through the
// installed first-frame decoder.
#pragma once

#include "platform/storage/FolderHandle.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek::storage {

// A photo's thumbnail reads the file only up to the end of its image, and no more than this: a
// larger image (or one whose end never comes) has none, so that a start stays light.
constexpr uint64_t MaxThumbnailSourceBytes = 40ull << 20;

// Blocking. The encoded JPEG thumbnail whose longer edge is about `targetEdge`, or nullopt when
// the file is of no kind that has one or does not decode. I/O failures throw.
std::optional<std::vector<uint8_t>> MakeThumbnail(const FolderHandle& folder, const std::string& name,
                                                  const std::string& path, int targetEdge);

// Whether the imaging service was built in (without it photos and videos have no thumbnail).
bool ThumbnailEncodingAvailable();

} // namespace vek::storage
