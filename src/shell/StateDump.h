// The `dump` of the automation interface: one JSON object per line for each element of the
// window, then one for the page's state.
#pragma once

#include "platform/ui/UIElement.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vek::shell {

// The element lines ({"element": NAME, "type": TYPE, ...}) for every element, in tree order; an
// unnamed one has the name "" and tells its place: "parent" (the parent's name, or its type when
// it has none) and "index" (its index among the parent's children). Bytes that are not UTF-8
// are written as \xNN.
std::vector<std::string> DumpElements(const std::shared_ptr<ui::UIElement>& root);
// The page line ({"page": {...}}) from the page's own state dump; {"page": null} without a page.
// Throws PlatformError(General) when the page's dump is not a JSON object.
std::string DumpPage(const std::shared_ptr<ui::UIElement>& page);

// Both, each line ended by a newline.
void WriteDump(std::ostream& out, const std::shared_ptr<ui::UIElement>& root,
               const std::shared_ptr<ui::UIElement>& page);

} // namespace vek::shell
