/*
 * Reads, builds and patches EXIF data through Exiv2. The three public functions each call
 * PrepareExiv2 first and then work on an ExifData of their own, so the one-time setup is the only
 * state they share. ReadExif reports damage as nullopt, while the two writers throw. Both writers
 * turn the encoded TIFF bytes into a segment with App1Segment; WriteJpegOrientation then splices
 * it into the file at the offsets ParseJpegLayout found.
 */
#include "platform/imaging/ExifMetadata.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/JpegLayout.h"

#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace vek::imaging {

namespace {
using foundation::ErrorKind;

// Exiv2 wants its XMP parser set up once before threads use it, and must not print to stderr.
void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// An APP1 segment holds at most 65533 bytes after its length field: "Exif\0\0" and the TIFF data.
constexpr size_t kMaxTiffBytes = 65533 - 6;

std::vector<uint8_t> App1Segment(std::span<const uint8_t> tiff) {
    if (tiff.size() > kMaxTiffBytes) {
        foundation::Throw(ErrorKind::General, "the EXIF data does not fit into one APP1 segment");
    }
    // The length field counts itself (2) and the "Exif\0\0" header (6) but not the marker. The
    // largest payload, 65527 bytes, gives 65535, the most that 16 bits hold; one byte more would
    // wrap to 0.
    const size_t length = 2 + 6 + tiff.size();
    std::vector<uint8_t> segment;
    segment.reserve(2 + length);
    segment.insert(segment.end(),
                   {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)});
    segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}
// `bytes` is a list of decimal byte values, which read() parses. add() appends without looking for
// an entry of the same key, unlike operator[], so this is for a fresh ExifData.
void SetUndefined(Exiv2::ExifData& exif, const char* key, const char* bytes) {
    auto value = Exiv2::Value::create(Exiv2::undefined);
    value->read(bytes);
    exif.add(Exiv2::ExifKey(key), value.get());
}

// The fields a JPEG's EXIF data must carry, so validators and photo tools take it as well formed.
void AddRequiredTags(Exiv2::ExifData& exif) {
    exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
}
} // namespace

std::optional<ExifSummary> ReadExif(std::span<const uint8_t> tiffPayload) {
    PrepareExiv2();
    // A TIFF header alone takes 8 bytes: byte order, magic number and the offset of the first IFD.
    if (tiffPayload.size() < 8) {
        return std::nullopt;
    }
    try {
        Exiv2::ExifData exif;
        if (Exiv2::ExifParser::decode(exif, tiffPayload.data(), static_cast<uint32_t>(tiffPayload.size())) ==
            Exiv2::invalidByteOrder) {
            return std::nullopt;
        }
        ExifSummary summary;
        auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        // A missing, empty or out-of-range tag leaves the default of 1, so data with orientation 0
        // or 9 is still read.
        if (it != exif.end() && it->count() >= 1) {
            const long value = it->toLong(0);
            if (value >= 1 && value <= 8) {
                summary.Orientation = static_cast<int>(value);
            }
        }
        Exiv2::ExifThumbC thumb(exif);
        Exiv2::DataBuf data = thumb.copy();
        if (data.size_ > 0 && data.pData_ != nullptr) {
            summary.Preview.assign(data.pData_, data.pData_ + data.size_);
        }
        return summary;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> BuildExifApp1(int width, int height, std::span<const uint8_t> previewJpeg,
                                   const CaptureMetadata& metadata) {
    PrepareExiv2();
    Exiv2::ExifData exif;
    if (!metadata.Make.empty()) {
        exif["Exif.Image.Make"] = metadata.Make;
    }
    if (!metadata.Model.empty()) {
        exif["Exif.Image.Model"] = metadata.Model;
    }
    exif["Exif.Image.Orientation"] = uint16_t(1);
    AddRequiredTags(exif);
    exif["Exif.Image.Software"] = "VEK Camera";
    if (metadata.DateTimeOriginal) {
        // EXIF's own form, on the 24-hour clock: "YYYY:MM:DD HH:MM:SS".
        exif["Exif.Photo.DateTimeOriginal"] =
            foundation::FormatDateTime(*metadata.DateTimeOriginal, "yyyy:MM:dd HH:mm:ss");
    }
    SetUndefined(exif, "Exif.Photo.ExifVersion", "48 50 51 49");         // "0231"
    SetUndefined(exif, "Exif.Photo.ComponentsConfiguration", "1 2 3 0"); // Y Cb Cr
    SetUndefined(exif, "Exif.Photo.FlashpixVersion", "48 49 48 48");     // "0100"
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    // The casts expect positive sizes; EncodeCameraJpeg checks its planes before it calls here.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    if (!previewJpeg.empty()) {
        // The preview goes into the same ExifData, so it counts towards the APP1 limit, and
        // App1Segment throws when the encoded whole exceeds it.
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(previewJpeg.data(), static_cast<long>(previewJpeg.size()),
                               Exiv2::URational(72, 1), Exiv2::URational(72, 1), uint16_t(2));
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return App1Segment(blob);
}

std::vector<uint8_t> WriteJpegOrientation(std::span<const uint8_t> jpeg, uint16_t orientation) {
    PrepareExiv2();
    std::string whyNot;
    const auto layout = ParseJpegLayout(jpeg, &whyNot);
    if (!layout) {
        foundation::Throw(ErrorKind::InvalidArgument, "the image is not a JPEG: " + whyNot);
    }
    // Only the EXIF segment is rebuilt (as Exiv2's own JPEG writer does it); every other byte, the
    // compressed data from the start-of-scan marker on included, is copied as it stands.
    std::vector<uint8_t> payload(layout->Exif.begin(), layout->Exif.end());
    // The payload is a copy because encode() may write into it, and `jpeg` is read-only.
    Exiv2::Blob blob;
    try {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (!payload.empty()) {
            // The byte order found here goes back into encode(), so big-endian data stays
            // big-endian.
            order = Exiv2::ExifParser::decode(exif, payload.data(), static_cast<uint32_t>(payload.size()));
            if (order == Exiv2::invalidByteOrder) {
                foundation::Throw(ErrorKind::InvalidArgument, "the image's EXIF data is damaged");
            }
        } else {
            AddRequiredTags(exif);
        }
        // The uint16_t makes Exiv2 store the tag as a SHORT; a wider integer type would store a
        // LONG.
        exif["Exif.Image.Orientation"] = orientation;
        if (Exiv2::ExifParser::encode(blob, payload.data(), static_cast<uint32_t>(payload.size()), order,
                                      exif) == Exiv2::wmNonIntrusive) {
            blob.assign(payload.begin(), payload.end()); // Exiv2 updated the payload in place
        }
    } catch (const Exiv2::AnyError& error) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          std::string("the image's EXIF data cannot be rewritten: ") + error.what());
    }
    const std::vector<uint8_t> segment = App1Segment(blob);

    // The segment length, not the payload, tells whether there is an EXIF segment, so one with
    // nothing after its header is replaced too. With a segment of 100 bytes at offset 2, cut is 2
    // and resume 102; without one, the length of 0 makes cut and resume equal and the new segment
    // is inserted there.
    const size_t cut = layout->ExifSegmentLength != 0 ? layout->ExifSegmentOffset : layout->ExifInsertOffset;
    const size_t resume = cut + layout->ExifSegmentLength;
    std::vector<uint8_t> out;
    out.reserve(jpeg.size() - layout->ExifSegmentLength + segment.size());
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut));
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(resume), jpeg.end());
    return out;
}

} // namespace vek::imaging
