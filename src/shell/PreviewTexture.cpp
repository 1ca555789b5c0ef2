#include "shell/PreviewTexture.h"

#include "platform/foundation/PlatformError.h"
#include "shell/PreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace vek::shell {

bool PreviewTexture::Upload(const hardware::VideoFrame& frame) {
    if (frame.Width <= 0 || frame.Height <= 0 ||
        frame.Data.size() < size_t(frame.Width) * frame.Height * 3 / 2) {
        return false;
    }
    if (_texture && frame.Sequence == _sequence && frame.Data.data() == _lastData) {
        return false;
    }
    if (!_texture || frame.Width != _width || frame.Height != _height) {
        _texture.reset(SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING,
                                         frame.Width, frame.Height));
        if (!_texture) {
            foundation::Throw(foundation::ErrorKind::General,
                              "cannot create the preview texture: " + SdlError());
        }
        _width = frame.Width;
        _height = frame.Height;
    }
    SDL_UpdateYUVTexture(_texture.get(), nullptr, frame.Y(), frame.StrideY(), frame.U(), frame.StrideUV(),
                         frame.V(), frame.StrideUV());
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
    SDL_bool hadClip = SDL_RenderIsClipEnabled(_renderer);
    SDL_RenderGetClipRect(_renderer, &previousClip);
    SDL_RenderSetClipRect(_renderer, &clip);
    SDL_SetTextureAlphaMod(_texture.get(), static_cast<Uint8>(std::clamp(opacity, 0.0, 1.0) * 255 + 0.5));
    SDL_SetTextureBlendMode(_texture.get(), opacity < 1.0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_FRect destination{placement.Destination.X, placement.Destination.Y, placement.Destination.Width,
                          placement.Destination.Height};
    if (placement.AngleDegrees == 0 && !placement.FlipHorizontal) {
        SDL_RenderCopyF(_renderer, _texture.get(), nullptr, &destination);
    } else {
        SDL_RenderCopyExF(_renderer, _texture.get(), nullptr, &destination, placement.AngleDegrees, nullptr,
                          placement.FlipHorizontal ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    SDL_RenderSetClipRect(_renderer, hadClip ? &previousClip : nullptr);
}

} // namespace vek::shell
