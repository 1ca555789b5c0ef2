/*
 * Decodes in two steps, InspectJpeg and then DecodeScaled on what it found, and turns a refusal by
 * either, or any std::exception such as a failed allocation, into nullopt.
 */
#include "platform/imaging/ImageDecoder.h"

#include "platform/imaging/TurboJpeg.h"

namespace vek::imaging {

std::optional<DecodedImage> DecodeJpegToRgba(std::span<const uint8_t> jpeg, int maxEdge) {
    try {
        const auto info = InspectJpeg(jpeg);
        if (!info) {
            return std::nullopt;
        }
        auto decoded = DecodeScaled(jpeg, *info, maxEdge, 4);
        if (!decoded) {
            return std::nullopt;
        }
        return DecodedImage{decoded->Width, decoded->Height, std::move(decoded->Pixels)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace vek::imaging
