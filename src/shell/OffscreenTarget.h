// A picture in memory with a software renderer drawing into it: rendering without any display.
#pragma once

#include "shell/SdlHandles.h"

#include <string>

namespace vek::shell {

class OffscreenTarget {
public:
    // Throws PlatformError(General) when SDL cannot make the surface or the renderer.
    OffscreenTarget(int width, int height);

    SDL_Renderer* Renderer() const { return _renderer.get(); }
    SDL_Surface* Surface() const { return _surface.get(); }
    int Width() const { return _surface->w; }
    int Height() const { return _surface->h; }
    // A new picture size (the renderer is made again; textures made for the old one are invalid).
    void Resize(int width, int height);

private:
    SurfaceHandle _surface;
    RendererHandle _renderer;
};

// Saves what `renderer` has drawn so far as a PNG file; throws PlatformError(General) on failure.
void SaveRendererPng(SDL_Renderer* renderer, const std::string& path);
// Saves `surface` as a PNG file; throws PlatformError(General) on failure.
void SaveSurfacePng(SDL_Surface* surface, const std::string& path);

} // namespace vek::shell
