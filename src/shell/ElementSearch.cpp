/*
 * Walks the element tree by recursion, a parent before its children and the children in index
 * order. The lookups by name and by tag only supply a test to the general search, which unwinds at
 * the first match, while the visiting walk covers the whole tree. A null root ends a branch
 * quietly.
 */
#include "shell/ElementSearch.h"

#include "platform/ui/RadioButton.h"

namespace vek::shell {

void ForEachElement(const std::shared_ptr<ui::UIElement>& root,
                    const std::function<void(const std::shared_ptr<ui::UIElement>&)>& visit) {
    if (!root) {
        return;
    }
    visit(root);
    // Counted after the parent's visit and not read again, so visiting a child should leave its
    // parent's child list alone.
    size_t count = root->VisualChildCount();
    for (size_t i = 0; i < count; ++i) {
        ForEachElement(root->VisualChild(i), visit);
    }
}

std::shared_ptr<ui::UIElement> FindFirst(const std::shared_ptr<ui::UIElement>& root,
                                         const std::function<bool(const ui::UIElement&)>& test) {
    if (!root) {
        return nullptr;
    }
    if (test(*root)) {
        return root;
    }
    size_t count = root->VisualChildCount();
    for (size_t i = 0; i < count; ++i) {
        if (auto found = FindFirst(root->VisualChild(i), test)) {
            return found;
        }
    }
    return nullptr;
}

std::shared_ptr<ui::UIElement> FindByName(const std::shared_ptr<ui::UIElement>& root,
                                          const std::string& name) {
    // Otherwise an empty name would match the first element whose Name is empty.
    if (name.empty()) {
        return nullptr;
    }
    return FindFirst(root, [&](const ui::UIElement& e) {
        auto* fe = dynamic_cast<const ui::FrameworkElement*>(&e);
        return fe != nullptr && fe->Name() == name;
    });
}

std::shared_ptr<ui::UIElement> FindByTag(const std::shared_ptr<ui::UIElement>& root, const std::string& tag) {
    // A radio button deep in the tree wins over another kind of element with the same tag nearer
    // the root.
    auto radio = FindFirst(root, [&](const ui::UIElement& e) {
        auto* button = dynamic_cast<const ui::RadioButton*>(&e);
        return button != nullptr && button->Tag() == tag;
    });
    if (radio) {
        return radio;
    }
    return FindFirst(root, [&](const ui::UIElement& e) {
        auto* fe = dynamic_cast<const ui::FrameworkElement*>(&e);
        return fe != nullptr && fe->Tag() == tag;
    });
}

} // namespace vek::shell
