// How the camera focuses: the focus mode and the range it searches.
#pragma once

namespace vek::media {

enum class FocusMode { Auto = 0, Single = 1, Continuous = 2, Manual = 3 };
enum class AutoFocusRange { FullRange = 0, Macro = 1, Normal = 2 };

class FocusSettings {
public:
    FocusMode Mode() const { return _mode; }
    void Mode(FocusMode mode) { _mode = mode; }
    media::AutoFocusRange AutoFocusRange() const { return _range; }
    void AutoFocusRange(media::AutoFocusRange range) { _range = range; }

private:
    FocusMode _mode = FocusMode::Auto;
    media::AutoFocusRange _range = media::AutoFocusRange::FullRange;
};

} // namespace vek::media
