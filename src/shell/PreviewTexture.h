// The live preview on the GPU side: the newest I420 frame in a streaming texture, drawn turned,
// mirrored and letterboxed. A renderer that takes planar YUV gets the three planes as they are (no
// copy of ours); for one that does not, the frame is converted once into the target's own pixel
// format, so that drawing it scaled is a plain stretch rather than a conversion per pixel.
#pragma once

#include "hardware/VideoFrame.h"
#include "platform/foundation/Geometry.h"
#include "shell/SdlHandles.h"

#include <cstdint>

namespace vek::shell {

class PreviewTexture {
public:
    explicit PreviewTexture(SDL_Renderer* renderer);

    // Uploads `frame` unless it is the one already uploaded; returns whether it uploaded.
    bool Upload(const hardware::VideoFrame& frame);
    // Draws the last uploaded frame into `element` (clipped to it); nothing before the first upload.
    void Draw(const foundation::Rect& element, int rotationDegrees, bool mirrored, double opacity);

    bool HasFrame() const { return _texture != nullptr; }
    uint64_t Sequence() const { return _sequence; }
    // Forgets the picture (the preview stopped): the element shows its background again.
    void Clear();
    // The texture's pixel format: SDL_PIXELFORMAT_IYUV, or the RGB format frames are converted to.
    Uint32 Format() const { return _format; }

private:
    SDL_Renderer* _renderer;
    Uint32 _format = SDL_PIXELFORMAT_IYUV;
    TextureHandle _texture;
    int _width = 0;
    int _height = 0;
    uint64_t _sequence = 0;
    const void* _lastData = nullptr;
};

} // namespace vek::shell
