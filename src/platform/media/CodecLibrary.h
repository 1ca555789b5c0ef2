// The video codec library (the MP4 recorder and the first-frame decoder) and how the rest of the
// platform reaches it. The library's dependencies are a large share of the program's shared
// libraries, so the program loads it as a module when it is first needed (a recording, a video
// thumbnail) instead of at start; tests and tools that link it use it directly.
#pragma once

#include "platform/media/RecordingSink.h"
#include "platform/storage/VideoThumbnails.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::media {

struct CodecFunctions {
    std::unique_ptr<IRecordingSink> (*OpenRecordingSink)(const RecordingSinkSettings& settings) = nullptr;
    std::optional<storage::VideoFirstFrame> (*DecodeFirstVideoFrame)(const std::string& path) = nullptr;
};

// The name of the module's one entry point: `const CodecFunctions* vek_codec_functions_v1()`.
// The number changes whenever CodecFunctions does, so a module of another build is refused.
inline constexpr const char* kCodecEntryPoint = "vek_codec_functions_v1";
inline constexpr const char* kCodecModuleName = "vek-codec.so";

// Uses the codec library linked into this program.
void UseLinkedCodecs(const CodecFunctions& functions);

// Loads the codec library, when first needed, from the first of `candidates` that exists (fixed
// places beside the program; never a path from the environment). Replaces an earlier choice
// that has not been loaded yet.
void UseCodecModule(std::vector<std::filesystem::path> candidates);

// The codec library, loaded now if it is not yet (blocks for the load; thread-safe); nullptr when
// there is none, with the reason in CodecProblem().
const CodecFunctions* Codecs();
std::string CodecProblem();

// Starts loading the codec library on a thread of its own, when it is neither loaded nor being
// loaded, so that the first recording does not wait for it. Returns at once.
void LoadCodecsInBackground();

// Installs the storage service's video frame decoder, which goes through Codecs(). Idempotent.
void InstallVideoThumbnailDecoder();

} // namespace vek::media
