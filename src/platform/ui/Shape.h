// A drawn shape with a stroke and a fill.
#pragma once

#include "platform/ui/FrameworkElement.h"

namespace vek::ui {

// Holds the brushes and stroke width that describe a shape. Brushes are held by shared pointer, so
// several shapes can use one.
class Shape : public FrameworkElement {
public:
    std::shared_ptr<Brush> Stroke() const { return _stroke; }
    void Stroke(std::shared_ptr<Brush> brush) { _stroke = std::move(brush); }
    std::shared_ptr<Brush> Fill() const { return _fill; }
    void Fill(std::shared_ptr<Brush> brush) { _fill = std::move(brush); }
    double StrokeThickness() const { return _strokeThickness; }
    void StrokeThickness(double value) { _strokeThickness = value; }

    std::string TypeName() const override { return "Shape"; }

protected:
    // Either brush is enough: an outline without a fill still counts as content, whatever its
    // thickness.
    bool HasHitTestContent() const override { return _fill != nullptr || _stroke != nullptr; }

private:
    std::shared_ptr<Brush> _stroke;
    std::shared_ptr<Brush> _fill;
    double _strokeThickness = 1.0;
};

} // namespace vek::ui
