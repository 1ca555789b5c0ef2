// Textures the renderer reuses from frame to frame: rendered text, package icons and decoded
// bitmaps. Entries not used during a frame are dropped at its end.
#pragma once

#include "platform/ui/BitmapSource.h"
#include "platform/ui/Color.h"
#include "shell/FontSet.h"
#include "shell/SdlHandles.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace vek::shell {

struct CachedTexture {
    SDL_Texture* Texture = nullptr; // owned by the cache; valid until the end of the next frame
    int Width = 0;
    int Height = 0;
};

class TextureCache {
public:
    // `fonts`: the font for all text (outlives the cache); `resolve` maps an ms-appx address to a
    // file (empty path: none).
    using PathResolver = std::function<std::filesystem::path(const std::string& absoluteUri)>;
    TextureCache(SDL_Renderer* renderer, FontSet& fonts, PathResolver resolve);
    ~TextureCache();

    // White-on-transparent text at `pixelSize`, tinted by the caller; empty for empty text.
    CachedTexture Text(const std::string& text, int pixelSize);
    // The pixels of a bitmap: its decoded pixels, else the file its address names (loaded once;
    // the decoded size is handed back to the source). Empty when neither can be had.
    // At `density` 1.5 or more a file's variant of twice the pixels ("NAME.scale-200.png" beside
    // "NAME.png") is taken where there is one; its size is still told in the plain file's pixels.
    CachedTexture Bitmap(const std::shared_ptr<ui::BitmapSource>& source, double density = 1);

    // Ends a frame: drops what was not used since the last call.
    void EndFrame();
    size_t Size() const { return _text.size() + _bitmaps.size() + _files.size(); }

private:
    struct Entry {
        TextureHandle Texture;
        int Width = 0;
        int Height = 0;
        bool Used = true;
        uint64_t Generation = 0;
        std::weak_ptr<const ui::BitmapSource> Owner;
    };
    CachedTexture Use(Entry& entry);

    SDL_Renderer* _renderer;
    FontSet& _fonts;
    PathResolver _resolve;
    std::map<std::pair<std::string, int>, Entry> _text;
    std::map<const ui::BitmapSource*, Entry> _bitmaps;
    std::map<std::string, Entry> _files;         // by file path; icons are shared by many images
    std::map<std::string, std::string> _doubled; // a file's variant of twice the pixels, or ""
};

} // namespace vek::shell
