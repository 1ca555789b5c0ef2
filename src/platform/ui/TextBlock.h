// A block of text.
#pragma once

#include "platform/ui/FrameworkElement.h"

#include <functional>

namespace vek::ui {

class TextBlock : public FrameworkElement {
public:
    const std::string& Text() const { return _text; }
    void Text(std::string text);
    double FontSize() const { return _fontSize; }
    void FontSize(double value);
    std::shared_ptr<Brush> Foreground() const { return _foreground; }
    void Foreground(std::shared_ptr<Brush> brush) { _foreground = std::move(brush); }
    ui::TextAlignment TextAlignment() const { return _alignment; }
    void TextAlignment(ui::TextAlignment value) { _alignment = value; }

    // How text is measured: the shell installs its font's measure; by default an estimate from
    // the font size (0.6 em per character, 1.33 em per line).
    using TextMeasurer = std::function<foundation::Size(const std::string& text, double fontSize)>;
    static void SetTextMeasurer(TextMeasurer measurer);

    std::string TypeName() const override { return "TextBlock"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;
    bool HasHitTestContent() const override { return !_text.empty(); }

private:
    std::string _text;
    double _fontSize = 14.0;
    std::shared_ptr<Brush> _foreground;
    ui::TextAlignment _alignment = ui::TextAlignment::Left;
};

} // namespace vek::ui
