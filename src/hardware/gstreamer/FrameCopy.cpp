/*
 * Copies camera pictures into tightly packed I420 frames and recycles the frames' memory.
 * CopyI420Into strips row padding from planar input, while ConvertYuy2Into unpacks interleaved
 * input and halves its vertical colour resolution; both write into a frame the caller supplies.
 * FramePool hands out such frames as shared pointers whose deleter brings them back through Give,
 * so Take can reuse them under the pool's lock.
 */
#include "hardware/gstreamer/FrameCopy.h"

#include "platform/foundation/PlatformError.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vek::hardware::gst {

namespace {

// Frames a pool keeps for reuse; a stream holds a few at a time (the preview's newest, the
// recorder's queue takes its own).
constexpr size_t kPooledFrames = 4;

void RequireEvenSides(int width, int height) {
    // OR-ing the sides leaves the lowest bit set if either is odd. Odd sides would not divide into
    // the 2x2 blocks that share one U and one V sample.
    if (width <= 0 || height <= 0 || (width | height) & 1) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "an I420 frame needs even, positive sides");
    }
}

} // namespace

std::shared_ptr<VideoFrame> CopyI420(int width, int height, const std::array<PlaneView, 3>& planes) {
    RequireEvenSides(width, height);
    auto frame = VideoFrame::Allocate(width, height);
    CopyI420Into(*frame, planes);
    return frame;
}

void CopyI420Into(VideoFrame& frameRef, const std::array<PlaneView, 3>& planes) {
    VideoFrame* frame = &frameRef;
    const int width = frame->Width;
    const int height = frame->Height;
    RequireEvenSides(width, height);
    uint8_t* targets[3] = {frame->Y(), frame->U(), frame->V()};
    for (int p = 0; p < 3; ++p) {
        // The colour planes have half the width and half the rows of the Y plane.
        int rowBytes = p == 0 ? width : width / 2;
        int rows = p == 0 ? height : height / 2;
        const PlaneView& plane = planes[static_cast<size_t>(p)];
        // A stride below the row length, negative ones included, is refused. The check is made
        // plane by plane, so a bad U or V plane throws after the earlier planes have been written.
        if (!plane.Data || plane.Stride < rowBytes) {
            foundation::Throw(foundation::ErrorKind::InvalidArgument,
                              "an I420 plane is shorter than its rows");
        }
        // Without padding the whole plane is one block. Otherwise rows are copied singly: a
        // 642-wide picture with a colour stride of 324 copies 321 bytes and skips 3. The last
        // row's padding is never read.
        if (plane.Stride == rowBytes) {
            std::memcpy(targets[p], plane.Data, static_cast<size_t>(rowBytes) * rows);
            continue;
        }
        for (int row = 0; row < rows; ++row) {
            std::memcpy(targets[p] + static_cast<size_t>(row) * rowBytes,
                        plane.Data + static_cast<size_t>(row) * plane.Stride, static_cast<size_t>(rowBytes));
        }
    }
}

