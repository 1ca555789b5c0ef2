/*
 * Draws the page's element tree and an optional state line through SDL, and computes a digest that
 * tells whether the picture would change. AppWindow asks for Signature first and calls Render only
 * when the value differs from the last drawn one, so whatever the drawing reads has to enter the
 * digest too. Both walk the tree from the root, parents before children. DrawElement carries
 * opacity and transform in the shared painter state, saving it on entry and restoring it on exit.
 * The state line, pixel density and pressed element are members used by both walks, so they must
 * be set before either runs.
 */
#include "shell/ElementRenderer.h"

#include "platform/ui/AnimationSet.h"
#include "platform/ui/BitmapSource.h"
#include "platform/ui/ButtonBase.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace vek::shell {

using foundation::Rect;
using ui::Color;

namespace {

constexpr Color kWindowBackground{0xFF, 0x10, 0x10, 0x10};
constexpr Color kPreviewBackground{0xFF, 0x00, 0x00, 0x00};
// Alpha comes first, so the button colours are translucent and let the page show through.
constexpr Color kButtonFace{0x40, 0x30, 0x30, 0x30};
constexpr Color kButtonPressed{0xA0, 0x80, 0x80, 0x80};
constexpr Color kButtonBorder{0x60, 0xFF, 0xFF, 0xFF};
constexpr Color kAccent{0xFF, 0x00, 0xB4, 0xFF};
constexpr Color kTrack{0x90, 0xFF, 0xFF, 0xFF};
constexpr double kDisabledOpacity = 0.4;

// Empty for a null brush as well as for a brush of another kind; callers then draw nothing or take
// a default colour.
std::optional<Color> SolidColor(const std::shared_ptr<ui::Brush>& brush) {
    if (auto solid = std::dynamic_pointer_cast<ui::SolidColorBrush>(brush)) {
        return solid->Color();
    }
    return std::nullopt;
}

// Uniform placement of a picture of w x h in `rect`.
Rect Fit(int w, int h, const Rect& rect, ui::Stretch stretch) {
    // A picture without a size would divide by zero below.
    if (w <= 0 || h <= 0) {
        return rect;
    }
    if (stretch == ui::Stretch::Fill) {
        return rect;
    }
    // Scale 1 stays for the remaining stretch mode: the picture keeps its own size, centred. For
    // 200 x 100 in a 100 x 100 rect, Uniform takes min(0.5, 1) and gives 100 x 50 placed 25 down;
    // UniformToFill takes max(0.5, 1) and gives 200 x 100 starting 50 left of the rect.
    double scale = 1;
    if (stretch == ui::Stretch::Uniform) {
        scale = std::min(rect.Width / w, rect.Height / h);
    } else if (stretch == ui::Stretch::UniformToFill) {
        scale = std::max(rect.Width / w, rect.Height / h);
    }
    double width = w * scale;
    double height = h * scale;
    return Rect(rect.X + (rect.Width - width) / 2, rect.Y + (rect.Height - height) / 2, width, height);
}

// Enough precision for a digest: floats as their bit patterns.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    // The shifts of the running value make the result depend on order, so two values that trade
    // places normally give another digest.
    void Add(uint64_t v) { value ^= v + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2); }
    void Add(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(const std::string& text) { Add(static_cast<uint64_t>(std::hash<std::string>{}(text))); }
    // Identity only: a change inside the object behind the pointer has to be added separately.
    void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void Add(const Rect& r) {
        Add(static_cast<double>(r.X));
        Add(static_cast<double>(r.Y));
        Add(static_cast<double>(r.Width));
        Add(static_cast<double>(r.Height));
    }
    void Add(const std::shared_ptr<ui::Brush>& brush) {
        auto color = SolidColor(brush);
        // The added 1 keeps a colour whose four bytes are all zero (digest input 1) apart from no
        // solid colour (input 0). The sum is 64 bits wide, so 0xFFFFFFFF + 1 does not wrap.
        Add(color
                ? (uint64_t(color->A) << 24 | uint64_t(color->R) << 16 | uint64_t(color->G) << 8 | color->B) +
                      1
                : uint64_t(0));
    }
};

