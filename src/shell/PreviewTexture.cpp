/*
 * Keeps the newest frame in one streaming texture and draws it fitted to an element. The
 * constructor picks the texture format once, and that choice decides whether Upload hands over the
 * planes or converts them. Upload makes a new texture when the frame size changes and stores that
 * size, which Draw passes to PlacePreview for the layout. After Clear, Draw does nothing until
 * another frame is uploaded.
 */
#include "shell/PreviewTexture.h"

#include "platform/foundation/PlatformError.h"
#include "shell/PreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace vek::shell {

namespace {

// A failed query counts as no support, which leads to the conversion path that needs no YUV
// texture.
bool TakesPlanarYuv(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    return std::find(info.texture_formats, info.texture_formats + info.num_texture_formats,
                     SDL_PIXELFORMAT_IYUV) != info.texture_formats + info.num_texture_formats;
}

} // namespace

// `_format` starts as IYUV, so returning early selects the planar path. The renderer is not owned
// and must stay alive for Upload and Draw.
PreviewTexture::PreviewTexture(SDL_Renderer* renderer) : _renderer(renderer) {
    if (TakesPlanarYuv(renderer)) {
        return;
    }
    // SDL's own stand-in for YUV converts into ARGB, which an X11 window (XRGB) then takes through
    // its generic scaling blit: several milliseconds a frame. The window's own format (an off-screen
    // target is ARGB) keeps the scaled copy a straight stretch.
    _format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
        if (!SDL_ISPIXELFORMAT_FOURCC(windowFormat) && !SDL_ISPIXELFORMAT_INDEXED(windowFormat) &&
            SDL_BYTESPERPIXEL(windowFormat) == 4) {
            _format = windowFormat;
        }
    }
}

bool PreviewTexture::Upload(const hardware::VideoFrame& frame) {
    // I420 needs a full Y plane and two quarter planes: 640x480 takes 640 * 480 * 3 / 2 = 460800
    // bytes. The cast comes first so that the product is computed in size_t, not int.
    if (frame.Width <= 0 || frame.Height <= 0 ||
        frame.Data.size() < size_t(frame.Width) * frame.Height * 3 / 2) {
        return false;
    }
    // A number could repeat with another buffer, and a buffer could be reused for another frame,
    // so both must match. The address is only compared, never read through.
    if (_texture && frame.Sequence == _sequence && frame.Data.data() == _lastData) {
        return false;
    }
    if (!_texture || frame.Width != _width || frame.Height != _height) {
        _texture.reset(
            SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STREAMING, frame.Width, frame.Height));
        if (!_texture) {
            foundation::Throw(foundation::ErrorKind::General,
                              "cannot create the preview texture: " + SdlError());
        }
        _width = frame.Width;
        _height = frame.Height;
    }
    if (_format == SDL_PIXELFORMAT_IYUV) {
        SDL_UpdateYUVTexture(_texture.get(), nullptr, frame.Y(), frame.StrideY(), frame.U(), frame.StrideUV(),
                             frame.V(), frame.StrideUV());
    } else {
        // Straight into the texture's pixels (the frame's planes follow each other without padding).
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(_texture.get(), nullptr, &pixels, &pitch) != 0) {
            foundation::Throw(foundation::ErrorKind::General,
                              "cannot update the preview texture: " + SdlError());
        }
        int converted = SDL_ConvertPixels(frame.Width, frame.Height, SDL_PIXELFORMAT_IYUV, frame.Data.data(),
                                          frame.StrideY(), _format, pixels, pitch);
        // Unlocked before the result is tested, so a failed conversion does not throw with the
        // texture still locked.
        SDL_UnlockTexture(_texture.get());
        if (converted != 0) {
            foundation::Throw(foundation::ErrorKind::General,
                              "cannot convert the preview frame: " + SdlError());
        }
    }
    // Recorded last: a frame whose upload threw is not taken for uploaded and can be tried again.
    _sequence = frame.Sequence;
    _lastData = frame.Data.data();
    return true;
}

