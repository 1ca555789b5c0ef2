// One zoom change: the wanted factor and how the camera moves to it.
#pragma once

namespace vek::media {

enum class ZoomTransitionMode { Auto = 0, Direct = 1, Smooth = 2 };

class ZoomSettings {
public:
    float Value() const { return _value; }
    void Value(float value) { _value = value; }
    ZoomTransitionMode Mode() const { return _mode; }
    void Mode(ZoomTransitionMode mode) { _mode = mode; }

private:
    float _value = 1.0f;
    ZoomTransitionMode _mode = ZoomTransitionMode::Auto;
};

} // namespace vek::media
