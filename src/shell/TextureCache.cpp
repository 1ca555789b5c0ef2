/*
 * Keeps SDL textures in three maps: text by string and size, decoded bitmaps by object address,
 * and image files by path. Each lookup that finds or makes an entry returns it through Use, which
 * marks it, and EndFrame drops the unmarked text and bitmaps and clears the marks for the next
 * frame. Failures are stored as entries with a null texture, so they are not tried again on each
 * frame, and callers must expect a null Texture.
 */
#include "shell/TextureCache.h"

#include "platform/ui/BitmapImage.h"

#include <algorithm>
#include <iostream>

namespace vek::shell {

// The renderer and the fonts are only referred to, so both must outlive the cache.
TextureCache::TextureCache(SDL_Renderer* renderer, FontSet& fonts, PathResolver resolve)
    : _renderer(renderer), _fonts(fonts), _resolve(std::move(resolve)) {}

TextureCache::~TextureCache() = default;

CachedTexture TextureCache::Use(Entry& entry) {
    entry.Used = true;
    return CachedTexture{entry.Texture.get(), entry.Width, entry.Height};
}

CachedTexture TextureCache::Text(const std::string& text, int pixelSize) {
    if (text.empty()) {
        return {};
    }
    // The size is part of the key: the same word at 20 and at 40 pixels makes two entries.
    auto key = std::make_pair(text, pixelSize);
    if (auto it = _text.find(key); it != _text.end()) {
        return Use(it->second);
    }
    Entry entry;
    if (TTF_Font* font = _fonts.At(pixelSize)) {
        // White lets one texture serve every colour, since tinting multiplies the colour channels.
        SurfaceHandle surface(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
        if (surface) {
            entry.Texture.reset(SDL_CreateTextureFromSurface(_renderer, surface.get()));
            entry.Width = surface->w;
            entry.Height = surface->h;
        }
    }
    return Use(_text.emplace(key, std::move(entry)).first->second);
}

namespace {

// "NAME.scale-200.EXT" beside "NAME.EXT" when it exists; else empty.
std::string DoubledVariant(const std::string& path) {
    std::filesystem::path plain(path);
    // "Assets/icon.png" gives "Assets/icon.scale-200.png".
    std::filesystem::path doubled =
        plain.parent_path() / (plain.stem().string() + ".scale-200" + plain.extension().string());
    // The error_code overload makes a path that cannot be examined count as no variant instead of
    // throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(doubled, ignored) ? doubled.string() : std::string();
}

} // namespace

CachedTexture TextureCache::Bitmap(const std::shared_ptr<ui::BitmapSource>& source, double density) {
    if (!source) {
        return {};
    }
    if (auto pixels = source->Pixels()) {
        auto it = _bitmaps.find(source.get());
        // The key is a bare address, which a later object may reuse after the first is freed. The
        // generation alone could match by chance, so the weak owner decides.
        if (it != _bitmaps.end() && (it->second.Owner.expired() || it->second.Owner.lock() != source)) {
            _bitmaps.erase(it); // a new object at an old address
            it = _bitmaps.end();
        }
        if (it != _bitmaps.end() && it->second.Generation == source->Generation()) {
            return Use(it->second);
        }
        Entry entry;
        entry.Owner = source;
        entry.Generation = source->Generation();
        entry.Width = source->PixelWidth();
        entry.Height = source->PixelHeight();
        // Four bytes a pixel: 640 by 480 needs 1,228,800 bytes. The cast comes first so that the
        // product is computed in size_t. A shorter buffer leaves the texture null, but the entry
        // keeps its width and height.
        if (entry.Width > 0 && entry.Height > 0 &&
            pixels->size() >= static_cast<size_t>(entry.Width) * entry.Height * 4) {
            // RGBA bytes in memory order.
            entry.Texture.reset(SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888,
                                                  SDL_TEXTUREACCESS_STATIC, entry.Width, entry.Height));
            if (entry.Texture) {
                SDL_UpdateTexture(entry.Texture.get(), nullptr, pixels->data(), entry.Width * 4);
            }
        }
        // Replacing an entry of an older generation destroys its texture, so a pointer handed out
        // earlier for this source is no longer valid.
        _bitmaps[source.get()] = std::move(entry);
        return Use(_bitmaps[source.get()]);
    }
    auto image = std::dynamic_pointer_cast<ui::BitmapImage>(source);
    if (!image || !image->UriSource()) {
        return {};
    }
    std::string path = _resolve(image->UriSource()->AbsoluteUri()).string();
    std::string doubled;
    if (!path.empty() && density >= 1.5) {
        auto known = _doubled.find(path);
        // The answer is kept even when it is empty, so the disk is asked once for each path.
        if (known == _doubled.end()) {
            known = _doubled.emplace(path, DoubledVariant(path)).first;
        }
        doubled = known->second;
    }
    if (!doubled.empty()) {
        auto it = _files.find(doubled);
        if (it == _files.end()) {
            Entry entry;
            entry.Texture.reset(IMG_LoadTexture(_renderer, doubled.c_str()));
            if (entry.Texture) {
                SDL_QueryTexture(entry.Texture.get(), nullptr, nullptr, &entry.Width, &entry.Height);
                // A variant of 96 by 96 is reported as 48 by 48, and layout does not change with
                // the density.
                entry.Width /= 2; // placed by the plain file's size
                entry.Height /= 2;
            }
            it = _files.emplace(doubled, std::move(entry)).first;
        }
        // A variant that failed to load stays in the map with a null texture, so later calls come
        // straight to the plain file.
        if (it->second.Texture) {
            return Use(it->second);
        }
        // An unreadable variant: the plain file still serves.
    }
    if (auto it = _files.find(path); it != _files.end()) {
        return Use(it->second);
    }
    Entry entry;
    if (!path.empty()) {
        entry.Texture.reset(IMG_LoadTexture(_renderer, path.c_str()));
        if (entry.Texture) {
            SDL_QueryTexture(entry.Texture.get(), nullptr, nullptr, &entry.Width, &entry.Height);
        } else {
            // Printed once for each path, because the failed entry is stored below and found by
            // the next call.
            std::cerr << "vek-camera: cannot load the image " << image->UriSource()->AbsoluteUri() << " ("
                      << path << "): " << SdlError() << "\n";
        }
    }
    return Use(_files.emplace(path, std::move(entry)).first->second);
}

// Call once after each frame is drawn. Text used in frame 1 survives that frame's end with its
// mark cleared; if frame 2 does not ask for it, the end of frame 2 erases it.
void TextureCache::EndFrame() {
    auto sweep = [](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (!it->second.Used) {
                // erase returns the next position; the old iterator is no longer valid.
                it = map.erase(it);
            } else {
                it->second.Used = false;
                ++it;
            }
        }
    };
    sweep(_text);
    sweep(_bitmaps);
    // Package icons stay: a page swaps between a handful of them.
    for (auto& [path, entry] : _files) {
        entry.Used = false;
    }
}

} // namespace vek::shell
