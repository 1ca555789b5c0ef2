// An element that lays out a collection of children.
#pragma once

#include "platform/ui/FrameworkElement.h"
#include "platform/ui/UIElementCollection.h"

namespace vek::ui {

// The children live in the collection, and the visual tree reads them from there through
// VisualChildCount and VisualChild.
class Panel : public FrameworkElement {
public:
    Panel() : _children(*this) {}

    UIElementCollection& Children() { return _children; }
    const UIElementCollection& Children() const { return _children; }

    size_t VisualChildCount() const override { return _children.Size(); }
    std::shared_ptr<UIElement> VisualChild(size_t index) const override;
    std::string TypeName() const override { return "Panel"; }

private:
    friend class UIElementCollection;
    // Private, but open to the collection as a friend, so that it can attach and detach elements
    // on the panel's behalf.
    void Adopt(UIElement& child) { AttachChild(child); }
    void Release(UIElement& child) { DetachChild(child); }

    UIElementCollection _children;
};

} // namespace vek::ui
