/*
 * Registers a callback with the storage service that decodes a video's first picture and hands
 * over the frame with its clockwise turn, or nullopt when decoding fails. Where the storage header
 * is unavailable, the install function does nothing.
 */
#include "platform/media/codec/VideoThumbnailDecoder.h"

#include "platform/media/codec/VideoFrameDecoder.h"

#if VEK_CODEC_HAS_STORAGE && __has_include("platform/storage/VideoThumbnails.h")
#include "platform/storage/VideoThumbnails.h"
#define VEK_CODEC_INSTALLS_THUMBNAILS 1
#else
#define VEK_CODEC_INSTALLS_THUMBNAILS 0
#endif

namespace vek::media {

void InstallVideoThumbnailDecoder() {
#if VEK_CODEC_INSTALLS_THUMBNAILS
    storage::SetVideoFrameDecoder([](const std::string& path) -> std::optional<storage::VideoFirstFrame> {
        std::optional<DecodedVideoFrame> decoded = DecodeFirstVideoFrame(path);
        if (!decoded) {
            return std::nullopt;
        }
        return storage::VideoFirstFrame{std::move(decoded->Frame), decoded->RotationDegrees};
    });
#endif
}

} // namespace vek::media