// Has to cover each property that DrawElement reads. One left out here could change without the
// window being redrawn until something else changes.
void DigestElement(const ui::UIElement& element, const ui::UIElement* pressed, Digest& d) {
    d.Add(&element);
    d.Add(static_cast<uint64_t>(element.Visibility()));
    // DrawElement skips a collapsed element with its whole subtree, so changes below it need no
    // new picture. Its visibility is already in the digest, so showing it again is noticed.
    if (element.Visibility() == ui::Visibility::Collapsed) {
        return;
    }
    d.Add(element.Opacity());
    d.Add(element.RotationAngle());
    d.Add(static_cast<double>(element.RotationCenter().X));
    d.Add(static_cast<double>(element.RotationCenter().Y));
    d.Add(static_cast<double>(element.RenderTransformOrigin().X));
    d.Add(static_cast<double>(element.RenderTransformOrigin().Y));
    d.Add(element.LayoutRect());
    d.Add(static_cast<uint64_t>(&element == pressed));
    if (auto* fe = dynamic_cast<const ui::FrameworkElement*>(&element)) {
        d.Add(static_cast<uint64_t>(fe->FlowDirection()));
        d.Add(fe->Background());
    }
    if (auto* control = dynamic_cast<const ui::Control*>(&element)) {
        d.Add(static_cast<uint64_t>(control->IsEnabled()));
        d.Add(control->Foreground());
    }
    if (auto* radio = dynamic_cast<const ui::RadioButton*>(&element)) {
        d.Add(static_cast<uint64_t>(radio->IsChecked()));
    }
    if (auto* slider = dynamic_cast<const ui::Slider*>(&element)) {
        d.Add(slider->Fraction());
        d.Add(static_cast<uint64_t>(slider->Orientation()));
    }
    if (auto* text = dynamic_cast<const ui::TextBlock*>(&element)) {
        d.Add(text->Text());
        d.Add(text->FontSize());
        d.Add(text->Foreground());
        d.Add(static_cast<uint64_t>(text->TextAlignment()));
    }
    if (auto* image = dynamic_cast<const ui::Image*>(&element)) {
        auto source = image->Source();
        d.Add(source.get());
        if (auto bitmap = std::dynamic_pointer_cast<ui::BitmapSource>(source)) {
            // The pointer stays the same when one bitmap object gets new content; the generation
            // is there to tell such a change.
            d.Add(bitmap->Generation());
        }
        d.Add(static_cast<uint64_t>(image->Stretch()));
    }
    if (auto* shape = dynamic_cast<const ui::Shape*>(&element)) {
        d.Add(shape->Stroke());
        d.Add(shape->Fill());
        d.Add(shape->StrokeThickness());
    }
    if (auto* capture = dynamic_cast<const ui::CaptureElement*>(&element)) {
        auto source = capture->Source();
        d.Add(source.get());
        if (source) {
            auto frame = source->LatestPreviewFrame();
            // The added 1 keeps a frame with sequence number 0 apart from having no frame.
            d.Add(frame ? frame->Sequence + 1 : uint64_t(0));
            d.Add(frame ? static_cast<const void*>(frame.get()) : nullptr);
            d.Add(static_cast<uint64_t>(source->PreviewRotationDegrees()));
        }
    }
    size_t count = element.VisualChildCount();
    // The count marks where a child list ends, so the same elements nested differently feed
    // different values.
    d.Add(static_cast<uint64_t>(count));
    for (size_t i = 0; i < count; ++i) {
        if (auto child = element.VisualChild(i)) {
            DigestElement(*child, pressed, d);
        }
    }
}

} // namespace

// The SDL renderer comes as a raw pointer owned by the caller and must outlive this object.
// AppWindow declares its renderer handle before the painter, so the painter is destroyed first.
ElementRenderer::ElementRenderer(SDL_Renderer* renderer, FontSet& fonts, TextureCache::PathResolver resolve)
    : _painter(renderer), _textures(renderer, fonts, std::move(resolve)), _preview(renderer) {}

// No value is reserved for "nothing drawn yet", which is why AppWindow keeps a separate flag for
// that. Equal digests are taken as equal pictures.
uint64_t ElementRenderer::Signature(const std::shared_ptr<ui::UIElement>& root, int width, int height) const {
    Digest d;
    d.Add(static_cast<uint64_t>(width));
    d.Add(static_cast<uint64_t>(height));
    d.Add(_stateLine);
    d.Add(_density);
    if (root) {
        DigestElement(*root, _pressed, d);
    }
    return d.value;
}

