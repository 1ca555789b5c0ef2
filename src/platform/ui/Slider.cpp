/*
 * Maps pointer positions to slider values and back to a fraction of the range.
 * SetValueFromPosition turns a window point into a fraction, and SetValueFromUser snaps the result
 * to a step before RangeBase stores it.
 */
#include "platform/ui/Slider.h"

#include "platform/foundation/PlatformError.h"

#include <algorithm>
#include <cmath>

namespace vek::ui {

void Slider::StepFrequency(double value) {
    // 0 is a continuous slider: user input takes any value in the range.
    if (!(value >= 0)) {
        // The negated comparison above catches NaN as well.
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "StepFrequency cannot be negative");
    }
    _step = value;
}

void Slider::Orientation(ui::Orientation value) {
    _orientation = value;
    InvalidateLayout();
}

void Slider::SetValueFromUser(double value) {
    // NaN from input is dropped here, where Value would throw.
    if (std::isnan(value)) {
        return;
    }
    if (_step == 0) {
        Value(std::clamp(value, Minimum(), Maximum()));
        return;
    }
    // Steps count from Minimum, not zero. With range 10 to 20 and step 4, 17 snaps to 18, while 20
    // rounds to 22 and is clamped back to 20.
    double steps = std::round((value - Minimum()) / _step);
    Value(std::clamp(Minimum() + steps * _step, Minimum(), Maximum()));
}

void Slider::SetValueFromPosition(foundation::Point windowPosition) {
    foundation::Rect rect = LayoutRect();
    windowPosition = FromWindow(windowPosition); // where the slider is drawn, turned or not
    double fraction;
    if (_orientation == ui::Orientation::Horizontal) {
        fraction = rect.Width > 0 ? (windowPosition.X - rect.X) / rect.Width : 0;
        if (FlowDirection() == ui::FlowDirection::RightToLeft) {
            fraction = 1 - fraction;
        }
    } else {
        // A vertical slider grows upwards.
        fraction = rect.Height > 0 ? 1 - (windowPosition.Y - rect.Y) / rect.Height : 0;
    }
    // A point beyond either end of the track gives that end's value.
    fraction = std::clamp(fraction, 0.0, 1.0);
    SetValueFromUser(Minimum() + fraction * (Maximum() - Minimum()));
}

double Slider::Fraction() const {
    double range = Maximum() - Minimum();
    // An empty range gives 0 instead of dividing by zero.
    return range > 0 ? (Value() - Minimum()) / range : 0;
}

foundation::Size Slider::MeasureOverride(foundation::Size available) {
    constexpr double kLength = 120;
    constexpr double kThickness = 32;
    if (_orientation == ui::Orientation::Horizontal) {
        // Unlimited space gives the default length; less space than that shortens the slider.
        return foundation::Size(
            std::isinf(available.Width) ? kLength : std::min<double>(kLength, available.Width), kThickness);
    }
    return foundation::Size(
        kThickness, std::isinf(available.Height) ? kLength : std::min<double>(kLength, available.Height));
}

} // namespace vek::ui