void PreviewTexture::Clear() {
    _texture.reset();
    _width = _height = 0;
    _sequence = 0;
    _lastData = nullptr;
}

void PreviewTexture::Draw(const foundation::Rect& element, int rotationDegrees, bool mirrored,
                          double opacity) {
    if (!_texture || element.Width <= 0 || element.Height <= 0) {
        return;
    }
    PreviewPlacement placement = PlacePreview(_width, _height, rotationDegrees, mirrored, element);
    SDL_Rect clip{static_cast<int>(std::floor(element.X)), static_cast<int>(std::floor(element.Y)),
                  static_cast<int>(std::ceil(element.Width)), static_cast<int>(std::ceil(element.Height))};
    SDL_Rect previousClip;
    // Whether a clip was set is remembered apart from its rectangle, because null, not a
    // rectangle, turns clipping off again at the end.
    SDL_bool hadClip = SDL_RenderIsClipEnabled(_renderer);
    SDL_RenderGetClipRect(_renderer, &previousClip);
    SDL_RenderSetClipRect(_renderer, &clip);
    // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    auto alpha = static_cast<Uint8>(std::clamp(opacity, 0.0, 1.0) * 255 + 0.5);
    SDL_SetTextureAlphaMod(_texture.get(), alpha);
    SDL_SetTextureBlendMode(_texture.get(), opacity < 1.0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (placement.AngleDegrees == 0 && !placement.FlipHorizontal) {
        SDL_FRect destination{placement.Destination.X, placement.Destination.Y, placement.Destination.Width,
                              placement.Destination.Height};
        SDL_RenderCopyF(_renderer, _texture.get(), nullptr, &destination);
    } else {
        // A turned or mirrored picture as textured triangles over the visible rectangle, fanned
        // from its centre: the software renderer maps those straight, where a turned copy (and a
        // pair of triangles, which it recognises as one) goes through temporary turned surfaces.
        const foundation::Rect& v = placement.Visible;
        // The same rounding as in PlacePreview; it must stay so, or the picture would not match
        // `Visible`. AngleDegrees cannot serve here: for a mirrored picture it is already
        // reversed, while textureAt undoes mirror and turn separately.
        int quarter = ((rotationDegrees % 360 + 360) % 360 + 45) / 90 % 4;
        // Maps a point of the visible rectangle (0 to 1 each way) to the texture. With quarter 1
        // the top left (0, 0) reads (0, 1), the frame's bottom left; mirrored, sx becomes 1 first
        // and the same corner reads (0, 0).
        auto textureAt = [&](float sx, float sy) {
            if (mirrored) {
                sx = 1 - sx; // undo the mirror (applied last on screen)
            }
            switch (quarter) { // undo the clockwise turn
            case 1:
                return SDL_FPoint{sy, 1 - sx};
            case 2:
                return SDL_FPoint{1 - sx, 1 - sy};
            case 3:
                return SDL_FPoint{1 - sy, sx};
            default:
                return SDL_FPoint{sx, sy};
            }
        };
        // SDL_RenderGeometry takes its alpha from the vertices and ignores the texture's alpha
        // mod, so the opacity is repeated here.
        SDL_Color tint{255, 255, 255, alpha};
        SDL_Vertex corners[5] = {
            {SDL_FPoint{v.X, v.Y}, tint, textureAt(0, 0)},
            {SDL_FPoint{v.X + v.Width, v.Y}, tint, textureAt(1, 0)},
            {SDL_FPoint{v.X + v.Width, v.Y + v.Height}, tint, textureAt(1, 1)},
            {SDL_FPoint{v.X, v.Y + v.Height}, tint, textureAt(0, 1)},
            {SDL_FPoint{v.X + v.Width / 2, v.Y + v.Height / 2}, tint, textureAt(0.5f, 0.5f)},
        };
        // Four triangles, each from the centre (4) to one side: top, right, bottom, left.
        const int indices[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
        SDL_RenderGeometry(_renderer, _texture.get(), corners, 5, indices, 12);
    }
    SDL_RenderSetClipRect(_renderer, hadClip ? &previousClip : nullptr);
}

} // namespace vek::shell