// Leaves the picture unpresented: the caller presents it, and a screenshot is saved before that. A
// null root still gives the background and the state line.
void ElementRenderer::Render(const std::shared_ptr<ui::UIElement>& root, int width, int height) {
    // Starts from a default state, even if the previous frame was left by an exception before
    // DrawElement could restore its own.
    _painter.Restore({});
    _painter.Clear(kWindowBackground);
    if (root) {
        DrawElement(*root, true);
    }
    // Drawn after the tree so that it lies on top of the page.
    DrawStateLine(width, height);
    _textures.EndFrame();
    ++_framesDrawn;
}

ElementRenderer::Glyphs ElementRenderer::Text(const std::string& text, int pixelSize) {
    int rasterSize = FontSet::PixelSize(pixelSize * _density);
    CachedTexture glyphs = _textures.Text(text, rasterSize);
    if (glyphs.Texture == nullptr) {
        return {};
    }
    // Uses the raster size really taken instead of the density, so rounding it to a whole number
    // does not distort the measured size.
    double toUnits = static_cast<double>(pixelSize) / rasterSize;
    return {glyphs.Texture, glyphs.Width * toUnits, glyphs.Height * toUnits};
}

void ElementRenderer::DrawStateLine(int width, int height) {
    if (_stateLine.empty()) {
        return;
    }
    // The page's preview fills the window: the line sits across its middle, on a dark band that
    // keeps it readable over any picture or icon.
    _painter.Restore({});
    // A long message (a camera's own failure text) takes a smaller type until it fits the width.
    int pixelSize = FontSet::PixelSize(18);
    Glyphs glyphs = Text(_stateLine, pixelSize);
    const int smallest = FontSet::PixelSize(10);
    // The 16 units are the 8 unit margins on both sides. From 18 the sizes go 16, 14, 12, 10;
    // integer division always shrinks them and the lower bound ends the loop. A text still too
    // wide at the smallest size starts at the left margin and runs past the right edge.
    while (glyphs.Texture != nullptr && glyphs.Width > width - 16 && pixelSize > smallest) {
        pixelSize = std::max(smallest, pixelSize * 9 / 10);
        glyphs = Text(_stateLine, pixelSize);
    }
    // Leaves 10 units above and below the text: in a window 640 high, glyphs 22 high give a band
    // of 42 at y = 299 and text at 309. Without glyphs the type size stands in for their height.
    const double bandHeight = (glyphs.Texture != nullptr ? glyphs.Height : pixelSize) + 20.0;
    const Rect band(0, (height - bandHeight) / 2, width, bandHeight);
    _painter.FillRect(band, Color{0xCC, 0x20, 0x20, 0x20});
    if (glyphs.Texture != nullptr) {
        // SDL keeps the colour modulation on a texture, and a cached one may still carry the tint
        // of a text block.
        SDL_SetTextureColorMod(glyphs.Texture, 255, 255, 255);
        const double x = std::max(8.0, (width - glyphs.Width) / 2.0);
        _painter.DrawTexture(glyphs.Texture, Rect(x, band.Y + 10, glyphs.Width, glyphs.Height));
    }
}

void ElementRenderer::DrawPreview(const ui::UIElement& element, const Rect& rect) {
    auto& capture = static_cast<const ui::CaptureElement&>(element);
    // Painted before looking for a frame, so a preview without one is a black area and not the
    // page behind it.
    _painter.FillRect(rect, kPreviewBackground);
    auto source = capture.Source();
    // May be newer than the frame Signature saw, if one arrived in between. The next digest then
    // differs and costs one extra draw, but no frame is missed.
    hardware::VideoFramePtr frame = source ? source->LatestPreviewFrame() : nullptr;
    if (!frame) {
        _preview.Clear();
        return;
    }
    // AppWindow waits for the upload count to rise above zero before it reports the first preview
    // frame and loads the codecs.
    if (_preview.Upload(*frame)) {
        ++_previewUploads;
    }
    // The preview is drawn in window coordinates: a turned or mirrored ancestor is not expected
    // around it, so only the translation of the transform applies.
    foundation::Point origin = _painter.CurrentTransform().Apply(rect.X, rect.Y);
    Rect placed(origin.X, origin.Y, rect.Width, rect.Height);
    _preview.Draw(placed, source->PreviewRotationDegrees(),
                  capture.FlowDirection() == ui::FlowDirection::RightToLeft, _painter.Opacity());
}

