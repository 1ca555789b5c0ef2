// An element that shows a live camera preview.
#pragma once

#include "platform/ui/FrameworkElement.h"
#include "platform/ui/PreviewSource.h"

namespace vek::ui {

// Carries the preview source and the stretch mode for whatever draws the preview; the class itself
// neither paints nor measures.
class CaptureElement : public FrameworkElement {
public:
    std::shared_ptr<IPreviewSource> Source() const { return _source; }
    void Source(std::shared_ptr<IPreviewSource> source) { _source = std::move(source); }
    ui::Stretch Stretch() const { return _stretch; }
    void Stretch(ui::Stretch value) { _stretch = value; }

    std::string TypeName() const override { return "CaptureElement"; }

protected:
    // Does not depend on the source, so the element reports content to hit testing even while the
    // source is null.
    bool HasHitTestContent() const override { return true; }

private:
    std::shared_ptr<IPreviewSource> _source;
    ui::Stretch _stretch = ui::Stretch::Uniform;
};

} // namespace vek::ui
