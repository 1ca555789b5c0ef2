/*
 * Walks JPEG markers for two purposes. ParseJpegLayout makes one pass up to the first scan and
 * collects sizes, sampling and the EXIF position; CoefficientBytes then works from those fields
 * alone. JpegEndFinder goes on through the scans to the end-of-image marker and keeps its place
 * between calls, since its data may still be growing. Both hop from segment to segment by the
 * length field, so markers inside a segment, such as those of an EXIF preview, are not taken for
 * the file's own.
 */
#include "platform/imaging/JpegLayout.h"

#include <algorithm>
#include <cstring>

namespace vek::imaging {

namespace {
bool Fail(std::string* whyNot, const char* reason) {
    if (whyNot != nullptr) {
        *whyNot = reason;
    }
    return false;
}

// 0xC4, 0xC8 and 0xCC lie in the range of the frame markers but mean other things (Huffman tables,
// a reserved code, arithmetic conditioning).
bool IsFrameMarker(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
} // namespace

uint64_t JpegLayout::CoefficientBytes() const {
    if (!Progressive && FirstScanComponents >= Components) {
        return 0;
    }
    // Each component is padded to whole MCUs: (blocks across one MCU) * (MCUs across the image).
    const uint64_t mcusX = (static_cast<uint64_t>(Width) + 8 * MaxH - 1) / (8 * MaxH);
    const uint64_t mcusY = (static_cast<uint64_t>(Height) + 8 * MaxV - 1) / (8 * MaxV);
    // For 4000x3000 in 4:2:0, MaxH and MaxV are 2 and SumHV is 4 + 1 + 1 = 6: 250 x 188 MCUs x 6
    // blocks x 64 coefficients x 2 bytes = 36096000 bytes. The 64-bit operands keep large sizes
    // from overflowing.
    return mcusX * mcusY * static_cast<uint64_t>(SumHV) * 64 * sizeof(int16_t);
}

std::optional<JpegLayout> ParseJpegLayout(std::span<const uint8_t> jpeg, std::string* whyNot) {
    const uint8_t* d = jpeg.data();
    const size_t n = jpeg.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) {
        Fail(whyNot, "the data does not start with a JPEG start-of-image marker");
        return std::nullopt;
    }
    JpegLayout layout;
    bool haveFrame = false;
    size_t pos = 2;
    while (true) {
        // Stray bytes between segments are skipped, as the decoder itself does.
        while (pos < n && d[pos] != 0xFF) {
            ++pos;
        }
        if (pos >= n) {
            Fail(whyNot, "the JPEG marker structure is broken or ends before the image data");
            return std::nullopt;
        }
        while (pos < n && d[pos] == 0xFF) { // fill bytes
            ++pos;
        }
        if (pos >= n) {
            Fail(whyNot, "the JPEG ends before the image data");
            return std::nullopt;
        }
        const uint8_t marker = d[pos];
        // The 0xFF right before the marker code; fill bytes ahead of it stay outside the segment.
        const size_t markerStart = pos - 1;
        ++pos;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // stand-alone markers
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00) {
            Fail(whyNot, "the JPEG has no image data before its end");
            return std::nullopt;
        }
        if (pos + 2 > n) {
            Fail(whyNot, "the JPEG ends inside a marker segment");
            return std::nullopt;
        }
        // The length counts its own two bytes, so less than 2 is impossible, and pos + length is
        // the segment's end.
        const size_t length = Be16(d + pos);
        if (length < 2 || pos + length > n) {
            Fail(whyNot, "a JPEG marker segment has a bad length");
            return std::nullopt;
        }
        const uint8_t* seg = d + pos + 2;
        const size_t segLen = length - 2;
        if (IsFrameMarker(marker)) {
            if (haveFrame) {
                Fail(whyNot, "the JPEG has more than one frame header");
                return std::nullopt;
            }
            if (segLen < 6) {
                Fail(whyNot, "the JPEG frame header is too short");
                return std::nullopt;
            }
            // Byte 0 is the sample precision. Height comes before width, then the component count
            // and three bytes for each component, whose second holds H in the high and V in the
            // low four bits: 0x22 is 2x2.
            layout.Height = Be16(seg + 1);
            layout.Width = Be16(seg + 3);
            layout.Components = seg[5];
            if (layout.Components < 1 || layout.Components > 4 || segLen < 6 + 3u * layout.Components) {
                Fail(whyNot, "the JPEG frame header has a bad component count");
                return std::nullopt;
            }
            for (int c = 0; c < layout.Components; ++c) {
                const int h = seg[6 + 3 * c + 1] >> 4;
                const int v = seg[6 + 3 * c + 1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4) {
                    Fail(whyNot, "the JPEG frame header has bad sampling factors");
                    return std::nullopt;
                }
                layout.MaxH = std::max(layout.MaxH, h);
                layout.MaxV = std::max(layout.MaxV, v);
                layout.SumHV += h * v;
            }
            layout.Progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            layout.Arithmetic = marker >= 0xC9;
            haveFrame = true;
        } else if (marker == 0xE1 && layout.Exif.empty() && segLen >= 6 &&
                   std::memcmp(seg, "Exif\0\0", 6) == 0) {
            // The span points into the caller's data, so the layout must not be used for EXIF
            // after that data is gone.
            layout.Exif = std::span<const uint8_t>(seg + 6, segLen - 6);
            layout.ExifSegmentOffset = markerStart;
            layout.ExifSegmentLength = pos + length - markerStart;
        } else if (marker == 0xE0 && markerStart == 2 && segLen >= 5 && std::memcmp(seg, "JFIF\0", 5) == 0) {
            // Only a JFIF segment directly after the start-of-image marker counts; with a length
            // of 16 the insert offset becomes 4 + 16 = 20.
            layout.ExifInsertOffset = pos + length;
        } else if (marker == 0xDA) {
            if (!haveFrame) {
                Fail(whyNot, "the JPEG image data comes before its frame header");
                return std::nullopt;
            }
            if (segLen < 1) {
                Fail(whyNot, "the JPEG scan header is too short");
                return std::nullopt;
            }
            layout.FirstScanComponents = seg[0];
            layout.ScanOffset = markerStart;
            if (layout.Width == 0 || layout.Height == 0) {
                Fail(whyNot, "the JPEG declares an empty image or a deferred height");
                return std::nullopt;
            }
            return layout;
        }
        pos += length;
    }
}

