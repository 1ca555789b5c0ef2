#include "platform/ui/ButtonBase.h"

namespace vek::ui {

ButtonBase::ButtonBase() {
    SetDefaultAlignment(ui::HorizontalAlignment::Left, ui::VerticalAlignment::Center);
}

bool ButtonBase::PerformClick() {
    if (!IsVisibleInTree() || !IsEnabledInTree()) {
        return false;
    }
    auto keep = weak_from_this().lock(); // a handler may drop the last other reference
    OnClick();
    Click.Raise(this, RoutedEventArgs{});
    return true;
}

} // namespace vek::ui
