// A control with a value in a range; a set value is kept within [Minimum, Maximum].
#pragma once

#include "platform/ui/Control.h"

namespace vek::ui {

class RangeBase : public Control {
public:
    double Minimum() const { return _minimum; }
    // Raises Maximum to the new minimum when it lies below it, then clamps the value.
    void Minimum(double value);
    double Maximum() const { return _maximum; }
    // A maximum below Minimum is taken as Minimum; then the value is clamped.
    void Maximum(double value);
    double Value() const { return _value; }
    // Clamped to [Minimum, Maximum]; a change raises ValueChanged (NaN is refused with InvalidArgument).
    void Value(double value);

    foundation::Event<DependencyObject*, const RangeBaseValueChangedEventArgs&> ValueChanged;

    std::string TypeName() const override { return "RangeBase"; }

protected:
    RangeBase(double minimum, double maximum) : _minimum(minimum), _maximum(maximum) {}

private:
    void SetValueClamped(double value);

    double _minimum;
    double _maximum;
    double _value = 0;
};

} // namespace vek::ui