void ElementRenderer::DrawElement(const ui::UIElement& element, bool enabledAncestors) {
    // Both early returns stand before Save, so they owe no Restore.
    if (element.Visibility() == ui::Visibility::Collapsed) {
        return;
    }
    double opacity = element.Opacity();
    if (opacity <= 0) {
        return;
    }
    Painter::State saved = _painter.Save();
    Rect rect = element.LayoutRect();
    _painter.MultiplyOpacity(opacity);

    auto* control = dynamic_cast<const ui::Control*>(&element);
    bool enabled = enabledAncestors && (control == nullptr || control->IsEnabled());
    // Only the outermost disabled control fades. A disabled button in a disabled panel is drawn at
    // 0.4, not at 0.4 * 0.4 = 0.16.
    if (control != nullptr && enabledAncestors && !control->IsEnabled()) {
        _painter.MultiplyOpacity(kDisabledOpacity);
    }

    double angle = element.RotationAngle();
    if (angle != 0) {
        foundation::Point pivot = element.RotationPivot();
        _painter.Transform(Affine::RotationAbout(angle, pivot.X, pivot.Y));
    }
    auto* framework = dynamic_cast<const ui::FrameworkElement*>(&element);
    bool isCapture = dynamic_cast<const ui::CaptureElement*>(&element) != nullptr;
    // Mirrors the element about its own centre, children included. A capture element is left out
    // because DrawPreview uses only the mapped top-left corner: with X = 0 and width 360 the
    // mirror would move that corner to 360, beside the element. The preview gets its mirroring as
    // an argument instead.
    if (framework != nullptr && !isCapture && framework->FlowDirection() == ui::FlowDirection::RightToLeft) {
        _painter.Transform(Affine::MirrorAbout(rect.X + rect.Width / 2.0));
    }

    if (framework != nullptr) {
        if (auto background = SolidColor(framework->Background())) {
            _painter.FillRect(rect, *background);
        }
    }

    if (isCapture) {
        DrawPreview(element, rect);
    } else if (auto* radio = dynamic_cast<const ui::RadioButton*>(&element)) {
        if (&element == _pressed) {
            _painter.FillRect(rect, kButtonPressed);
        }
        // At most 20 units, with 2 left free above and below in a low row: height 40 gives 20,
        // height 20 gives 16.
        double diameter = std::min<double>(20.0, rect.Height - 4);
        Rect circle(rect.X + 4, rect.Y + (rect.Height - diameter) / 2, diameter, diameter);
        Color foreground = SolidColor(radio->Foreground()).value_or(ui::Colors::White());
        _painter.StrokeEllipse(circle, foreground, 2);
        if (radio->IsChecked()) {
            // For a diameter of 20 the inset is 5.4 and the dot 9.2 wide.
            double inset = diameter * 0.27;
            _painter.FillEllipse(
                Rect(circle.X + inset, circle.Y + inset, diameter - 2 * inset, diameter - 2 * inset),
                kAccent);
        }
    } else if (dynamic_cast<const ui::ButtonBase*>(&element) != nullptr) {
        // A solid background has been painted above; the default face would tint it.
        if (!SolidColor(framework->Background())) {
            _painter.FillRect(rect, kButtonFace);
        }
        if (&element == _pressed && enabled) {
            _painter.FillRect(rect, kButtonPressed);
        }
        _painter.StrokeRect(rect, kButtonBorder, 1);
    } else if (auto* slider = dynamic_cast<const ui::Slider*>(&element)) {
        Color foreground = SolidColor(slider->Foreground()).value_or(kAccent);
        double fraction = std::clamp(slider->Fraction(), 0.0, 1.0);
        constexpr double track = 4;
        constexpr double thumb = 10;
        if (slider->Orientation() == ui::Orientation::Horizontal) {
            double y = rect.Y + (rect.Height - track) / 2;
            // The thumb's centre travels the width less one thumb, so the thumb never leaves the
            // element. At width 210 the span is 200: fraction 0.25 puts the centre at 55, fraction
            // 1 at 205 with the thumb ending at 210.
            double span = std::max(0.0, rect.Width - thumb);
            double x = rect.X + thumb / 2 + span * fraction;
            _painter.FillRect(Rect(rect.X + thumb / 2, y, span, track), kTrack);
            _painter.FillRect(Rect(rect.X + thumb / 2, y, x - rect.X - thumb / 2, track), foreground);
            _painter.FillRect(Rect(x - thumb / 2, rect.Y + rect.Height / 2 - 12, thumb, 24),
                              ui::Colors::White());
        } else {
            // Minimum at the bottom, as a vertical slider shows it.
            double x = rect.X + (rect.Width - track) / 2;
            double span = std::max(0.0, rect.Height - thumb);
            // Counted up from the lower end: at height 210, fraction 0 gives 205 and fraction 0.25
            // gives 155, so the filled part reaches from 155 down to 205.
            double y = rect.Y + rect.Height - thumb / 2 - span * fraction;
            _painter.FillRect(Rect(x, rect.Y + thumb / 2, track, span), kTrack);
            _painter.FillRect(Rect(x, y, track, rect.Y + rect.Height - thumb / 2 - y), foreground);
            _painter.FillRect(Rect(rect.X + rect.Width / 2 - 12, y - thumb / 2, 24, thumb),
                              ui::Colors::White());
        }
    } else if (auto* text = dynamic_cast<const ui::TextBlock*>(&element)) {
        int pixelSize = FontSet::PixelSize(text->FontSize());
        Glyphs glyphs = Text(text->Text(), pixelSize);
        if (glyphs.Texture != nullptr) {
            Color foreground = SolidColor(text->Foreground()).value_or(ui::Colors::White());
            // Set before each draw, since blocks with the same text and size can share a cached
            // texture but differ in colour.
            SDL_SetTextureColorMod(glyphs.Texture, foreground.R, foreground.G, foreground.B);
            double x = rect.X;
            if (text->TextAlignment() == ui::TextAlignment::Center) {
                x = rect.X + (rect.Width - glyphs.Width) / 2;
            } else if (text->TextAlignment() == ui::TextAlignment::Right) {
                x = rect.X + rect.Width - glyphs.Width;
            }
            // The modulation carries no alpha, so the brush's alpha goes in as opacity. The inner
            // save keeps it from fading the element's children.
            Painter::State beforeText = _painter.Save();
            _painter.MultiplyOpacity(foreground.A / 255.0);
            _painter.DrawTexture(glyphs.Texture, Rect(x, rect.Y, glyphs.Width, glyphs.Height));
            _painter.Restore(beforeText);
        }
    } else if (auto* image = dynamic_cast<const ui::Image*>(&element)) {
        auto bitmap = std::dynamic_pointer_cast<ui::BitmapSource>(image->Source());
        CachedTexture picture = _textures.Bitmap(bitmap, _density);
        if (picture.Texture != nullptr) {
            SDL_SetTextureColorMod(picture.Texture, 255, 255, 255);
            if (image->Stretch() == ui::Stretch::UniformToFill) {
                // Fills the element and crops what lies outside it, never drawing past its bounds.
                Rect placed = Fit(picture.Width, picture.Height, rect, ui::Stretch::UniformToFill);
                // The source rect is in fractions of the picture. A 400 x 200 picture in a 100 x
                // 100 element is placed 200 x 100 at x = -50, so the source starts at 50 / 200 =
                // 0.25 with width 0.5 and full height: the middle half.
                Rect source((rect.X - placed.X) / placed.Width, (rect.Y - placed.Y) / placed.Height,
                            rect.Width / placed.Width, rect.Height / placed.Height);
                _painter.DrawTexture(picture.Texture, rect, source);
            } else {
                _painter.DrawTexture(picture.Texture,
                                     Fit(picture.Width, picture.Height, rect, image->Stretch()));
            }
        }
    } else if (auto* shape = dynamic_cast<const ui::Shape*>(&element)) {
        // Ellipse is the one shape of the platform.
        if (auto fill = SolidColor(shape->Fill())) {
            // Filled before the stroke, so that the outline stays whole on top.
            _painter.FillEllipse(rect, *fill);
        }
        if (auto stroke = SolidColor(shape->Stroke())) {
            _painter.StrokeEllipse(rect, *stroke, shape->StrokeThickness());
        }
    }

    size_t count = element.VisualChildCount();
    // Later children cover earlier ones. They inherit the opacity and transforms set above, and
    // the enabled state through the argument.
    for (size_t i = 0; i < count; ++i) {
        if (auto child = element.VisualChild(i)) {
            DrawElement(*child, enabled);
        }
    }
    // Gives the next sibling the parent's state back. A return added between Save and here would
    // leak this element's opacity and transform into whatever is drawn next.
    _painter.Restore(saved);
}

} // namespace vek::shell
