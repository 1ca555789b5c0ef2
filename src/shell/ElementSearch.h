// Finding elements of the window's tree by name, by tag or by a test, in tree order.
#pragma once

#include "platform/ui/FrameworkElement.h"

#include <functional>
#include <memory>
#include <string>

namespace vek::shell {

// The first element (depth first, parents before children) for which `test` holds, or null.
std::shared_ptr<ui::UIElement> FindFirst(const std::shared_ptr<ui::UIElement>& root,
                                         const std::function<bool(const ui::UIElement&)>& test);
// Visits every element in tree order.
void ForEachElement(const std::shared_ptr<ui::UIElement>& root,
                    const std::function<void(const std::shared_ptr<ui::UIElement>&)>& visit);

std::shared_ptr<ui::UIElement> FindByName(const std::shared_ptr<ui::UIElement>& root,
                                          const std::string& name);
// The first radio button (else any element) whose Tag is `tag`.
std::shared_ptr<ui::UIElement> FindByTag(const std::shared_ptr<ui::UIElement>& root, const std::string& tag);

} // namespace vek::shell
