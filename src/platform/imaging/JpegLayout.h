// The marker structure of a JPEG up to its first scan: frame header, scan start, EXIF segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vek::imaging {

struct JpegLayout {
    int Width = 0;
    int Height = 0;
    int Components = 0;
    int MaxH = 1, MaxV = 1;   // largest sampling factors
    int SumHV = 0;            // sum over the components of H*V (blocks per MCU)
    bool Progressive = false; // SOF2/6/10/14
    bool Arithmetic = false;  // SOF9..15
    int FirstScanComponents = 0;
    size_t ScanOffset = 0; // offset of the first start-of-scan marker (FF DA)
    // The payload of the first EXIF APP1 segment after its "Exif\0\0" header (empty when none),
    // and where that whole segment (marker included) lies.
    std::span<const uint8_t> Exif;
    size_t ExifSegmentOffset = 0;
    size_t ExifSegmentLength = 0;
    // Where a new EXIF segment belongs: after a JFIF APP0 segment that follows the start-of-image
    // marker (JFIF wants to be first), else right after the start-of-image marker.
    size_t ExifInsertOffset = 2;

    // Bytes of the whole-image coefficient buffer the decoder needs (0 for a single-scan file).
    uint64_t CoefficientBytes() const;
};

// Walks the markers from the start-of-image to the first scan. nullopt, with a reason, for data
// that is not a JPEG or whose structure is broken.
std::optional<JpegLayout> ParseJpegLayout(std::span<const uint8_t> jpeg, std::string* whyNot = nullptr);

} // namespace vek::imaging
