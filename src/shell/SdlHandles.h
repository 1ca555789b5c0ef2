// RAII owners for the SDL2, SDL_ttf and SDL_image handles the shell holds.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

namespace vek::shell {

struct SdlDeleter {
    void operator()(SDL_Window* p) const noexcept { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const noexcept { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const noexcept { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const noexcept { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const noexcept { TTF_CloseFont(p); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontHandle = std::unique_ptr<TTF_Font, SdlDeleter>;

// The last SDL (or SDL_ttf / SDL_image, which share it) error as text.
inline std::string SdlError() {
    return SDL_GetError();
}

// Initialises SDL, SDL_ttf and SDL_image for the life of the object. `withVideo` also starts the
// video and event subsystems (a window); without it only software rendering to surfaces works,
// which needs no display. Throws PlatformError(General) when a subsystem cannot start.
class SdlLibrary {
public:
    explicit SdlLibrary(bool withVideo);
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

    bool HasVideo() const { return _video; }

private:
    bool _video = false;
    bool _ttf = false;
    bool _image = false;
};

} // namespace vek::shell
