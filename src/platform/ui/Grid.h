// A panel of rows and columns sized in pixels, automatically or by star shares.
#pragma once

#include "platform/ui/Panel.h"

#include <vector>

namespace vek::ui {

struct GridLength {
    double Value = 1.0;
    ui::GridUnitType GridUnitType = ui::GridUnitType::Star;

    static GridLength Auto() { return {1.0, ui::GridUnitType::Auto}; }
    static GridLength Pixels(double value) { return {value, ui::GridUnitType::Pixel}; }
    static GridLength Star(double share = 1.0) { return {share, ui::GridUnitType::Star}; }
    friend bool operator==(const GridLength&, const GridLength&) = default;
};

struct RowDefinition {
    GridLength Height = GridLength::Star();
    double ActualHeight = 0; // from the last layout
};

struct ColumnDefinition {
    GridLength Width = GridLength::Star();
    double ActualWidth = 0; // from the last layout
};

class Grid : public Panel {
public:
    // No definitions means one star row and one star column. Change them before the next layout.
    std::vector<RowDefinition>& RowDefinitions() { return _rows; }
    const std::vector<RowDefinition>& RowDefinitions() const { return _rows; }
    std::vector<ColumnDefinition>& ColumnDefinitions() { return _columns; }
    const std::vector<ColumnDefinition>& ColumnDefinitions() const { return _columns; }

    // Attached cell placement; out-of-range cells are clamped to the grid at layout.
    static void SetRow(UIElement& element, int32_t row);
    static void SetColumn(UIElement& element, int32_t column);
    static void SetRowSpan(UIElement& element, int32_t span);
    static void SetColumnSpan(UIElement& element, int32_t span);
    static void SetRow(const std::shared_ptr<UIElement>& element, int32_t row) { SetRow(*element, row); }
    static void SetColumn(const std::shared_ptr<UIElement>& element, int32_t c) { SetColumn(*element, c); }
    static void SetRowSpan(const std::shared_ptr<UIElement>& element, int32_t s) { SetRowSpan(*element, s); }
    static void SetColumnSpan(const std::shared_ptr<UIElement>& element, int32_t s) {
        SetColumnSpan(*element, s);
    }
    static int32_t GetRow(const UIElement& element) { return element._attached.Row; }
    static int32_t GetColumn(const UIElement& element) { return element._attached.Column; }
    static int32_t GetRowSpan(const UIElement& element) { return element._attached.RowSpan; }
    static int32_t GetColumnSpan(const UIElement& element) { return element._attached.ColumnSpan; }

    std::string TypeName() const override { return "Grid"; }

protected:
    foundation::Size MeasureOverride(foundation::Size available) override;
    void ArrangeOverride(foundation::Rect rect) override;

private:
    std::vector<RowDefinition> _rows;
    std::vector<ColumnDefinition> _columns;
    std::vector<double> _rowContent;    // largest single-row child per row, from the last measure
    std::vector<double> _columnContent; // the same per column
};

} // namespace vek::ui
