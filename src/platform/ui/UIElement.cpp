/*
 * Implements what elements share: parent links, layout, taps, and animated opacity and rotation.
 * Nothing ticks: a track stores its end values and times, and TrackValue works out the present
 * value from the dispatcher's clock on each read, closing the track once its time is up. Measure
 * and Arrange handle collapsed elements themselves and pass the others to the overridable cores.
 * Walks up the parent links serve tap bubbling, visibility checks and the conversion of window
 * positions.
 */
#include "platform/ui/UIElement.h"

#include "platform/foundation/PlatformError.h"
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vek::ui {

UIElement::UIElement() = default;

UIElement::~UIElement() = default;

void UIElement::Visibility(ui::Visibility value) {
    if (value != _visibility) {
        _visibility = value;
        InvalidateLayout();
    }
}

foundation::TimePoint UIElement::Now() const {
    auto dispatcher = Dispatcher();
    return dispatcher ? dispatcher->Now() : foundation::TimePoint{};
}

// Reading can change state: the first read at or after the end stores the target in base and
// clears active, which is why the tracks and base values are mutable.
double UIElement::TrackValue(Track& track, double& base) const {
    if (!track.active) {
        return base;
    }
    auto now = Now();
    // During the delay the element keeps the value it had when the animation was started.
    if (now < track.begin) {
        return track.from;
    }
    if (track.duration <= foundation::TimeSpan::zero() || now >= track.begin + track.duration) {
        base = track.to;
        track.active = false;
        return base;
    }
    // Linear: a fade from 0.2 to 1.0 over 200 ms shows 0.2 + 0.8 * 0.25 = 0.4 after 50 ms.
    double t = static_cast<double>((now - track.begin).count()) / static_cast<double>(track.duration.count());
    return track.from + (track.to - track.from) * t;
}

void UIElement::StartTrack(Track& track, double& base, bool isOpacity, double target, double durationMs,
                           double delayMs) {
    if (isOpacity) {
        target = std::clamp(target, 0.0, 1.0);
    }
    // Read before the track is overwritten, so an animation that replaces a running one carries on
    // from the value now shown instead of jumping.
    double present = TrackValue(track, base);
    if (!Dispatcher()) {
        // Without a clock there is nothing to animate with: jump to the target.
        track.active = false;
        base = target;
        return;
    }
    auto toSpan = [](double ms) {
        // Negative times count as zero; 1.5 ms becomes 15,000 clock units.
        return foundation::TimeSpan(static_cast<int64_t>(std::llround(std::max(0.0, ms) * 10'000.0)));
    };
    track.active = true;
    track.from = present;
    track.to = target;
    track.begin = Now() + toSpan(delayMs);
    track.duration = toSpan(durationMs);
    base = target; // where the element ends, whatever happens to the clock
}

double UIElement::Opacity() const {
    return TrackValue(_fade, _opacity);
}

void UIElement::Opacity(double value) {
    // The track must be stopped as well, since an active one takes precedence over the base value
    // on reads.
    _fade.active = false;
    _opacity = std::clamp(value, 0.0, 1.0);
}

double UIElement::RotationAngle() const {
    return TrackValue(_turn, _rotation);
}

void UIElement::RotationAngle(double degrees) {
    _turn.active = false;
    _rotation = degrees;
}

void UIElement::RenderTransformOrigin(foundation::Point origin) {
    if (!std::isfinite(origin.X) || !std::isfinite(origin.Y)) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "a render-transform origin must be finite");
    }
    _renderTransformOrigin = origin;
}

foundation::Point UIElement::RotationPivot() const {
    foundation::Rect r = LayoutRect();
    // A 40 by 20 element at (100, 50) with origin (0.5, 0.5) and no rotation centre offset turns
    // about (120, 60).
    return foundation::Point(
        r.X + static_cast<double>(_renderTransformOrigin.X) * r.Width + _rotationCenter.X,
        r.Y + static_cast<double>(_renderTransformOrigin.Y) * r.Height + _rotationCenter.Y);
}

foundation::Point UIElement::UndoOwnTurn(foundation::Point point) const {
    double angle = RotationAngle();
    if (angle == 0) {
        return point;
    }
    // Drawn turned clockwise (y grows downwards) about the pivot: turn back the other way.
    foundation::Point pivot = RotationPivot();
    double radians = -angle * std::numbers::pi / 180.0;
    double c = std::cos(radians), s = std::sin(radians);
    double dx = static_cast<double>(point.X) - pivot.X;
    double dy = static_cast<double>(point.Y) - pivot.Y;
    // With a 90 degree turn about (0, 0), c is 0 and s is -1, so the drawn point (0, 10) goes back
    // to (10, 0).
    return foundation::Point(pivot.X + c * dx - s * dy, pivot.Y + s * dx + c * dy);
}

foundation::Point UIElement::FromWindow(foundation::Point windowPosition) const {
    std::vector<const UIElement*> chain;
    for (const UIElement* element = this; element != nullptr; element = element->_parent) {
        chain.push_back(element);
    }
    foundation::Point point = windowPosition;
    // Outermost ancestor first: each pivot is given in coordinates where the turns above it are
    // already undone, so another order would give wrong positions.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        point = (*it)->UndoOwnTurn(point);
    }
    return point;
}

bool UIElement::AnimationsRunning() const {
    // Called for their side effect: a track stays active until a read notices that its time is up.
    TrackValue(_fade, _opacity);
    TrackValue(_turn, _rotation);
    return _fade.active || _turn.active;
}

void UIElement::RaiseTapped(foundation::Point windowPosition) {
    TappedRoutedEventArgs args(windowPosition);
    // Keep each element alive while its handlers run: a handler may rebuild the tree.
    for (UIElement* element = this; element != nullptr;) {
        auto keep = element->weak_from_this().lock();
        element->Tapped.Raise(element, args);
        if (args.Handled) {
            break;
        }
        // The parent is read after the handlers have run, so if one of them detaches this element,
        // the tap goes no further up.
        element = element->_parent;
    }
}

foundation::Rect UIElement::LayoutRect() const {
    detail::EnsureWindowLayout();
    return _layoutRect;
}

bool UIElement::HitTestPoint(foundation::Point p) const {
    if (!HasHitTestContent()) {
        return false;
    }
    foundation::Rect r = LayoutRect();
    // Right and bottom edges are excluded, so neighbours sharing an edge never both claim a point:
    // X 10 with width 20 holds 10 but not 30.
    return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height;
}

bool UIElement::IsVisibleInTree() const {
    for (const UIElement* element = this; element != nullptr; element = element->_parent) {
        if (element->_visibility != ui::Visibility::Visible) {
            return false;
        }
    }
    return true;
}

void UIElement::Measure(foundation::Size available) {
    // The core is not called, so the children of a collapsed element keep the sizes of their last
    // measure.
    if (_visibility == ui::Visibility::Collapsed) {
        _desiredSize = {};
        return;
    }
    _desiredSize = MeasureCore(available);
}

void UIElement::Arrange(foundation::Rect slot) {
    if (_visibility == ui::Visibility::Collapsed) {
        _layoutRect = foundation::Rect(slot.X, slot.Y, 0, 0);
        return;
    }
    ArrangeCore(slot);
}

foundation::Size UIElement::MeasureCore(foundation::Size) {
    return {};
}

void UIElement::ArrangeCore(foundation::Rect slot) {
    _layoutRect = slot;
}

void UIElement::InvalidateLayout() const {
    detail::MarkLayoutDirty();
}

// All checks come before the link is set, so a refused child leaves the tree as it was. The link
// is a plain pointer and does not keep the parent alive.
void UIElement::AttachChild(UIElement& child) {
    if (&child == this) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "an element cannot contain itself");
    }
    if (child._parent != nullptr) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument,
                          "the " + child.TypeName() + " is already the child of another element");
    }
    // A cycle would make the walks up the parent links endless.
    for (UIElement* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
        if (ancestor == &child) {
            foundation::Throw(foundation::ErrorKind::InvalidArgument,
                              "an element cannot contain its ancestor");
        }
    }
    child._parent = this;
    InvalidateLayout();
}

void UIElement::DetachChild(UIElement& child) {
    // A child that belongs to another parent keeps its link.
    if (child._parent == this) {
        child._parent = nullptr;
    }
    InvalidateLayout();
}

} // namespace vek::ui
