// A slider: a range control the user drags; user input snaps to StepFrequency (0: no snapping).
#pragma once

#include "platform/ui/RangeBase.h"

namespace vek::ui {

class Slider : public RangeBase {
public:
    Slider() : RangeBase(0, 100) {}

    double StepFrequency() const { return _step; }
    void StepFrequency(double value);
    ui::Orientation Orientation() const { return _orientation; }
    void Orientation(ui::Orientation value);

    // The user moved the thumb to `value`: snapped to the nearest step from Minimum (unless the step
    // is 0), then set.
    void SetValueFromUser(double value);
    // The user pressed at a window position: the value under it along the track.
    void SetValueFromPosition(foundation::Point windowPosition);
    // Where along the track (0..1) the present value lies, for the renderer.
    double Fraction() const;

    std::string TypeName() const override { return "Slider"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;

private:
    double _step = 1.0;
    ui::Orientation _orientation = ui::Orientation::Horizontal;
};

} // namespace vek::ui
