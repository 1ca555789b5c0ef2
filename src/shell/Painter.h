// Drawing primitives over an SDL renderer with a current transform (turns, mirrors) and opacity:
// axis-aligned work goes through SDL's plain calls, turned work through SDL_RenderGeometry.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/Color.h"
#include "shell/SdlHandles.h"

#include <vector>

namespace vek::shell {

// x' = A*x + C*y + E, y' = B*x + D*y + F.
struct Affine {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

    static Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // Clockwise turn by `degrees` (y grows downwards) about (cx, cy).
    static Affine RotationAbout(double degrees, double cx, double cy);
    // Mirror left to right about the vertical line x = cx.
    static Affine MirrorAbout(double cx) { return {-1, 0, 0, 1, 2 * cx, 0}; }

    // this after `inner`: first inner, then this.
    Affine operator*(const Affine& inner) const;
    foundation::Point Apply(double x, double y) const;
    bool IsAxisAligned() const { return B == 0 && C == 0 && A > 0 && D > 0; }
};

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer) : _renderer(renderer) {}

    SDL_Renderer* Renderer() const { return _renderer; }

    void Clear(ui::Color color);

    // Save/restore of the transform and opacity around an element.
    struct State {
        Affine Transform;
        double Opacity = 1;
    };
    State Save() const { return {_transform, _opacity}; }
    void Restore(const State& state) {
        _transform = state.Transform;
        _opacity = state.Opacity;
    }
    void Transform(const Affine& inner) { _transform = _transform * inner; }
    const Affine& CurrentTransform() const { return _transform; }
    void MultiplyOpacity(double factor) { _opacity *= factor; }
    double Opacity() const { return _opacity; }

    void FillRect(const foundation::Rect& rect, ui::Color color);
    void StrokeRect(const foundation::Rect& rect, ui::Color color, double thickness);
    void FillEllipse(const foundation::Rect& bounds, ui::Color color);
    void StrokeEllipse(const foundation::Rect& bounds, ui::Color color, double thickness);
    // Draws the whole texture into `destination`, tinted by the opacity.
    // `source` is the part of the texture to draw, in fractions of its size (all of it by default).
    void DrawTexture(SDL_Texture* texture, const foundation::Rect& destination,
                     const foundation::Rect& source = foundation::Rect(0, 0, 1, 1));

private:
    SDL_Color Apply(ui::Color color) const;
    void Triangles(const std::vector<SDL_Vertex>& vertices, SDL_Texture* texture = nullptr);
    SDL_Vertex Vertex(double x, double y, SDL_Color color, float u = 0, float v = 0) const;

    SDL_Renderer* _renderer;
    Affine _transform;
    double _opacity = 1;
};

} // namespace vek::shell
