// JPEG encoding of camera frames: the bare encode, and the photo as a camera writes it.
#pragma once

#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/YuvPlanes.h"

#include <cstdint>
#include <vector>

namespace vek::imaging {

// Encodes I420 planes as a 4:2:0 JPEG without a colour conversion. Throws PlatformError
// (InvalidArgument) for empty or oversized planes.
std::vector<uint8_t> EncodeJpeg(const YuvPlanes& image, int quality = 90);

// The JPEG as a camera writes it: an EXIF APP1 segment right after the start-of-image marker,
// carrying a small JPEG preview (IFD1, longer edge about 160 pixels, sampled from the planes) so a
// gallery thumbnail needs no decode of the full image, and the capture's metadata.
std::vector<uint8_t> EncodeCameraJpeg(const YuvPlanes& image, int quality = 90,
                                      const CaptureMetadata& metadata = {});

} // namespace vek::imaging
