// The one wrapper of Exiv2: reading the orientation and preview, building and rewriting EXIF data,
// always on bytes in memory.
#pragma once

#include "platform/foundation/DateTime.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek::imaging {

struct ExifSummary {
    int Orientation = 1;          // 1..8; 1 when absent or invalid
    std::vector<uint8_t> Preview; // the IFD1 JPEG preview; empty when none
};

// Reads the TIFF payload of an EXIF APP1 segment (after "Exif\0\0"). nullopt when it is malformed.
std::optional<ExifSummary> ReadExif(std::span<const uint8_t> tiffPayload);

// What a camera states about one photo: who made the camera and when the picture was taken (local
// time, as photo managers sort by it). Empty fields are left out.
struct CaptureMetadata {
    std::string Make;
    std::string Model;
    std::optional<foundation::LocalDateTime> DateTimeOriginal;
};

// A complete APP1 segment (marker included) with orientation 1, the pixel size, the preview and
// the capture's metadata.
std::vector<uint8_t> BuildExifApp1(int width, int height, std::span<const uint8_t> previewJpeg,
                                   const CaptureMetadata& metadata = {});

// The JPEG with its EXIF Orientation (tag 274) set as a SHORT, the other metadata kept and the data
// from the start-of-scan marker on unchanged. Throws PlatformError when the data is not a JPEG.
std::vector<uint8_t> WriteJpegOrientation(std::span<const uint8_t> jpeg, uint16_t orientation);

} // namespace vek::imaging
