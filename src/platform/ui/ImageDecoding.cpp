#include "platform/ui/ImageDecoding.h"

#include "platform/foundation/PlatformError.h"

#include <fstream>

// The imaging room decodes when it is part of the build; otherwise only the size is read.
#if defined(VEK_UI_HAS_IMAGING) && __has_include("platform/imaging/ImageDecoder.h")
#include "platform/imaging/ImageDecoder.h"
#define VEK_UI_DECODE_WITH_IMAGING 1
#endif

namespace vek::ui::detail {

namespace {
uint32_t Be16(std::span<const uint8_t> b, size_t at) {
    return (uint32_t(b[at]) << 8) | b[at + 1];
}
uint32_t Be32(std::span<const uint8_t> b, size_t at) {
    return (Be16(b, at) << 16) | Be16(b, at + 2);
}

bool IsPng(std::span<const uint8_t> b) {
    static constexpr uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 24 && std::equal(std::begin(sig), std::end(sig), b.begin());
}

// Walks the JPEG markers up to the frame header; nullopt for a broken marker chain.
std::optional<std::pair<int32_t, int32_t>> JpegSize(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        return std::nullopt;
    }
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) {
            return std::nullopt;
        }
        uint8_t marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        size_t length = Be16(b, i + 2);
        if (length < 2 || i + 2 + length > b.size()) {
            return std::nullopt;
        }
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) {
                return std::nullopt;
            }
            int32_t height = static_cast<int32_t>(Be16(b, i + 5));
            int32_t width = static_cast<int32_t>(Be16(b, i + 7));
            if (width == 0 || height == 0) {
                return std::nullopt;
            }
            return std::make_pair(width, height);
        }
        if (marker == 0xDA) { // scan before any frame header
            return std::nullopt;
        }
        i += 2 + length;
    }
    return std::nullopt;
}

bool EndsWithEoi(std::span<const uint8_t> b) {
    // Some writers pad after the end marker; allow a little of that.
    size_t end = b.size();
    while (end > 2 && b[end - 1] == 0x00 && b.size() - end < 16) {
        --end;
    }
    return end >= 2 && b[end - 2] == 0xFF && b[end - 1] == 0xD9;
}
} // namespace

std::optional<std::pair<int32_t, int32_t>> ProbeImageSize(std::span<const uint8_t> bytes) {
    if (IsPng(bytes)) {
        int32_t w = static_cast<int32_t>(Be32(bytes, 16));
        int32_t h = static_cast<int32_t>(Be32(bytes, 20));
        if (w > 0 && h > 0) {
            return std::make_pair(w, h);
        }
        return std::nullopt;
    }
    return JpegSize(bytes);
}

std::optional<std::pair<int32_t, int32_t>> ProbeImageFileSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The frame header of a JPEG may follow large EXIF blocks.
    std::vector<uint8_t> head(256 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return ProbeImageSize(head);
}

DecodedImage DecodeImage(std::span<const uint8_t> bytes) {
    auto size = JpegSize(bytes);
    if (!size || !EndsWithEoi(bytes)) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "the data is not a decodable JPEG image");
    }
    DecodedImage image;
#ifdef VEK_UI_DECODE_WITH_IMAGING
    auto decoded = imaging::DecodeJpegToRgba(bytes);
    if (!decoded) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "the data is not a decodable JPEG image");
    }
    image.Width = decoded->Width;
    image.Height = decoded->Height;
    image.Rgba = std::move(decoded->Rgba);
#else
    image.Width = size->first;
    image.Height = size->second;
#endif
    return image;
}

} // namespace vek::ui::detail
