// A clickable content control; Click is raised only for a click the user could make.
#pragma once

#include "platform/ui/ContentControl.h"

namespace vek::ui {

class ButtonBase : public ContentControl {
public:
    ButtonBase();

    foundation::Event<DependencyObject*, const RoutedEventArgs&> Click;

    // A user's click: acts (and raises Click) only when the element is visible in the tree and
    // enabled (with its ancestors); returns whether it did.
    bool PerformClick();

    std::string TypeName() const override { return "ButtonBase"; }

protected:
    // What a click does before Click is raised (a radio button checks itself).
    virtual void OnClick() {}
    foundation::Thickness ContentPadding() const override { return {4, 4, 4, 4}; }
};

} // namespace vek::ui
