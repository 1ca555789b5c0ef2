#include "platform/imaging/ExifMetadata.h"

#include "platform/foundation/PlatformError.h"

#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>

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

constexpr size_t kMaxApp1Payload = 65533;
} // namespace

std::optional<ExifSummary> ReadExif(std::span<const uint8_t> tiffPayload) {
    PrepareExiv2();
    if (tiffPayload.size() < 8) {
        return std::nullopt;
    }
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, tiffPayload.data(), static_cast<uint32_t>(tiffPayload.size()));
        ExifSummary summary;
        auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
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

std::vector<uint8_t> BuildExifApp1(int width, int height, std::span<const uint8_t> previewJpeg) {
    PrepareExiv2();
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.Software"] = "VEK Camera";
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    if (!previewJpeg.empty()) {
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(previewJpeg.data(), static_cast<long>(previewJpeg.size()));
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    const size_t payload = 6 + blob.size();
    if (payload + 2 > kMaxApp1Payload + 2) {
        foundation::Throw(ErrorKind::General, "the EXIF data does not fit into one APP1 segment");
    }
    std::vector<uint8_t> segment;
    segment.reserve(payload + 4);
    const size_t length = payload + 2;
    segment.insert(segment.end(),
                   {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)});
    segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
    segment.insert(segment.end(), blob.begin(), blob.end());
    return segment;
}

std::vector<uint8_t> WriteJpegOrientation(std::span<const uint8_t> jpeg, uint16_t orientation) {
    PrepareExiv2();
    try {
        auto opened = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
        std::unique_ptr<Exiv2::Image> image(opened.release());
        if (!image || image->imageType() != Exiv2::ImageType::jpeg) {
            foundation::Throw(ErrorKind::InvalidArgument, "the image is not a JPEG");
        }
        image->readMetadata();
        image->exifData()["Exif.Image.Orientation"] = orientation;
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        std::vector<uint8_t> out(io.size());
        io.seek(0, Exiv2::BasicIo::beg);
        if (io.read(out.data(), static_cast<long>(out.size())) != static_cast<long>(out.size())) {
            foundation::Throw(ErrorKind::General, "the re-encoded image could not be read back");
        }
        return out;
    } catch (const Exiv2::AnyError& error) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          std::string("the image metadata cannot be written: ") + error.what());
    }
}

} // namespace vek::imaging
