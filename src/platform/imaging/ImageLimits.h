// The bounds every decode of untrusted image data keeps, checked before anything large is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek::imaging {

inline constexpr int kMaxImageSide = 65500;
inline constexpr uint64_t kMaxImagePixels = 100'000'000;
// The pixels a decode may produce (after DCT scaling), and the whole-image coefficient buffer that
// progressive and multi-scan files need even for a scaled decode.
inline constexpr uint64_t kMaxDecodedBytes = 256ull << 20;
inline constexpr uint64_t kMaxCoefficientBytes = 256ull << 20;
// A thumbnail is small: it takes a whole-image coefficient buffer only this large (a progressive
// photo of about 13 megapixels); a larger one is shown by its EXIF preview, or not at all, so
// that a start stays light whatever the newest photo is.
inline constexpr uint64_t kMaxThumbnailCoefficientBytes = 40ull << 20;
// A Huffman-coded JPEG spends at least one bit per 8x8 block, so real data never holds more than
// 512 pixels per byte; a file claiming far more pixels than its size allows is a decompression bomb.
inline constexpr uint64_t kMaxPixelsPerCompressedByte = 4096;

} // namespace vek::imaging
