/*
 * Keeps one target and one element renderer between calls, so pictures of the same size reuse the
 * loaded textures.
 */
#include "shell/HeadlessPicture.h"

#include "shell/PackageFiles.h"

namespace vek::shell {

void HeadlessPicture::Render(const std::shared_ptr<ui::UIElement>& root, int width, int height,
                             const std::string& stateLine) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!_target || _target->Width() != width || _target->Height() != height) {
        // Textures belong to the renderer: a new picture size starts the cache again.
        _renderer.reset();
        if (_target) {
            _target->Resize(width, height);
        } else {
            _target = std::make_unique<OffscreenTarget>(width, height);
        }
        _renderer = std::make_unique<ElementRenderer>(_target->Renderer(), _fonts, PackageFile);
    }
    // Set on each call, so an empty line also clears the one left by the previous picture.
    _renderer->StateLine(stateLine);
    _renderer->Render(root, width, height);
    // SDL may queue drawing commands; presenting carries them out, so that the surface holds the
    // finished picture when Save reads it.
    SDL_RenderPresent(_target->Renderer());
}

void HeadlessPicture::Save(const std::shared_ptr<ui::UIElement>& root, int width, int height,
                           const std::string& path, const std::string& stateLine) {
    Render(root, width, height, stateLine);
    SaveSurfacePng(_target->Surface(), path);
}

} // namespace vek::shell
