// Connects the first-frame decoder to the storage service, which makes video thumbnails with it.
#pragma once

namespace vek::media {

// Installs DecodeFirstVideoFrame as the storage service's video frame decoder. Idempotent.
void InstallVideoThumbnailDecoder();

} // namespace vek::media
