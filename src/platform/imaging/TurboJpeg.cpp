/*
 * Wraps TurboJPEG for inspecting, scaled decoding and encoding, with one compressor and one
 * decompressor handle per thread. InspectJpeg checks the declared size against the limits before
 * TurboJPEG sees the data, and its JpegInfo then gives DecodeScaled the dimensions from which
 * PickDctScale chooses the output size. Bad input comes back as nullopt, whereas a handle that
 * cannot be made or a failed encode throws.
 */
#include "platform/imaging/TurboJpeg.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ImageLimits.h"

#include <turbojpeg.h>

#include <algorithm>

namespace vek::imaging {

namespace {
// Output buffers that TurboJPEG allocates must go back through tjFree, not delete or free.
struct TjBufferDeleter {
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferDeleter>;

// Throwing here leaves the caller's thread_local uninitialised, so the next call on that thread
// tries again.
TjHandle MakeHandle(tjhandle handle) {
    if (handle == nullptr) {
        foundation::Throw(foundation::ErrorKind::General,
                          std::string("TurboJPEG could not start: ") + tjGetErrorStr2(nullptr));
    }
    return TjHandle(handle);
}
} // namespace

void TjHandleDeleter::operator()(void* handle) const noexcept {
    if (handle != nullptr) {
        tjDestroy(handle);
    }
}

// The thread keeps ownership and destroys the handle when it ends; callers must neither destroy
// the pointer nor hand it to another thread.
void* ThreadCompressor() {
    thread_local TjHandle handle = MakeHandle(tjInitCompress());
    return handle.get();
}

void* ThreadDecompressor() {
    thread_local TjHandle handle = MakeHandle(tjInitDecompress());
    return handle.get();
}

std::optional<JpegInfo> InspectJpeg(std::span<const uint8_t> jpeg, std::string* whyNot) {
    auto refuse = [whyNot](std::string reason) -> std::optional<JpegInfo> {
        if (whyNot != nullptr) {
            *whyNot = std::move(reason);
        }
        return std::nullopt;
    };
    // ParseJpegLayout receives whyNot itself, so its refusal returns directly instead of going
    // through refuse.
    auto layout = ParseJpegLayout(jpeg, whyNot);
    if (!layout) {
        return std::nullopt;
    }
    // Widened before multiplying: 65535 x 65535 is 4294836225, too large for a 32-bit int.
    const uint64_t pixels = static_cast<uint64_t>(layout->Width) * layout->Height;
    if (layout->Width > kMaxImageSide || layout->Height > kMaxImageSide || pixels > kMaxImagePixels) {
        return refuse("the JPEG declares " + std::to_string(layout->Width) + "x" +
                      std::to_string(layout->Height) + " pixels, more than the decoder accepts");
    }
    // Compares the declared size with the bytes present, so a tiny file claiming a huge picture is
    // refused before any pixel buffer is allocated.
    if (pixels > static_cast<uint64_t>(jpeg.size()) * kMaxPixelsPerCompressedByte) {
        return refuse("the JPEG declares far more pixels than its data can hold");
    }
    if (layout->CoefficientBytes() > kMaxCoefficientBytes) {
        return refuse("the progressive JPEG needs more decoding memory than the decoder allows");
    }
    JpegInfo info;
    info.Layout = *layout;
    int colorspace = 0;
    if (tjDecompressHeader3(ThreadDecompressor(), jpeg.data(), jpeg.size(), &info.Width, &info.Height,
                            &info.Subsampling, &colorspace) != 0) {
        return refuse(std::string("the JPEG header cannot be decoded: ") +
                      tjGetErrorStr2(ThreadDecompressor()));
    }
    // The limits above were checked on the layout's size, but decoding uses info's; requiring
    // equality makes those limits hold for both.
    if (info.Width != layout->Width || info.Height != layout->Height) {
        return refuse("the JPEG header is inconsistent");
    }
    return info;
}

ScaledSize PickDctScale(int width, int height, int minEdge) {
    // Full size is the starting candidate and stays when no reduced scale reaches minEdge. For
    // 1600x1200 and minEdge 256, 1/8 gives 200 and is too small, while 1/4 gives 400x300 and wins
    // over the larger scales.
    ScaledSize best{width, height};
    if (minEdge <= 0) {
        return best;
    }
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) {
            continue; // never enlarge
        }
        // TJSCALED rounds up as the decoder does, so the size matches what tjDecompress2 writes.
        const int w = TJSCALED(width, f);
        const int h = TJSCALED(height, f);
        if (std::max(w, h) >= minEdge && std::max(w, h) < std::max(best.Width, best.Height)) {
            best = {w, h};
        }
    }
    return best;
}

std::optional<RgbImage> DecodeScaled(std::span<const uint8_t> jpeg, const JpegInfo& info, int minEdge,
                                     int channels) {
    const ScaledSize size = PickDctScale(info.Width, info.Height, minEdge);
    const uint64_t bytes = static_cast<uint64_t>(size.Width) * size.Height * channels;
    if (bytes > kMaxDecodedBytes) {
        return std::nullopt;
    }
    // The buffer is packed, matching the pitch of 0 passed below. Channels must be 3 or 4, since
    // the format is RGB for everything but 4.
    RgbImage image{size.Width, size.Height, channels, std::vector<uint8_t>(bytes)};
    tjhandle handle = ThreadDecompressor();
    const int format = channels == 4 ? TJPF_RGBA : TJPF_RGB;
    // TJFLAG_LIMITSCANS makes a progressive JPEG with an excessive number of scans fail instead of
    // taking very long. The error code must be read from the same handle before its next use.
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), image.Pixels.data(), size.Width, 0, size.Height,
                      format, TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING) {
        return std::nullopt;
    }
    return image;
}

std::vector<uint8_t> EncodeRgb(const RgbImage& image, int quality) {
    // A null buffer with size 0 lets TurboJPEG allocate the output.
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    tjhandle handle = ThreadCompressor();
    const int format = image.Channels == 4 ? TJPF_RGBA : TJPF_RGB;
    const int rc = tjCompress2(handle, image.Pixels.data(), image.Width, 0, image.Height, format, &raw, &size,
                               TJSAMP_420, quality, 0);
    // Takes ownership before the result is checked, so the buffer is freed on the throw as well as
    // after the copy.
    TjBuffer buffer(raw);
    if (rc != 0) {
        foundation::Throw(foundation::ErrorKind::General,
                          std::string("JPEG encoding failed: ") + tjGetErrorStr2(handle));
    }
    return std::vector<uint8_t>(raw, raw + size);
}

} // namespace vek::imaging
