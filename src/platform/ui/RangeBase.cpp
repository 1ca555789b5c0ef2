/*
 * Keeps a value inside its range: each setter refuses NaN, then goes through SetValueClamped,
 * which stores and announces real changes.
 */
#include "platform/ui/RangeBase.h"

#include "platform/foundation/PlatformError.h"

#include <algorithm>
#include <cmath>

namespace vek::ui {

namespace {
void CheckNumber(double value, const char* what) {
    if (std::isnan(value)) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, std::string(what) + " cannot be NaN");
    }
}
} // namespace

void RangeBase::Minimum(double value) {
    CheckNumber(value, "Minimum");
    _minimum = value;
    // std::clamp needs minimum <= maximum. With range 0 to 100 and value 50, Minimum(120) moves
    // maximum and value to 120.
    _maximum = std::max(_maximum, _minimum);
    SetValueClamped(_value);
}

void RangeBase::Maximum(double value) {
    CheckNumber(value, "Maximum");
    _maximum = std::max(value, _minimum);
    SetValueClamped(_value);
}

void RangeBase::Value(double value) {
    CheckNumber(value, "Value");
    SetValueClamped(value);
}

void RangeBase::SetValueClamped(double value) {
    double clamped = std::clamp(value, _minimum, _maximum);
    if (clamped == _value) {
        return;
    }
    double old = _value;
    _value = clamped;
    // Keeps the control alive should a handler release it.
    auto keep = weak_from_this().lock();
    ValueChanged.Raise(this, RangeBaseValueChangedEventArgs(old, clamped));
}

} // namespace vek::ui
