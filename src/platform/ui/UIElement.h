// The base of every visual element: visibility, opacity and rotation (both animatable), taps,
// and the place layout gave it in the window.
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Event.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/DependencyObject.h"
#include "platform/ui/ElementEnums.h"
#include "platform/ui/RoutedEventArgs.h"

#include <cstddef>
#include <memory>

namespace vek::ui {

class AnimationSet;
class Grid;
class Canvas;

class UIElement : public DependencyObject {
public:
    UIElement();
    ~UIElement() override;

    ui::Visibility Visibility() const { return _visibility; }
    void Visibility(ui::Visibility value);

    // The opacity shown now (0..1): a running fade's present value, else the set value. Setting it
    // ends a running fade.
    double Opacity() const;
    void Opacity(double value);

    // Degrees of turn shown now: a running rotation's present value, else the set value. Setting it
    // ends a running rotation.
    double RotationAngle() const;
    void RotationAngle(double degrees);
    // The point the element turns about, in the element's own coordinates, measured from its
    // render-transform origin.
    foundation::Point RotationCenter() const { return _rotationCenter; }
    void RotationCenter(foundation::Point center) { _rotationCenter = center; }
    // Where the element's turn is anchored, relative to its size: (0, 0) the top-left corner (the
    // default), (0.5, 0.5) its centre, as markup writes RenderTransformOrigin="0.5,0.5".
    foundation::Point RenderTransformOrigin() const { return _renderTransformOrigin; }
    void RenderTransformOrigin(foundation::Point origin);
    // The point the element turns about now, in window coordinates before any turn: its layout
    // rectangle's corner, plus the origin's share of its size, plus the rotation centre.
    foundation::Point RotationPivot() const;
    // A window position expressed in this element's layout coordinates: the turns of its
    // ancestors and its own, as they are drawn now, undone. What hit-testing and tap positions
    // measure against, so a turned element takes input where it is drawn.
    foundation::Point FromWindow(foundation::Point windowPosition) const;
    // Undoes only this element's own present turn (a point in its parent's layout coordinates).
    foundation::Point UndoOwnTurn(foundation::Point point) const;

    // False lets taps fall through the element (and its children) to what lies beneath.
    bool IsHitTestVisible() const { return _hitTestVisible; }
    void IsHitTestVisible(bool value) { _hitTestVisible = value; }

    // Raised by RaiseTapped on the element, then on each ancestor until a handler sets Handled.
    foundation::Event<DependencyObject*, const TappedRoutedEventArgs&> Tapped;
    void RaiseTapped(foundation::Point windowPosition);

    // Position and size relative to the window after the last layout (runs a pending layout of
    // the window first).
    foundation::Rect LayoutRect() const;
    // The size the last measure asked for, margins included.
    foundation::Size DesiredSize() const { return _desiredSize; }
    // It and all its ancestors are Visible.
    bool IsVisibleInTree() const;

    // The element that holds this one (panel, content control, frame), or null.
    UIElement* VisualParent() const { return _parent; }
    virtual size_t VisualChildCount() const { return 0; }
    virtual std::shared_ptr<UIElement> VisualChild(size_t) const { return nullptr; }

    // Whether a tap inside the layout rect lands on this element itself (a panel without
    // background lets taps through to what lies beneath).
    virtual bool HasHitTestContent() const { return false; }
    // Whether a tap lands on the element itself (its shape, by default the layout rect when it has
    // hit-test content). The point is in the element's layout coordinates (see FromWindow).
    virtual bool HitTestPoint(foundation::Point layoutPosition) const;

    // A fade or rotation of this element is still moving at the dispatcher clock's present time.
    bool AnimationsRunning() const;

    // Layout (see Layout.h): measure with the space offered, margins included; arrange into a
    // slot given in window coordinates.
    void Measure(foundation::Size available);
    void Arrange(foundation::Rect slot);
    // Marks the window's layout out of date (property or tree change).
    void InvalidateLayout() const;

    std::string TypeName() const override { return "UIElement"; }

protected:
    virtual foundation::Size MeasureCore(foundation::Size available);
    virtual void ArrangeCore(foundation::Rect slot);
    void SetLayoutRect(foundation::Rect rect) { _layoutRect = rect; }

    // Tree links: a child has one parent; the parent clears the link when it lets go or dies.
    void AttachChild(UIElement& child);
    void DetachChild(UIElement& child);

private:
    friend class AnimationSet;
    friend class Grid;
    friend class Canvas;
    friend class VisualTreeHelper;

    struct Track {
        bool active = false;
        double from = 0;
        double to = 0;
        foundation::TimePoint begin{};    // when the value starts to move (start + delay)
        foundation::TimeSpan duration{0}; // zero jumps at `begin`
    };
    double TrackValue(Track& track, double& base) const;
    void StartTrack(Track& track, double& base, bool isOpacity, double target, double durationMs,
                    double delayMs);
    foundation::TimePoint Now() const;

    struct Attached {
        int Row = 0;
        int Column = 0;
        int RowSpan = 1;
        int ColumnSpan = 1;
        double Left = 0;
        double Top = 0;
    };

    ui::Visibility _visibility = ui::Visibility::Visible;
    mutable double _opacity = 1.0;
    mutable double _rotation = 0.0;
    mutable Track _fade;
    mutable Track _turn;
    foundation::Point _rotationCenter{};
    foundation::Point _renderTransformOrigin{};
    bool _hitTestVisible = true;
    UIElement* _parent = nullptr;
    foundation::Rect _layoutRect{};
    foundation::Size _desiredSize{};
    Attached _attached;
};

} // namespace vek::ui
