// Brushes that elements paint with; the renderer reads the solid colour.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/DependencyObject.h"

namespace vek::ui {

class Brush : public DependencyObject {
public:
    std::string TypeName() const override { return "Brush"; }
};

class SolidColorBrush : public Brush {
public:
    SolidColorBrush() = default;
    explicit SolidColorBrush(ui::Color color) : _color(color) {}

    ui::Color Color() const { return _color; }
    void Color(ui::Color color) { _color = color; }
    std::string TypeName() const override { return "SolidColorBrush"; }

private:
    ui::Color _color{};
};

} // namespace vek::ui
