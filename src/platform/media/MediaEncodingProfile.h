// What a recording is encoded as: the container and the video stream's encoding properties.
#pragma once

#include "platform/media/VideoEncodingProperties.h"

#include <memory>

namespace vek::media {

enum class VideoEncodingQuality {
    Auto = 0,
    HD1080p = 1,
    HD720p = 2,
    Wvga = 3,
    Ntsc = 4,
    Pal = 5,
    Vga = 6,
    Qvga = 7
};

class MediaEncodingProfile {
public:
    // MP4 with H.264 video. Auto takes the camera's record format; the other qualities name a
    // frame size, which the camera must then record in.
    static std::shared_ptr<MediaEncodingProfile> CreateMp4(VideoEncodingQuality quality);

    // "MPEG4"
    const std::string& Container() const { return _container; }
    VideoEncodingQuality Quality() const { return _quality; }
    // The video stream; its Properties() start empty (a recording reads RotationKey from it).
    std::shared_ptr<VideoEncodingProperties> Video() const { return _video; }
    void Video(std::shared_ptr<VideoEncodingProperties> video) { _video = std::move(video); }

private:
    std::string _container = "MPEG4";
    VideoEncodingQuality _quality = VideoEncodingQuality::Auto;
    std::shared_ptr<VideoEncodingProperties> _video;
};

} // namespace vek::media
