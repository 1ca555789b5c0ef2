// The enumerations of the element tree, with the platform's member names and numbers.
#pragma once

#include <cstdint>

namespace vek::ui {

enum class Visibility : int32_t { Visible = 0, Collapsed = 1 };
enum class FlowDirection : int32_t { LeftToRight = 0, RightToLeft = 1 };
// Numbers differ between the alignment enums: 0 is Left here but Center in TextAlignment, so a
// cast from one to the other changes the meaning.
enum class HorizontalAlignment : int32_t { Left = 0, Center = 1, Right = 2, Stretch = 3 };
enum class VerticalAlignment : int32_t { Top = 0, Center = 1, Bottom = 2, Stretch = 3 };
enum class Orientation : int32_t { Vertical = 0, Horizontal = 1 };
enum class NavigationCacheMode : int32_t { Disabled = 0, Required = 1, Enabled = 2 };
enum class Stretch : int32_t { None = 0, Fill = 1, Uniform = 2, UniformToFill = 3 };
// Start shares 1 with Left, and End shares 2 with Right. A stored value can't tell the two names
// apart, and a switch can't have a case for both.
enum class TextAlignment : int32_t {
    Center = 0,
    Left = 1,
    Start = 1,
    Right = 2,
    End = 2,
    Justify = 3,
    DetectFromContent = 4
};
enum class GridUnitType : int32_t { Auto = 0, Pixel = 1, Star = 2 };
enum class NavigationMode : int32_t { New = 0, Back = 1, Forward = 2, Refresh = 3 };

} // namespace vek::ui
