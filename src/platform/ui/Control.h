// An interactive element: can be disabled, has a text colour and size for what it shows.
#pragma once

#include "platform/ui/FrameworkElement.h"

namespace vek::ui {

class Control : public FrameworkElement {
public:
    bool IsEnabled() const { return _enabled; }
    void IsEnabled(bool value) { _enabled = value; }
    // It and every Control among its ancestors are enabled.
    bool IsEnabledInTree() const;

    std::shared_ptr<Brush> Foreground() const { return _foreground; }
    void Foreground(std::shared_ptr<Brush> brush) { _foreground = std::move(brush); }
    double FontSize() const { return _fontSize; }
    void FontSize(double value);

    std::string TypeName() const override { return "Control"; }

protected:
    bool HasHitTestContent() const override { return true; }

private:
    bool _enabled = true;
    std::shared_ptr<Brush> _foreground;
    double _fontSize = 14.0;
};

} // namespace vek::ui
