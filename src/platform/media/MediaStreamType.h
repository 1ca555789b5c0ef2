// The streams of a capture device.
#pragma once

namespace vek::media {

enum class MediaStreamType { VideoPreview = 0, VideoRecord = 1, Audio = 2, Photo = 3 };

} // namespace vek::media
