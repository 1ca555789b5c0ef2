// A panel that places each child at its attached Left/Top (plus its Margin) at its own size.
#pragma once

#include "platform/ui/Panel.h"

namespace vek::ui {

class Canvas : public Panel {
public:
    static void SetLeft(UIElement& element, double left);
    static void SetTop(UIElement& element, double top);
    static void SetLeft(const std::shared_ptr<UIElement>& element, double left) { SetLeft(*element, left); }
    static void SetTop(const std::shared_ptr<UIElement>& element, double top) { SetTop(*element, top); }
    static double GetLeft(const UIElement& element) { return element._attached.Left; }
    static double GetTop(const UIElement& element) { return element._attached.Top; }

    std::string TypeName() const override { return "Canvas"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;
    void ArrangeOverride(foundation::Rect rect) override;
};

} // namespace vek::ui
