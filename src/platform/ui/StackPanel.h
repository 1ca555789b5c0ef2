// A panel that stacks its children vertically or horizontally with spacing between them.
#pragma once

#include "platform/ui/Panel.h"

namespace vek::ui {

class StackPanel : public Panel {
public:
    ui::Orientation Orientation() const { return _orientation; }
    void Orientation(ui::Orientation value);
    double Spacing() const { return _spacing; }
    void Spacing(double value);

    std::string TypeName() const override { return "StackPanel"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;
    void ArrangeOverride(foundation::Rect rect) override;

private:
    ui::Orientation _orientation = ui::Orientation::Vertical;
    double _spacing = 0;
};

} // namespace vek::ui
