// Draws an element tree with SDL: panels, buttons (enabled and pressed looks), radio buttons, the
// slider, text, images, shapes and the live preview, with the opacity and turn the animation kit
// has reached. It also tells whether anything it would draw has changed since the last frame.
#pragma once

#include "platform/ui/UIElement.h"
#include "shell/Painter.h"
#include "shell/PreviewTexture.h"
#include "shell/TextureCache.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek::shell {

class ElementRenderer {
public:
    ElementRenderer(SDL_Renderer* renderer, FontSet& fonts, TextureCache::PathResolver resolve);

    // Draws `root` over a cleared picture of `width` x `height` (layout must be current).
    void Render(const std::shared_ptr<ui::UIElement>& root, int width, int height);

    // A digest of everything the picture of `root` depends on (layout, visible properties, the
    // newest preview frame, running animations). The same digest means the same picture.
    uint64_t Signature(const std::shared_ptr<ui::UIElement>& root, int width, int height) const;

    // The shell's line over the preview area (empty: none), drawn on top of the page.
    void StateLine(std::string text) { _stateLine = std::move(text); }
    const std::string& StateLine() const { return _stateLine; }

    // Pixels per page unit of the target (2 on a doubled display). Text is rasterised at the
    // target's pixels so that it stays sharp; its size on the page does not change.
    void PixelDensity(double density) { _density = density > 0 ? density : 1; }
    double PixelDensity() const { return _density; }

    // The button the pointer holds down, drawn with the pressed look.
    void Pressed(const ui::UIElement* element) { _pressed = element; }
    const ui::UIElement* Pressed() const { return _pressed; }

    TextureCache& Textures() { return _textures; }
    // How many frames have been drawn; for the benchmark and tests of "no redraw".
    uint64_t FramesDrawn() const { return _framesDrawn; }
    // How many preview frames were uploaded.
    uint64_t PreviewUploads() const { return _previewUploads; }

private:
    void DrawElement(const ui::UIElement& element, bool enabledAncestors);
    void DrawPreview(const ui::UIElement& element, const foundation::Rect& rect);
    void DrawStateLine(int width, int height);
    // `text` at `pixelSize` page units, rasterised at the pixel density; its size in page units.
    struct Glyphs {
        SDL_Texture* Texture = nullptr;
        double Width = 0;
        double Height = 0;
    };
    Glyphs Text(const std::string& text, int pixelSize);

    Painter _painter;
    TextureCache _textures;
    PreviewTexture _preview;
    const ui::UIElement* _pressed = nullptr;
    std::string _stateLine;
    double _density = 1;
    uint64_t _framesDrawn = 0;
    uint64_t _previewUploads = 0;
};

} // namespace vek::shell
