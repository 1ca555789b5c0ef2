/*
 * Draws rectangles, ellipses and textures through SDL, with the current transform applied to
 * coordinates and the current opacity to alpha. Rectangles and textures use SDL's plain calls
 * while the transform only moves or scales by positive factors; under a turn or mirror they become
 * two triangles, and ellipses are built from triangles in either case. Transform and opacity
 * accumulate, so a caller saves them before an element and restores them afterwards. Clearing
 * ignores both.
 */
#include "shell/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek::shell {

// A turn of 90 degrees about (10, 10) has c = 0, s = 1, E = 20 and F = 0, up to rounding, and
// takes (20, 10) to (10, 20): right of the pivot becomes below it.
Affine Affine::RotationAbout(double degrees, double cx, double cy) {
    double radians = degrees * std::numbers::pi / 180.0;
    double c = std::cos(radians);
    double s = std::sin(radians);
    // Translate to the pivot, turn, translate back.
    return {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

// The order matters: Translation(10, 0) * MirrorAbout(0) takes x = 3 to -3 and then to 7, while
// the reverse product gives -13.
Affine Affine::operator*(const Affine& m) const {
    return {A * m.A + C * m.B, B * m.A + D * m.B,     A * m.C + C * m.D,
            B * m.C + D * m.D, A * m.E + C * m.F + E, B * m.E + D * m.F + F};
}

foundation::Point Affine::Apply(double x, double y) const {
    return {A * x + C * y + E, B * x + D * y + F};
}

SDL_Color Painter::Apply(ui::Color color) const {
    // The added half rounds to nearest when the cast cuts off the fraction: 255 at opacity 0.5 is
    // 127.5 and becomes 128. Clamping comes first, so the top value 255.5 still fits as 255.
    auto alpha = static_cast<Uint8>(std::clamp(color.A * _opacity, 0.0, 255.0) + 0.5);
    return SDL_Color{color.R, color.G, color.B, alpha};
}

SDL_Vertex Painter::Vertex(double x, double y, SDL_Color color, float u, float v) const {
    foundation::Point p = _transform.Apply(x, y);
    return SDL_Vertex{SDL_FPoint{p.X, p.Y}, color, SDL_FPoint{u, v}};
}

// Without an index list, SDL takes each three vertices in turn as one triangle, so the count must
// be a multiple of three.
void Painter::Triangles(const std::vector<SDL_Vertex>& vertices, SDL_Texture* texture) {
    if (!vertices.empty()) {
        SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr,
                           0);
    }
}

void Painter::Clear(ui::Color color) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.R, color.G, color.B, color.A);
    SDL_RenderClear(_renderer);
}

void Painter::FillRect(const foundation::Rect& rect, ui::Color color) {
    SDL_Color c = Apply(color);
    if (c.a == 0 || rect.Width <= 0 || rect.Height <= 0) {
        return;
    }
    if (_transform.IsAxisAligned()) {
        foundation::Point p = _transform.Apply(rect.X, rect.Y);
        SDL_FRect r{p.X, p.Y, static_cast<float>(rect.Width * _transform.A),
                    static_cast<float>(rect.Height * _transform.D)};
        // An opaque fill replaces what lies below: the software renderer then fills instead of
        // blending every pixel.
        SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(_renderer, &r);
        return;
    }
    // Two triangles share the diagonal from the top left to the bottom right corner.
    double x0 = rect.X, y0 = rect.Y, x1 = rect.X + rect.Width, y1 = rect.Y + rect.Height;
    Triangles({Vertex(x0, y0, c), Vertex(x1, y0, c), Vertex(x1, y1, c), Vertex(x0, y0, c), Vertex(x1, y1, c),
               Vertex(x0, y1, c)});
}

// The side strips leave out the corners, which the top and bottom strips already cover; a
// translucent colour would look denser where strips overlap. With height 40 and t = 2 the sides
// are 36 high. If t reaches half the height, nothing is left for them and FillRect skips them.
void Painter::StrokeRect(const foundation::Rect& rect, ui::Color color, double t) {
    FillRect(foundation::Rect(rect.X, rect.Y, rect.Width, t), color);
    FillRect(foundation::Rect(rect.X, rect.Y + rect.Height - t, rect.Width, t), color);
    FillRect(foundation::Rect(rect.X, rect.Y + t, t, rect.Height - 2 * t), color);
    FillRect(foundation::Rect(rect.X + rect.Width - t, rect.Y + t, t, rect.Height - 2 * t), color);
}

namespace {
// Shared by fill and stroke so that their outer edges coincide. Each segment spans 5.625 degrees;
// at a radius of 100 the straight edge strays from the true circle by about 0.12.
constexpr int kEllipseSegments = 64;
}

