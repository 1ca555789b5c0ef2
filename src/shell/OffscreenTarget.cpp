#include "shell/OffscreenTarget.h"

#include "platform/foundation/PlatformError.h"

namespace vek::shell {

using foundation::ErrorKind;
using foundation::Throw;

OffscreenTarget::OffscreenTarget(int width, int height) {
    Resize(width, height);
}

void OffscreenTarget::Resize(int width, int height) {
    _renderer.reset();
    _surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!_surface) {
        Throw(ErrorKind::General, "cannot make an off-screen picture: " + SdlError());
    }
    _renderer.reset(SDL_CreateSoftwareRenderer(_surface.get()));
    if (!_renderer) {
        Throw(ErrorKind::General, "cannot make the software renderer: " + SdlError());
    }
}

void SaveSurfacePng(SDL_Surface* surface, const std::string& path) {
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        Throw(ErrorKind::General, "cannot save the screenshot " + path + ": " + SdlError());
    }
}

void SaveRendererPng(SDL_Renderer* renderer, const std::string& path) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        Throw(ErrorKind::General, "cannot read the picture size: " + SdlError());
    }
    SurfaceHandle picture(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture) {
        Throw(ErrorKind::General, "cannot make the screenshot picture: " + SdlError());
    }
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels, picture->pitch) !=
        0) {
        Throw(ErrorKind::General, "cannot read the rendered picture: " + SdlError());
    }
    SaveSurfacePng(picture.get(), path);
}

} // namespace vek::shell
