// Point, Size and Rect with single-precision fields: computations widen to double and round on store.
#pragma once

namespace vek::foundation {

struct Point {
    float X = 0;
    float Y = 0;
    Point() = default;
    // Rounds each double to the nearest float, so a stored 0.1 no longer equals the double 0.1.
    // Equality compares the stored floats exactly, with no tolerance.
    Point(double x, double y) : X(static_cast<float>(x)), Y(static_cast<float>(y)) {}
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float Width = 0;
    float Height = 0;
    Size() = default;
    Size(double width, double height) : Width(static_cast<float>(width)), Height(static_cast<float>(height)) {}
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    Rect() = default;
    // The last two arguments are an extent, not the opposite corner; negative ones are stored as
    // given.
    Rect(double x, double y, double width, double height)
        : X(static_cast<float>(x)), Y(static_cast<float>(y)), Width(static_cast<float>(width)),
          Height(static_cast<float>(height)) {}
    float Left() const { return X; }
    float Top() const { return Y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Unlike the types above, this keeps doubles and has no constructor: braces fill Left, Top, Right,
// Bottom in order, so {5} sets Left alone.
struct Thickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};

} // namespace vek::foundation
