// The headless run's picture of the window: the element tree rendered by the software renderer
// into memory, for screenshots without any display.
#pragma once

#include "platform/ui/UIElement.h"
#include "shell/ElementRenderer.h"
#include "shell/FontSet.h"
#include "shell/OffscreenTarget.h"

#include <memory>
#include <string>

namespace vek::shell {

class HeadlessPicture {
public:
    explicit HeadlessPicture(FontSet& fonts) : _fonts(fonts) {}

    // Renders `root` at `width` x `height` (the caller has run the layout), with the shell's
    // `stateLine` over it when there is one.
    void Render(const std::shared_ptr<ui::UIElement>& root, int width, int height,
                const std::string& stateLine = {});
    // Renders, then saves the picture as PNG; throws PlatformError(General) on failure.
    void Save(const std::shared_ptr<ui::UIElement>& root, int width, int height, const std::string& path,
              const std::string& stateLine = {});

    SDL_Surface* Surface() const { return _target ? _target->Surface() : nullptr; }

private:
    FontSet& _fonts;
    std::unique_ptr<OffscreenTarget> _target;
    std::unique_ptr<ElementRenderer> _renderer;
};

} // namespace vek::shell
