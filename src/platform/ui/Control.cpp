/*
 * Works out the effective enabled state by walking up the visual ancestors: one disabled Control
 * is enough, and elements that are not Controls are passed over.
 */
#include "platform/ui/Control.h"

namespace vek::ui {

bool Control::IsEnabledInTree() const {
    for (const UIElement* element = this; element != nullptr; element = element->VisualParent()) {
        if (auto* control = dynamic_cast<const Control*>(element); control != nullptr && !control->_enabled) {
            return false;
        }
    }
    return true;
}

void Control::FontSize(double value) {
    _fontSize = value;
    InvalidateLayout();
}

} // namespace vek::ui
