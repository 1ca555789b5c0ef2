#include "platform/ui/Image.h"

#include "platform/ui/BitmapSource.h"

#include <algorithm>
#include <cmath>

namespace vek::ui {

void Image::Source(std::shared_ptr<ImageSource> source) {
    _source = std::move(source);
    InvalidateLayout();
}

void Image::Stretch(ui::Stretch value) {
    _stretch = value;
    InvalidateLayout();
}

foundation::Size Image::MeasureOverride(foundation::Size available) {
    auto bitmap = std::dynamic_pointer_cast<BitmapSource>(_source);
    if (!bitmap || bitmap->PixelWidth() <= 0 || bitmap->PixelHeight() <= 0) {
        return {};
    }
    double w = bitmap->PixelWidth();
    double h = bitmap->PixelHeight();
    if (_stretch == ui::Stretch::None) {
        return foundation::Size(w, h);
    }
    bool finiteW = !std::isinf(available.Width);
    bool finiteH = !std::isinf(available.Height);
    if (!finiteW && !finiteH) {
        return foundation::Size(w, h);
    }
    double sx = finiteW ? available.Width / w : INFINITY;
    double sy = finiteH ? available.Height / h : INFINITY;
    double scale =
        _stretch == ui::Stretch::UniformToFill && finiteW && finiteH ? std::max(sx, sy) : std::min(sx, sy);
    if (_stretch == ui::Stretch::Fill && finiteW && finiteH) {
        return available;
    }
    return foundation::Size(w * scale, h * scale);
}

} // namespace vek::ui