// Resumes at _pos, so `data` must begin with the same bytes on each call. _pos moves past a
// segment only once all of it has arrived; until then the next call reads its marker again. A
// broken finder stays broken.
std::optional<size_t> JpegEndFinder::Find(std::span<const uint8_t> data) {
    const uint8_t* d = data.data();
    const size_t n = data.size();
    if (_broken) {
        return std::nullopt;
    }
    if (_pos == 0) {
        if (n < 2) {
            return std::nullopt;
        }
        if (d[0] != 0xFF || d[1] != 0xD8) {
            _broken = true;
            return std::nullopt;
        }
        _pos = 2;
    }
    while (_pos < n) {
        if (_inScan) {
            // Entropy-coded data: 0xFF 0x00 is a stuffed byte and 0xFF 0xD0..D7 a restart
            // marker; any other marker ends the scan.
            if (d[_pos] != 0xFF) {
                ++_pos;
                continue;
            }
            // The byte after 0xFF decides, so _pos waits on the 0xFF until that byte arrives.
            if (_pos + 1 >= n) {
                return std::nullopt;
            }
            const uint8_t next = d[_pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                // A second 0xFF may itself begin the marker, so only one byte is passed.
                _pos += next == 0xFF ? 1 : 2;
                continue;
            }
            // _pos stays on the marker, which the segment code below reads: tables and another
            // scan may follow, as in a progressive file, or the end.
            _inScan = false;
            continue;
        }
        if (d[_pos] != 0xFF) {
            ++_pos; // stray bytes between segments, skipped as the decoder does
            continue;
        }
        size_t at = _pos;
        while (at < n && d[at] == 0xFF) {
            ++at;
        }
        if (at >= n) {
            return std::nullopt;
        }
        const uint8_t marker = d[at];
        if (marker == 0xD9) {
            return at + 1;
        }
        if (marker == 0x00 || marker == 0xD8) {
            _broken = true;
            return std::nullopt;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            _pos = at + 1;
            continue;
        }
        if (at + 3 > n) {
            return std::nullopt;
        }
        const size_t length = Be16(d + at + 1);
        if (length < 2) {
            _broken = true;
            return std::nullopt;
        }
        if (at + 1 + length > n) {
            return std::nullopt; // the segment has not all arrived
        }
        _pos = at + 1 + length;
        _inScan = marker == 0xDA;
    }
    return std::nullopt;
}

} // namespace vek::imaging
