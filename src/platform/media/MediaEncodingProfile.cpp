#include "platform/media/MediaEncodingProfile.h"

namespace vek::media {

std::shared_ptr<MediaEncodingProfile> MediaEncodingProfile::CreateMp4(VideoEncodingQuality quality) {
    auto profile = std::make_shared<MediaEncodingProfile>();
    profile->_quality = quality;
    uint32_t width = 0, height = 0; // Auto: the camera's record format
    switch (quality) {
    case VideoEncodingQuality::Auto:
        break;
    case VideoEncodingQuality::HD1080p:
        width = 1920, height = 1080;
        break;
    case VideoEncodingQuality::HD720p:
        width = 1280, height = 720;
        break;
    case VideoEncodingQuality::Wvga:
        width = 800, height = 480;
        break;
    case VideoEncodingQuality::Ntsc:
        width = 720, height = 480;
        break;
    case VideoEncodingQuality::Pal:
        width = 720, height = 576;
        break;
    case VideoEncodingQuality::Vga:
        width = 640, height = 480;
        break;
    case VideoEncodingQuality::Qvga:
        width = 320, height = 240;
        break;
    }
    profile->_video = std::make_shared<VideoEncodingProperties>(width, height, "H264", 30);
    return profile;
}

} // namespace vek::media
