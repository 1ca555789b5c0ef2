// The one TrueType font of the shell at the sizes asked for, shared by drawing and by the text
// measure the layout uses, so that laid-out text and drawn text agree.
#pragma once

#include "platform/foundation/Geometry.h"
#include "shell/SdlHandles.h"

#include <map>
#include <string>

namespace vek::shell {

class FontSet {
public:
    // SDL_ttf must be initialised while the set lives.
    explicit FontSet(std::string path);

    // The font at `pixelSize` (clamped to 4..400), or null when the file cannot be opened (said
    // once on standard error).
    TTF_Font* At(int pixelSize);
    // The size of one line of `text` as drawn at `fontSize`.
    foundation::Size Measure(const std::string& text, double fontSize);

    static int PixelSize(double fontSize);

private:
    std::string _path;
    std::map<int, FontHandle> _fonts;
    bool _reported = false;
};

} // namespace vek::shell
