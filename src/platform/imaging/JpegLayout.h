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

// Finds where a JPEG ends (just past its end-of-image marker) in data that arrives in pieces, so
// that a reader takes no more of a file than the image: bytes after the end are never needed.
class JpegEndFinder {
public:
    // `data` is all that has arrived so far (each call with more of the same). The end, or
    // nullopt while it has not arrived; with Broken() true the data is no JPEG to look further in.
    std::optional<size_t> Find(std::span<const uint8_t> data);
    bool Broken() const { return _broken; }

private:
    size_t _pos = 0;
    bool _inScan = false;
    bool _broken = false;
};

// Walks the markers from the start-of-image to the first scan. nullopt, with a reason, for data
// that is not a JPEG or whose structure is broken.
std::optional<JpegLayout> ParseJpegLayout(std::span<const uint8_t> jpeg, std::string* whyNot = nullptr);

} // namespace vek::imaging
