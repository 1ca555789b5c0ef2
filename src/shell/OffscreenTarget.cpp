/*
 * Gives a software renderer a surface in memory to draw into, and turns a surface or a renderer's
 * output into a PNG. Saving has two stages: the picture is first encoded completely into a byte
 * vector, and only then is the destination touched, so an encoding failure leaves it as it was.
 * Saving from a renderer copies its pixels into a temporary surface and then takes the same path.
 */
#include "shell/OffscreenTarget.h"

#include "platform/foundation/PlatformError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vek::shell {

using foundation::ErrorKind;
using foundation::Throw;

OffscreenTarget::OffscreenTarget(int width, int height) {
    Resize(width, height);
}

void OffscreenTarget::Resize(int width, int height) {
    // The renderer draws into the surface's memory, so it has to go before the surface is
    // replaced.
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

namespace {
// An SDL stream that collects what is written into a byte vector.
size_t AppendToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* from = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    return count;
}

// Frees only the stream; the vector belongs to EncodePng.
int CloseVector(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

std::vector<uint8_t> EncodePng(SDL_Surface* surface) {
    std::vector<uint8_t> bytes;
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        Throw(ErrorKind::General, "cannot make the screenshot: " + SdlError());
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->write = AppendToVector;
    stream->close = CloseVector;
    stream->hidden.unknown.data1 = &bytes;
    // The last argument makes SDL_image close the stream, through CloseVector, so it is not freed
    // here.
    if (IMG_SavePNG_RW(surface, stream, 1) != 0) {
        Throw(ErrorKind::General, "cannot encode the screenshot: " + SdlError());
    }
    return bytes;
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    Throw(ErrorKind::General, "cannot save the screenshot " + path + ": " + std::strerror(error));
}

void WriteAll(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
    size_t done = 0;
    // A write may take only part of the data: if 4096 of 10000 bytes are accepted, the next call
    // offers the remaining 5904.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A result of 0 sets no errno, so it is reported as a full disk instead of with a
            // stale code.
            ThrowWriteError(path, n < 0 ? errno : ENOSPC);
        }
        done += static_cast<size_t>(n);
    }
}
} // namespace

void SaveSurfacePng(SDL_Surface* surface, const std::string& path) {
    std::vector<uint8_t> bytes = EncodePng(surface);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe (/dev/stdout): written in place, every failure told.
        int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            ThrowWriteError(path, errno);
        }
        try {
            WriteAll(fd, bytes, path);
        } catch (...) {
            close(fd);
            throw;
        }
        // Closing can bring up a delayed write error, so its result counts as well.
        if (close(fd) != 0) {
            ThrowWriteError(path, errno);
        }
        return;
    }
    // A file: the whole picture under its name, or no change to what was there (a full disk
    // leaves neither an empty nor a cut PNG).
    std::filesystem::path target(path);
    // The temporary file shares the target's directory because rename cannot cross file systems.
    // For out/shot.png the template is out/.shot.png.XXXXXX, and mkostemp fills in the X's.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        ThrowWriteError(path, errno);
    }
    try {
        // mkostemp creates the file readable by its owner only; this lets others read it too.
        fchmod(fd, 0644);
        WriteAll(fd, bytes, path);
        // The data must reach the disk before the rename gives it the final name.
        if (fsync(fd) != 0) {
            ThrowWriteError(path, errno);
        }
        int closed = close(fd);
        // Marked as closed before the result is checked, so that the handler below does not close
        // the same descriptor twice.
        fd = -1;
        if (closed != 0) {
            ThrowWriteError(path, errno);
        }
        if (rename(temporary.c_str(), path.c_str()) != 0) {
            ThrowWriteError(path, errno);
        }
    } catch (...) {
        if (fd >= 0) {
            close(fd);
        }
        unlink(temporary.c_str());
        throw;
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
    // Has to run before the frame is presented, as SDL does not promise the back buffer's content
    // afterwards.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels, picture->pitch) !=
        0) {
        Throw(ErrorKind::General, "cannot read the rendered picture: " + SdlError());
    }
    SaveSurfacePng(picture.get(), path);
}

} // namespace vek::shell
