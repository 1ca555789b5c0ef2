/*
 * Opens the font file on demand, once for each pixel size, and keeps the handles for as long as
 * the set lives.
 */
#include "shell/FontSet.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace vek::shell {

FontSet::FontSet(std::string path) : _path(std::move(path)) {}

// Rounds to the nearest whole pixel before clamping: 12.5 gives 13, and 2.0 gives 4.
int FontSet::PixelSize(double fontSize) {
    return std::clamp(static_cast<int>(std::lround(fontSize)), 4, 400);
}

TTF_Font* FontSet::At(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto it = _fonts.find(pixelSize);
    if (it == _fonts.end()) {
        FontHandle font(TTF_OpenFont(_path.c_str(), pixelSize));
        if (!font && !_reported) {
            _reported = true;
            std::cerr << "vek-camera: cannot open the font " << _path << ": " << SdlError() << "\n";
        }
        // A failed open is stored as a null handle too, so that size is not tried again.
        it = _fonts.emplace(pixelSize, std::move(font)).first;
    }
    return it->second.get();
}

foundation::Size FontSet::Measure(const std::string& text, double fontSize) {
    TTF_Font* font = At(PixelSize(fontSize));
    if (font == nullptr) {
        // The platform's own estimate.
        return foundation::Size(0.6 * fontSize * text.size(), 1.33 * fontSize);
    }
    // Empty text has no width but keeps the font's line height.
    int width = 0;
    int height = TTF_FontHeight(font);
    if (!text.empty()) {
        TTF_SizeUTF8(font, text.c_str(), &width, &height);
    }
    return foundation::Size(width, height);
}

} // namespace vek::shell
