/*
 * Keeps at most one visual child and lays it out inside the padding. Measuring adds the padding to
 * the child's desired size, and arranging takes it off the given rectangle again.
 */
#include "platform/ui/ContentControl.h"

#include <algorithm>

namespace vek::ui {

ContentControl::~ContentControl() {
    // Other references may keep the content alive after the control, so it must not go on pointing
    // to this parent.
    if (_content) {
        DetachChild(*_content);
    }
}

void ContentControl::Content(std::shared_ptr<UIElement> content) {
    // Without this return, the element could be detached below as the old content while still
    // being the new one.
    if (content == _content) {
        return;
    }
    if (content) {
        AttachChild(*content); // throws before anything changes when it has another parent
    }
    if (_content) {
        DetachChild(*_content);
    }
    _content = std::move(content);
    InvalidateLayout();
}

std::shared_ptr<UIElement> ContentControl::VisualChild(size_t index) const {
    return index == 0 ? _content : nullptr;
}

foundation::Size ContentControl::MeasureOverride(foundation::Size available) {
    foundation::Thickness pad = ContentPadding();
    double padW = pad.Left + pad.Right;
    double padH = pad.Top + pad.Bottom;
    if (!_content) {
        // An empty control still asks for its padding.
        return foundation::Size(padW, padH);
    }
    // Clamped at zero: an available width of 5 with padding of 4 on both sides would otherwise
    // give -3.
    _content->Measure(foundation::Size(std::max(0.0, static_cast<double>(available.Width) - padW),
                                       std::max(0.0, static_cast<double>(available.Height) - padH)));
    foundation::Size desired = _content->DesiredSize();
    return foundation::Size(desired.Width + padW, desired.Height + padH);
}

void ContentControl::ArrangeOverride(foundation::Rect rect) {
    if (!_content) {
        return;
    }
    foundation::Thickness pad = ContentPadding();
    _content->Arrange(foundation::Rect(rect.X + pad.Left, rect.Y + pad.Top,
                                       std::max(0.0, rect.Width - pad.Left - pad.Right),
                                       std::max(0.0, rect.Height - pad.Top - pad.Bottom)));
}

} // namespace vek::ui
