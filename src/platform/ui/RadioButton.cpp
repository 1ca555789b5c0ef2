/*
 * Keeps at most one button of a group checked as buttons are clicked or set. IsChecked(true)
 * collects the radio buttons under the root, unchecks those InGroupWith accepts, then checks
 * itself; SetChecked raises the events.
 */
#include "platform/ui/RadioButton.h"

#include <algorithm>
#include <vector>

namespace vek::ui {

namespace {
const UIElement* RootOf(const UIElement& element) {
    const UIElement* root = &element;
    while (root->VisualParent() != nullptr) {
        root = root->VisualParent();
    }
    return root;
}

// Depth-first, so buttons nested in other elements are found too.
void CollectRadioButtons(const UIElement& element, std::vector<RadioButton*>& out) {
    for (size_t i = 0; i < element.VisualChildCount(); ++i) {
        auto child = element.VisualChild(i);
        if (!child) {
            continue;
        }
        if (auto* radio = dynamic_cast<RadioButton*>(child.get())) {
            out.push_back(radio);
        }
        CollectRadioButtons(*child, out);
    }
}
} // namespace

bool RadioButton::InGroupWith(const RadioButton& other) const {
    if (&other == this || other._groupName != _groupName) {
        return false;
    }
    if (_groupName.empty()) {
        // Two parentless buttons would compare equal, hence the null test.
        return other.VisualParent() == VisualParent() && VisualParent() != nullptr;
    }
    return RootOf(other) == RootOf(*this);
}

void RadioButton::SetChecked(bool value) {
    if (value == _checked) {
        return;
    }
    _checked = value;
    // Holds the button while handlers run, in case one drops the last other reference. The state
    // is already stored, so handlers read the new value.
    auto keep = weak_from_this().lock();
    (value ? Checked : Unchecked).Raise(this, RoutedEventArgs{});
}

void RadioButton::IsChecked(bool value) {
    if (value) {
        std::vector<RadioButton*> all;
        CollectRadioButtons(*RootOf(*this), all);
        // The others go first, so their Unchecked events precede this button's Checked.
        for (RadioButton* other : all) {
            if (InGroupWith(*other)) {
                other->SetChecked(false);
            }
        }
    }
    SetChecked(value);
}

void RadioButton::OnClick() {
    // Clicking a checked button leaves it checked.
    IsChecked(true);
}

// The check circle sits left of the content.
foundation::Size RadioButton::MeasureOverride(foundation::Size available) {
    constexpr double kCircle = 28;
    foundation::Size content = ButtonBase::MeasureOverride(
        foundation::Size(std::max(0.0, available.Width - kCircle), available.Height));
    // With 100 available the content is offered 72; content of 50 by 20 then gives 78 by 32.
    return foundation::Size(content.Width + kCircle, std::max<double>(content.Height, 32));
}

void RadioButton::ArrangeOverride(foundation::Rect rect) {
    constexpr double kCircle = 28;
    ButtonBase::ArrangeOverride(
        foundation::Rect(rect.X + kCircle, rect.Y, std::max(0.0, rect.Width - kCircle), rect.Height));
}

} // namespace vek::ui