void Painter::FillEllipse(const foundation::Rect& b, ui::Color color) {
    SDL_Color c = Apply(color);
    if (c.a == 0 || b.Width <= 0 || b.Height <= 0) {
        return;
    }
    double cx = b.X + b.Width / 2.0, cy = b.Y + b.Height / 2.0, rx = b.Width / 2.0, ry = b.Height / 2.0;
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(kEllipseSegments * 3);
    // A fan around the centre: each segment starts at the angle where the one before ended, and
    // the last ends at the full turn, which closes the shape.
    for (int i = 0; i < kEllipseSegments; ++i) {
        double a0 = 2 * std::numbers::pi * i / kEllipseSegments;
        double a1 = 2 * std::numbers::pi * (i + 1) / kEllipseSegments;
        vertices.push_back(Vertex(cx, cy, c));
        vertices.push_back(Vertex(cx + rx * std::cos(a0), cy + ry * std::sin(a0), c));
        vertices.push_back(Vertex(cx + rx * std::cos(a1), cy + ry * std::sin(a1), c));
    }
    Triangles(vertices);
}

void Painter::StrokeEllipse(const foundation::Rect& b, ui::Color color, double thickness) {
    SDL_Color c = Apply(color);
    if (c.a == 0 || b.Width <= 0 || b.Height <= 0 || thickness <= 0) {
        return;
    }
    // The stroke lies inside the bounds, as a shape's stroke does.
    double cx = b.X + b.Width / 2.0, cy = b.Y + b.Height / 2.0;
    double outerX = b.Width / 2.0, outerY = b.Height / 2.0;
    // A stroke thicker than the radius fills up to the centre: width 10 and thickness 8 give an
    // inner radius of 0. A negative radius would put the inner edge on the opposite side.
    double innerX = std::max(0.0, outerX - thickness), innerY = std::max(0.0, outerY - thickness);
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(kEllipseSegments * 6);
    for (int i = 0; i < kEllipseSegments; ++i) {
        double a0 = 2 * std::numbers::pi * i / kEllipseSegments;
        double a1 = 2 * std::numbers::pi * (i + 1) / kEllipseSegments;
        SDL_Vertex o0 = Vertex(cx + outerX * std::cos(a0), cy + outerY * std::sin(a0), c);
        SDL_Vertex o1 = Vertex(cx + outerX * std::cos(a1), cy + outerY * std::sin(a1), c);
        SDL_Vertex i0 = Vertex(cx + innerX * std::cos(a0), cy + innerY * std::sin(a0), c);
        SDL_Vertex i1 = Vertex(cx + innerX * std::cos(a1), cy + innerY * std::sin(a1), c);
        // Each segment is a four-cornered piece of the ring, cut from o0 to i1 into two triangles,
        // hence the six vertices reserved for each.
        vertices.insert(vertices.end(), {o0, o1, i1, o0, i1, i0});
    }
    Triangles(vertices);
}

void Painter::DrawTexture(SDL_Texture* texture, const foundation::Rect& d, const foundation::Rect& source) {
    if (texture == nullptr || d.Width <= 0 || d.Height <= 0) {
        return;
    }
    auto alpha = static_cast<Uint8>(std::clamp(_opacity, 0.0, 1.0) * 255 + 0.5);
    if (alpha == 0) {
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (_transform.IsAxisAligned()) {
        SDL_SetTextureAlphaMod(texture, alpha);
        foundation::Point p = _transform.Apply(d.X, d.Y);
        SDL_FRect r{p.X, p.Y, static_cast<float>(d.Width * _transform.A),
                    static_cast<float>(d.Height * _transform.D)};
        if (source == foundation::Rect(0, 0, 1, 1)) {
            SDL_RenderCopyF(_renderer, texture, nullptr, &r);
        } else {
            int w = 0, h = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
            // Fractions become whole texture pixels: for a texture 640 wide, X = 0.25 and Width =
            // 0.5 select 320 pixels starting at 160.
            SDL_Rect s{static_cast<int>(source.X * w + 0.5), static_cast<int>(source.Y * h + 0.5),
                       static_cast<int>(source.Width * w + 0.5), static_cast<int>(source.Height * h + 0.5)};
            SDL_RenderCopyF(_renderer, texture, &s, &r);
        }
        return;
    }
    // Here the opacity travels in the vertex colour, so the modulation left by an earlier plain
    // copy is set back to full. White leaves the texture's own colours unchanged.
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_Color c{255, 255, 255, alpha};
    double x0 = d.X, y0 = d.Y, x1 = d.X + d.Width, y1 = d.Y + d.Height;
    // Geometry takes texture coordinates as fractions, so the source needs no conversion to
    // pixels.
    double u0 = source.X, v0 = source.Y, u1 = source.X + source.Width, v1 = source.Y + source.Height;
    Triangles({Vertex(x0, y0, c, u0, v0), Vertex(x1, y0, c, u1, v0), Vertex(x1, y1, c, u1, v1),
               Vertex(x0, y0, c, u0, v0), Vertex(x1, y1, c, u1, v1), Vertex(x0, y1, c, u0, v1)},
              texture);
}

} // namespace vek::shell
