// An element that shows an image source.
#pragma once

#include "platform/ui/FrameworkElement.h"
#include "platform/ui/ImageSource.h"

namespace vek::ui {

class Image : public FrameworkElement {
public:
    std::shared_ptr<ImageSource> Source() const { return _source; }
    void Source(std::shared_ptr<ImageSource> source);
    ui::Stretch Stretch() const { return _stretch; }
    void Stretch(ui::Stretch value);

    std::string TypeName() const override { return "Image"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;
    bool HasHitTestContent() const override { return _source != nullptr; }

private:
    std::shared_ptr<ImageSource> _source;
    ui::Stretch _stretch = ui::Stretch::Uniform;
};

} // namespace vek::ui
