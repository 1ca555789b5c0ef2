// The layout pass: measures and arranges a tree into the space given, so that every element has
// its ActualWidth/ActualHeight and its LayoutRect in window coordinates. Collapsed elements take
// no space.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/UIElement.h"

namespace vek::ui {

void UpdateLayout(UIElement& root, foundation::Size available);

namespace detail {
// A property or the tree changed: the window's layout must run again before it is read.
void MarkLayoutDirty() noexcept;
bool LayoutDirty() noexcept;
// Runs the current window's layout when it is out of date (and not already running).
void EnsureWindowLayout();
} // namespace detail

} // namespace vek::ui
