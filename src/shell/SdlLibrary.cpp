/*
 * Starts SDL, then its font and image libraries, and shuts down in reverse order what the member
 * flags record as started.
 */
#include "shell/SdlHandles.h"

#include "platform/foundation/PlatformError.h"

namespace vek::shell {

SdlLibrary::SdlLibrary(bool withVideo) {
    // SDL counts SDL_Init calls; a process may hold several of these (tests, benchmarks).
    Uint32 flags = withVideo ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : 0;
    if (SDL_Init(flags) != 0) {
        foundation::Throw(foundation::ErrorKind::General, "SDL could not start: " + SdlError());
    }
    _video = withVideo;
    if (TTF_Init() != 0) {
        // The message is copied first because shutting down may replace it, and SDL is undone by
        // hand because a throwing constructor gets no destructor call.
        std::string error = SdlError();
        SDL_QuitSubSystem(flags);
        foundation::Throw(foundation::ErrorKind::General, "SDL_ttf could not start: " + error);
    }
    _ttf = true;
    _image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
}

SdlLibrary::~SdlLibrary() {
    if (_image) {
        IMG_Quit();
    }
    if (_ttf) {
        TTF_Quit();
    }
    if (_video) {
        // Subsystems are counted, so quitting just these leaves other instances running; the flags
        // must match those of the constructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

} // namespace vek::shell
