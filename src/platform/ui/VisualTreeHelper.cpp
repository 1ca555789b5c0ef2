#include "platform/ui/VisualTreeHelper.h"

namespace vek::ui {

namespace {
void Collect(const std::shared_ptr<UIElement>& element, foundation::Point point,
             std::vector<std::shared_ptr<UIElement>>& out) {
    if (!element || element->Visibility() != ui::Visibility::Visible || !element->IsHitTestVisible()) {
        return;
    }
    // A turned element and its children are drawn turned: test them where they are drawn.
    point = element->UndoOwnTurn(point);
    for (size_t i = element->VisualChildCount(); i-- > 0;) {
        Collect(element->VisualChild(i), point, out);
    }
    if (element->HitTestPoint(point)) {
        out.push_back(element);
    }
}
} // namespace

std::vector<std::shared_ptr<UIElement>>
VisualTreeHelper::FindElementsInHostCoordinates(foundation::Point point,
                                                const std::shared_ptr<UIElement>& subtree) {
    std::vector<std::shared_ptr<UIElement>> out;
    Collect(subtree, point, out);
    return out;
}

} // namespace vek::ui
