/*
 * Sizes a text block by its text and font size alone, ignoring the space offered, so lines are not
 * wrapped. A process-wide measurer does the work when one is installed; otherwise an estimate
 * does.
 */
#include "platform/ui/TextBlock.h"

#include <algorithm>
#include <mutex>

namespace vek::ui {

namespace {
std::mutex measurerMutex;
TextBlock::TextMeasurer& Measurer() {
    static TextBlock::TextMeasurer measurer;
    return measurer;
}

foundation::Size EstimateText(const std::string& text, double fontSize) {
    // Count code points, not bytes, and lines.
    size_t lines = 1;
    size_t longest = 0;
    size_t current = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if ((c & 0xC0) != 0x80) {
            // UTF-8 continuation bytes are skipped, so a two-byte letter counts once.
            ++current;
        }
    }
    longest = std::max(longest, current);
    // For "ab", a newline and "abc" at size 10: 3 * 10 * 0.6 = 18 wide, 2 * 10 * 1.33 = 26.6 high.
    return foundation::Size(static_cast<double>(longest) * fontSize * 0.6,
                            static_cast<double>(lines) * fontSize * 1.33);
}
} // namespace

void TextBlock::SetTextMeasurer(TextMeasurer measurer) {
    std::lock_guard lock(measurerMutex);
    Measurer() = std::move(measurer);
}

void TextBlock::Text(std::string text) {
    if (text != _text) {
        _text = std::move(text);
        InvalidateLayout();
    }
}

void TextBlock::FontSize(double value) {
    _fontSize = value;
    InvalidateLayout();
}

foundation::Size TextBlock::MeasureOverride(foundation::Size) {
    TextMeasurer measurer;
    {
        std::lock_guard lock(measurerMutex);
        // Copied so that the measurer runs without holding the lock.
        measurer = Measurer();
    }
    return measurer ? measurer(_text, _fontSize) : EstimateText(_text, _fontSize);
}

} // namespace vek::ui
