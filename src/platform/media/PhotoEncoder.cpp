#include "platform/media/PhotoEncoder.h"

#include "platform/foundation/PlatformError.h"

#if VEK_MEDIA_HAS_IMAGING && __has_include("platform/imaging/JpegEncoder.h")
#include "platform/imaging/JpegEncoder.h"
#define VEK_MEDIA_JPEG 1
#else
#define VEK_MEDIA_JPEG 0
#endif

namespace vek::media::detail {

std::vector<uint8_t> EncodePhoto(const hardware::VideoFrame& frame, const PhotoMetadata& metadata) {
#if VEK_MEDIA_JPEG
    imaging::YuvPlanes planes{frame.Y(),    frame.U(),       frame.V(),       frame.Width,
                              frame.Height, frame.StrideY(), frame.StrideUV()};
    return imaging::EncodeCameraJpeg(
        planes, PhotoJpegQuality, imaging::CaptureMetadata{metadata.Make, metadata.Model, metadata.TakenAt});
#else
    (void)frame;
    (void)metadata;
    foundation::Throw(foundation::ErrorKind::NotSupported, "this build has no JPEG encoder");
#endif
}

} // namespace vek::media::detail
