/*
 * Applies margins, explicit sizes and alignment around the content layout that subclasses supply.
 * MeasureCore removes the margins from the space offered, asks MeasureOverride for the content
 * size and adds the margins back. ArrangeCore later reads that result through DesiredSize, picks
 * the final rect within the slot and passes it to ArrangeOverride. The property setters invalidate
 * the layout so that both passes can take new values into account.
 */
#include "platform/ui/FrameworkElement.h"

#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek::ui {

namespace {
constexpr double kAuto = std::numeric_limits<double>::quiet_NaN();

// Negative lengths count as zero in layout, though the Width and Height getters still return the
// value that was set.
double Positive(double value) {
    return std::isnan(value) ? 0.0 : std::max(0.0, value);
}

// NaN never equals itself, so a plain comparison would treat setting an automatic size again as a
// change and invalidate the layout.
bool SameLength(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
} // namespace

FrameworkElement::FrameworkElement() : _width(kAuto), _height(kAuto) {}

void FrameworkElement::Width(double value) {
    if (!SameLength(value, _width)) {
        _width = value;
        InvalidateLayout();
    }
}

void FrameworkElement::Height(double value) {
    if (!SameLength(value, _height)) {
        _height = value;
        InvalidateLayout();
    }
}

void FrameworkElement::Margin(foundation::Thickness value) {
    if (!(value == _margin)) {
        _margin = value;
        InvalidateLayout();
    }
}

void FrameworkElement::HorizontalAlignment(ui::HorizontalAlignment value) {
    _hAlign = value;
    InvalidateLayout();
}

void FrameworkElement::VerticalAlignment(ui::VerticalAlignment value) {
    _vAlign = value;
    InvalidateLayout();
}

double FrameworkElement::ActualWidth() const {
    return LayoutRect().Width;
}

double FrameworkElement::ActualHeight() const {
    return LayoutRect().Height;
}

foundation::Uri FrameworkElement::BaseUri() const {
    return _baseUri ? *_baseUri : foundation::Uri("ms-appx:///");
}

FrameworkElement* FrameworkElement::Parent() const {
    // Null both for an element without a visual parent and for one whose parent is not a
    // FrameworkElement.
    return dynamic_cast<FrameworkElement*>(VisualParent());
}

std::shared_ptr<FrameworkElement> FrameworkElement::FindName(std::string_view name) {
    if (_name == name) {
        return std::dynamic_pointer_cast<FrameworkElement>(shared_from_this());
    }
    // Depth first: a child's whole subtree is searched before its next sibling. A child that is
    // not a FrameworkElement is skipped together with whatever lies below it.
    for (size_t i = 0; i < VisualChildCount(); ++i) {
        if (auto child = std::dynamic_pointer_cast<FrameworkElement>(VisualChild(i))) {
            if (auto found = child->FindName(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

foundation::Size FrameworkElement::MeasureCore(foundation::Size available) {
    double marginW = _margin.Left + _margin.Right;
    double marginH = _margin.Top + _margin.Bottom;
    double innerW = std::max(0.0, static_cast<double>(available.Width) - marginW);
    double innerH = std::max(0.0, static_cast<double>(available.Height) - marginH);
    // An explicit size replaces the space offered, even when it is larger. With 200 available,
    // margins of 10 on both sides and Width 50, the content is measured at 50 rather than 180, and
    // the element asks for 70.
    if (!std::isnan(_width)) {
        innerW = Positive(_width);
    }
    if (!std::isnan(_height)) {
        innerH = Positive(_height);
    }
    foundation::Size natural = MeasureOverride(foundation::Size(innerW, innerH));
    double w = std::isnan(_width) ? natural.Width : Positive(_width);
    double h = std::isnan(_height) ? natural.Height : Positive(_height);
    return foundation::Size(w + marginW, h + marginH);
}

void FrameworkElement::ArrangeCore(foundation::Rect slot) {
    double x = slot.X + _margin.Left;
    double y = slot.Y + _margin.Top;
    double availW = std::max(0.0, static_cast<double>(slot.Width) - _margin.Left - _margin.Right);
    double availH = std::max(0.0, static_cast<double>(slot.Height) - _margin.Top - _margin.Bottom);
    // DesiredSize includes the margins MeasureCore added, so they come off again before the
    // comparison with availW.
    double desiredW = std::max(0.0, static_cast<double>(DesiredSize().Width) - _margin.Left - _margin.Right);
    double desiredH = std::max(0.0, static_cast<double>(DesiredSize().Height) - _margin.Top - _margin.Bottom);

    // An explicit width wins over Stretch and is not cut to the slot; a content-sized width is.
    double w = !std::isnan(_width)                           ? Positive(_width)
               : _hAlign == ui::HorizontalAlignment::Stretch ? availW
                                                             : std::min(desiredW, availW);
    double h = !std::isnan(_height)                        ? Positive(_height)
               : _vAlign == ui::VerticalAlignment::Stretch ? availH
                                                           : std::min(desiredH, availH);
    switch (_hAlign) {
    case ui::HorizontalAlignment::Left:
        break;
    case ui::HorizontalAlignment::Right:
        x += availW - w;
        break;
    case ui::HorizontalAlignment::Center:
    case ui::HorizontalAlignment::Stretch:
        // A stretched element without an explicit width fills availW, so the shift is zero; with
        // one, it is centred. For a slot 200 wide at x 0, margins 10 left and 20 right and Width
        // 50, availW is 170 and x becomes 10 + 60 = 70.
        x += (availW - w) / 2;
        break;
    }
    switch (_vAlign) {
    case ui::VerticalAlignment::Top:
        break;
    case ui::VerticalAlignment::Bottom:
        y += availH - h;
        break;
    case ui::VerticalAlignment::Center:
    case ui::VerticalAlignment::Stretch:
        y += (availH - h) / 2;
        break;
    }
    foundation::Rect rect(x, y, w, h);
    SetLayoutRect(rect);
    ArrangeOverride(rect);
}

foundation::Size FrameworkElement::MeasureOverride(foundation::Size) {
    return {};
}

void FrameworkElement::ArrangeOverride(foundation::Rect) {}

} // namespace vek::ui
