// An element with a name, a tag, a size request, margins and alignment, and the markup it came from.
#pragma once

#include "platform/foundation/Uri.h"
#include "platform/ui/Brush.h"
#include "platform/ui/UIElement.h"

#include <optional>
#include <string>
#include <string_view>

namespace vek::ui {

class FrameworkElement : public UIElement {
public:
    FrameworkElement();

    const std::string& Name() const { return _name; }
    void Name(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void Tag(std::string tag) { _tag = std::move(tag); }

    // NaN means automatic (sized by content or by stretching).
    double Width() const { return _width; }
    void Width(double value);
    double Height() const { return _height; }
    void Height(double value);
    foundation::Thickness Margin() const { return _margin; }
    void Margin(foundation::Thickness value);
    ui::HorizontalAlignment HorizontalAlignment() const { return _hAlign; }
    void HorizontalAlignment(ui::HorizontalAlignment value);
    ui::VerticalAlignment VerticalAlignment() const { return _vAlign; }
    void VerticalAlignment(ui::VerticalAlignment value);

    // The rendered size from the last layout (runs a pending layout of the window first).
    double ActualWidth() const;
    double ActualHeight() const;

    // RightToLeft mirrors the element horizontally when drawn.
    ui::FlowDirection FlowDirection() const { return _flowDirection; }
    void FlowDirection(ui::FlowDirection value) { _flowDirection = value; }

    // The markup the element came from ("ms-appx:///MainPage.xaml"); "ms-appx:///" for an element
    // made in code.
    foundation::Uri BaseUri() const;
    void BaseUri(foundation::Uri uri) { _baseUri = std::move(uri); }

    FrameworkElement* Parent() const;

    std::shared_ptr<Brush> Background() const { return _background; }
    void Background(std::shared_ptr<Brush> brush) { _background = std::move(brush); }

    // This element or the first descendant with that Name, or null.
    std::shared_ptr<FrameworkElement> FindName(std::string_view name);

    std::string TypeName() const override { return "FrameworkElement"; }

protected:
    foundation::Size MeasureCore(foundation::Size available) final;
    void ArrangeCore(foundation::Rect slot) final;
    // Content size wanted within `available` (margins and Width/Height already applied).
    virtual foundation::Size MeasureOverride(foundation::Size available);
    // Places the content within the element's own rect (window coordinates).
    virtual void ArrangeOverride(foundation::Rect rect);
    bool HasHitTestContent() const override { return _background != nullptr; }

    // Defaults differ per control (a Button sits at the top left of its slot).
    void SetDefaultAlignment(ui::HorizontalAlignment h, ui::VerticalAlignment v) {
        _hAlign = h;
        _vAlign = v;
    }

private:
    std::string _name;
    std::string _tag;
    double _width;
    double _height;
    foundation::Thickness _margin{};
    ui::HorizontalAlignment _hAlign = ui::HorizontalAlignment::Stretch;
    ui::VerticalAlignment _vAlign = ui::VerticalAlignment::Stretch;
    ui::FlowDirection _flowDirection = ui::FlowDirection::LeftToRight;
    std::optional<foundation::Uri> _baseUri;
    std::shared_ptr<Brush> _background;
};

} // namespace vek::ui
