// A button that is one choice of a group: a click checks it and unchecks the others of its group.
#pragma once

#include "platform/ui/ButtonBase.h"

namespace vek::ui {

class RadioButton : public ButtonBase {
public:
    // Buttons with the same non-empty GroupName under one root form a group; buttons without a
    // GroupName form a group with their siblings that have none.
    const std::string& GroupName() const { return _groupName; }
    void GroupName(std::string name) { _groupName = std::move(name); }

    bool IsChecked() const { return _checked; }
    // Checking unchecks the others of the group.
    void IsChecked(bool value);

    foundation::Event<DependencyObject*, const RoutedEventArgs&> Checked;
    foundation::Event<DependencyObject*, const RoutedEventArgs&> Unchecked;

    std::string TypeName() const override { return "RadioButton"; }

protected:
    void OnClick() override;
    foundation::Size MeasureOverride(foundation::Size available) override;
    void ArrangeOverride(foundation::Rect rect) override;

private:
    void SetChecked(bool value);
    bool InGroupWith(const RadioButton& other) const;

    std::string _groupName;
    bool _checked = false;
};

} // namespace vek::ui
