// The markup loader behind Application::LoadComponent.
//
// The markup is XML in the style of XAML. Elements are named by type: Page, Grid, StackPanel,
// Canvas, Button, RadioButton, Slider, TextBlock, Image, CaptureElement, Ellipse, and
// <Grid.RowDefinitions>/<Grid.ColumnDefinitions> holding RowDefinition Height=".." /
// ColumnDefinition Width=".." ("Auto", "2*", "*", "48"). A panel takes any number of child
// elements, a button one (its Content), a TextBlock its text. Attributes set properties:
//   x:Name, Tag, Width, Height ("Auto" = automatic), Margin ("8" or "l,t,r,b"),
//   HorizontalAlignment, VerticalAlignment, Visibility, Opacity, IsHitTestVisible,
//   RenderTransformOrigin ("0.5,0.5": where a turn is anchored, relative to the size), FlowDirection,
//   Background, Foreground, Fill, Stroke (named colour, "#RRGGBB" or "#AARRGGBB"),
//   StrokeThickness, Orientation, Spacing, Minimum, Maximum, Value, StepFrequency, Text, FontSize,
//   TextAlignment, Content (text content of a button), GroupName, IsChecked, IsEnabled, Source
//   (a URI or a path resolved against the markup's URI), Stretch, Grid.Row, Grid.Column,
//   Grid.RowSpan, Grid.ColumnSpan, Canvas.Left, Canvas.Top.
// `x:ConnectionId="N"` (or `ConnectionId="N"`) marks an element to hand to the component's
// IComponentConnector::Connect(N, element). xmlns*, x:Class, mc:* and d:* attributes are ignored.
// An XML error, an unknown element type, an unknown attribute or a bad value fails with
// PlatformError(InvalidArgument) naming the markup, line and column.
#pragma once

#include "platform/foundation/Uri.h"
#include "platform/ui/DependencyObject.h"
#include "platform/ui/UIElement.h"

#include <memory>
#include <string_view>

namespace vek::ui {

class MarkupLoader {
public:
    // Loads `text` (the content of the markup at `baseUri`) into `component` as LoadComponent does.
    static void LoadInto(DependencyObject& component, std::string_view text, const foundation::Uri& baseUri);
    // Parses markup whose root is an element (not a Page) and returns it, without connecting.
    static std::shared_ptr<UIElement> Parse(std::string_view text, const foundation::Uri& baseUri);
};

} // namespace vek::ui
