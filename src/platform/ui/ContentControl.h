// A control that shows one element as its content (a button's image, a page's root grid).
#pragma once

#include "platform/ui/Control.h"

namespace vek::ui {

class ContentControl : public Control {
public:
    ~ContentControl() override;

    std::shared_ptr<UIElement> Content() const { return _content; }
    // Throws InvalidArgument when the element already has another parent.
    void Content(std::shared_ptr<UIElement> content);

    size_t VisualChildCount() const override { return _content ? 1 : 0; }
    std::shared_ptr<UIElement> VisualChild(size_t index) const override;
    std::string TypeName() const override { return "ContentControl"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;
    void ArrangeOverride(foundation::Rect rect) override;
    // Space kept around the content (a button's padding).
    virtual foundation::Thickness ContentPadding() const { return {}; }

private:
    std::shared_ptr<UIElement> _content;
};

} // namespace vek::ui