// Each four bytes hold two pixels as Y U Y V, hence the minimum stride of twice the width.
// `packed` must hold as many rows as the frame has; colour is averaged over each pair of rows.
void ConvertYuy2Into(VideoFrame& frame, const PlaneView& packed) {
    const int width = frame.Width;
    const int height = frame.Height;
    RequireEvenSides(width, height);
    if (!packed.Data || packed.Stride < width * 2) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "a YUY2 picture is shorter than its rows");
    }
    // The number of pixel pairs in a row, which is also the length of a U or V row; x below counts
    // pairs, not pixels.
    const int half = width / 2;
    for (int row = 0; row < height; row += 2) {
        const uint8_t* top = packed.Data + static_cast<size_t>(row) * packed.Stride;
        const uint8_t* bottom = top + packed.Stride;
        uint8_t* yTop = frame.Y() + static_cast<size_t>(row) * width;
        uint8_t* yBottom = yTop + width;
        uint8_t* u = frame.U() + static_cast<size_t>(row / 2) * half;
        uint8_t* v = frame.V() + static_cast<size_t>(row / 2) * half;
        int x = 0;
#if defined(__SSE2__)
        // Sixteen pixels of two rows at a time; the same arithmetic as the loop below
        // (_mm_avg_epu8 is the mean rounded up).
        const __m128i lowBytes = _mm_set1_epi16(0x00FF);
        const __m128i zero = _mm_setzero_si128();
        // Eight pairs fill two registers of source per row. At width 644 there are 322 pairs: this
        // loop handles 320 and the plain loop the last two, so nothing is read or written past the
        // row.
        for (; x + 8 <= half; x += 8) {
            const __m128i* a = reinterpret_cast<const __m128i*>(top + 4 * x);
            const __m128i* b = reinterpret_cast<const __m128i*>(bottom + 4 * x);
            __m128i a0 = _mm_loadu_si128(a), a1 = _mm_loadu_si128(a + 1);
            __m128i b0 = _mm_loadu_si128(b), b1 = _mm_loadu_si128(b + 1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(yTop + 2 * x),
                             _mm_packus_epi16(_mm_and_si128(a0, lowBytes), _mm_and_si128(a1, lowBytes)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(yBottom + 2 * x),
                             _mm_packus_epi16(_mm_and_si128(b0, lowBytes), _mm_and_si128(b1, lowBytes)));
            // Shifting drops the Y bytes and keeps U and V. The values are at most 255, so the
            // saturating pack leaves them unchanged.
            __m128i chromaTop = _mm_packus_epi16(_mm_srli_epi16(a0, 8), _mm_srli_epi16(a1, 8));
            __m128i chromaBottom = _mm_packus_epi16(_mm_srli_epi16(b0, 8), _mm_srli_epi16(b1, 8));
            __m128i chroma = _mm_avg_epu8(chromaTop, chromaBottom); // U V U V ...
            _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x),
                             _mm_packus_epi16(_mm_and_si128(chroma, lowBytes), zero));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x),
                             _mm_packus_epi16(_mm_srli_epi16(chroma, 8), zero));
        }
#endif
        for (; x < half; ++x) {
            const uint8_t* a = top + 4 * x;
            const uint8_t* b = bottom + 4 * x;
            yTop[2 * x] = a[0];
            yTop[2 * x + 1] = a[2];
            yBottom[2 * x] = b[0];
            yBottom[2 * x + 1] = b[2];
            // The sum is formed as int and cannot overflow a byte; 100 and 103 give 204 >> 1 =
            // 102.
            u[x] = static_cast<uint8_t>((a[1] + b[1] + 1) >> 1);
            v[x] = static_cast<uint8_t>((a[3] + b[3] + 1) >> 1);
        }
    }
}

std::shared_ptr<VideoFrame> FramePool::Take(int width, int height) {
    std::unique_ptr<VideoFrame> frame;
    {
        std::lock_guard lock(_mutex);
        // Frames of another size are freed on the way to a match, so the pool sheds old sizes
        // after a change of resolution.
        while (!_free.empty() && !frame) {
            std::unique_ptr<VideoFrame> candidate = std::move(_free.back());
            _free.pop_back();
            if (candidate->Width == width && candidate->Height == height) {
                frame = std::move(candidate);
            }
        }
    }
    if (!frame) {
        frame = std::make_unique<VideoFrame>();
        frame->Width = width;
        frame->Height = height;
        // One and a half bytes a pixel: 1280x720 needs 1382400. The cast makes the product a
        // size_t before it can overflow int.
        frame->Data.resize(static_cast<size_t>(width) * height * 3 / 2);
    }
    // The picture bytes of a reused frame are left as they were, so the caller must fill all of
    // it.
    frame->TimestampUs = 0;
    frame->Sequence = 0;
    // Held weakly so that a frame in use does not keep the pool alive. The pool itself must be
    // owned by a shared_ptr, or this pointer is empty and frames are never reused.
    std::weak_ptr<FramePool> pool = weak_from_this();
    VideoFrame* raw = frame.release();
    return std::shared_ptr<VideoFrame>(raw, [pool](VideoFrame* returned) {
        // Takes ownership first, so the frame is deleted here if the pool has already gone.
        std::unique_ptr<VideoFrame> owned(returned);
        if (auto alive = pool.lock()) {
            alive->Give(std::move(owned));
        }
    });
}

void FramePool::Give(std::unique_ptr<VideoFrame> frame) {
    std::lock_guard lock(_mutex);
    // With the pool full, the frame is freed when the parameter goes out of scope.
    if (_free.size() < kPooledFrames) {
        _free.push_back(std::move(frame));
    }
}

// Counts the frames waiting for reuse, not those still held by callers.
size_t FramePool::FreeFrames() const {
    std::lock_guard lock(_mutex);
    return _free.size();
}

} // namespace vek::hardware::gst
