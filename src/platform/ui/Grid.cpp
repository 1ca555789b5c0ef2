/*
 * Divides a rectangle into rows and columns and places children in the cells they name.
 * MeasureOverride measures the children twice: first to learn how large the content of each track
 * is, then against the track sizes that follow from it. It keeps the content sizes in _rowContent
 * and _columnContent, which ArrangeOverride uses to size the tracks again for the final rect. Both
 * take cells from CellOf and track sizes from Sizes, so they agree on how indexes and stars are
 * treated.
 */
#include "platform/ui/Grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek::ui {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Cell {
    int row, rowSpan, column, columnSpan;
};

std::vector<GridLength> Lengths(const std::vector<RowDefinition>& rows) {
    std::vector<GridLength> out;
    for (const auto& r : rows) {
        out.push_back(r.Height);
    }
    // A grid without definitions has one star track, so there is always at least one track, which
    // Clamp relies on.
    if (out.empty()) {
        out.push_back(GridLength::Star());
    }
    return out;
}

std::vector<GridLength> Lengths(const std::vector<ColumnDefinition>& columns) {
    std::vector<GridLength> out;
    for (const auto& c : columns) {
        out.push_back(c.Width);
    }
    if (out.empty()) {
        out.push_back(GridLength::Star());
    }
    return out;
}

void Clamp(int& index, int& span, int count) {
    // The index is clamped first so that count - index is at least 1 and the span's bounds stay
    // valid. With 3 tracks, index 5 and span 2 become index 2 and span 1.
    index = std::clamp(index, 0, count - 1);
    span = std::clamp(span, 1, count - index);
}

// Track sizes for the space `available` (infinite: stars size to content like Auto). `content`
// holds the largest single-track child measured in each track.
std::vector<double> Sizes(const std::vector<GridLength>& lengths, const std::vector<double>& content,
                          double available) {
    std::vector<double> sizes(lengths.size(), 0.0);
    double used = 0;
    double stars = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        switch (lengths[i].GridUnitType) {
        case GridUnitType::Pixel:
            sizes[i] = std::max(0.0, lengths[i].Value);
            used += sizes[i];
            break;
        case GridUnitType::Auto:
            sizes[i] = content[i];
            used += sizes[i];
            break;
        case GridUnitType::Star:
            stars += std::max(0.0, lengths[i].Value);
            break;
        }
    }
    bool finite = !std::isinf(available);
    // Stars divide what pixel and Auto tracks leave, and get nothing when those use it all up.
    // With 300 available, a pixel track of 100, an Auto track of 50 and stars of 1 and 2, the unit
    // is 150 / 3 = 50 and the stars get 50 and 100.
    double unit = finite && stars > 0 ? std::max(0.0, available - used) / stars : 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i].GridUnitType == GridUnitType::Star) {
            sizes[i] = finite ? unit * std::max(0.0, lengths[i].Value) : content[i];
        }
    }
    return sizes;
}

double Span(const std::vector<double>& sizes, int index, int span) {
    double total = 0;
    for (int i = index; i < index + span; ++i) {
        total += sizes[static_cast<size_t>(i)];
    }
    return total;
}

// One Auto or star track in the span is enough to make its size unknown before content is
// measured.
bool AllPixel(const std::vector<GridLength>& lengths, int index, int span) {
    for (int i = index; i < index + span; ++i) {
        if (lengths[static_cast<size_t>(i)].GridUnitType != GridUnitType::Pixel) {
            return false;
        }
    }
    return true;
}

double Offset(const std::vector<double>& sizes, int index) {
    return Span(sizes, 0, index);
}

} // namespace

// The number is stored as given and clamped only during layout, so it may be set before the rows
// it refers to are defined.
void Grid::SetRow(UIElement& element, int32_t row) {
    element._attached.Row = row;
    element.InvalidateLayout();
}
void Grid::SetColumn(UIElement& element, int32_t column) {
    element._attached.Column = column;
    element.InvalidateLayout();
}
void Grid::SetRowSpan(UIElement& element, int32_t span) {
    element._attached.RowSpan = span;
    element.InvalidateLayout();
}
void Grid::SetColumnSpan(UIElement& element, int32_t span) {
    element._attached.ColumnSpan = span;
    element.InvalidateLayout();
}

namespace {
Cell CellOf(int row, int rowSpan, int column, int columnSpan, size_t rows, size_t columns) {
    Cell c{row, rowSpan, column, columnSpan};
    Clamp(c.row, c.rowSpan, static_cast<int>(rows));
    Clamp(c.column, c.columnSpan, static_cast<int>(columns));
    return c;
}
} // namespace

foundation::Size Grid::MeasureOverride(foundation::Size available) {
    auto rows = Lengths(_rows);
    auto columns = Lengths(_columns);
    std::vector<double> rowContent(rows.size(), 0.0);
    std::vector<double> columnContent(columns.size(), 0.0);
    // The content sizes are still zero here, so only pixel tracks have a real size. The first pass
    // reads these sums only where AllPixel holds.
    std::vector<double> fixedRows = Sizes(rows, rowContent, kInf);
    std::vector<double> fixedColumns = Sizes(columns, columnContent, kInf);

    // First pass: content sizes, with everything but pixel tracks unbounded.
    for (const auto& child : Children()) {
        const auto& a = child->_attached;
        Cell c = CellOf(a.Row, a.RowSpan, a.Column, a.ColumnSpan, rows.size(), columns.size());
        double w =
            AllPixel(columns, c.column, c.columnSpan) ? Span(fixedColumns, c.column, c.columnSpan) : kInf;
        double h = AllPixel(rows, c.row, c.rowSpan) ? Span(fixedRows, c.row, c.rowSpan) : kInf;
        child->Measure(foundation::Size(w, h));
        // A collapsed child is measured but does not widen its tracks.
        if (child->Visibility() == ui::Visibility::Collapsed) {
            continue;
        }
        // A child that spans several columns adds to none of them, as its width can't be assigned
        // to a single track.
        if (c.columnSpan == 1) {
            columnContent[static_cast<size_t>(c.column)] =
                std::max<double>(columnContent[static_cast<size_t>(c.column)], child->DesiredSize().Width);
        }
        if (c.rowSpan == 1) {
            rowContent[static_cast<size_t>(c.row)] =
                std::max<double>(rowContent[static_cast<size_t>(c.row)], child->DesiredSize().Height);
        }
    }

    // Second pass: each child within its cell, stars sharing the space offered.
    std::vector<double> rowSizes = Sizes(rows, rowContent, available.Height);
    std::vector<double> columnSizes = Sizes(columns, columnContent, available.Width);
    for (const auto& child : Children()) {
        const auto& a = child->_attached;
        Cell c = CellOf(a.Row, a.RowSpan, a.Column, a.ColumnSpan, rows.size(), columns.size());
        child->Measure(
            foundation::Size(Span(columnSizes, c.column, c.columnSpan), Span(rowSizes, c.row, c.rowSpan)));
    }
    // Kept for ArrangeOverride, which doesn't measure again. The locals are empty after the move,
    // so the code below reads the members.
    _rowContent = std::move(rowContent);
    _columnContent = std::move(columnContent);

    // What the grid asks for: its tracks sized to content (stars included).
    std::vector<double> askRows = Sizes(rows, _rowContent, kInf);
    std::vector<double> askColumns = Sizes(columns, _columnContent, kInf);
    // A lone star column holding a child 80 wide asks for 80 even when 500 is offered; it grows to
    // its share in ArrangeOverride.
    return foundation::Size(Span(askColumns, 0, static_cast<int>(askColumns.size())),
                            Span(askRows, 0, static_cast<int>(askRows.size())));
}

void Grid::ArrangeOverride(foundation::Rect rect) {
    auto rows = Lengths(_rows);
    auto columns = Lengths(_columns);
    // Definitions may have been added or removed since the last measure, or no measure may have
    // run. Resizing keeps the indexing in Sizes within range, with zero content for new tracks.
    _rowContent.resize(rows.size(), 0.0);
    _columnContent.resize(columns.size(), 0.0);
    std::vector<double> rowSizes = Sizes(rows, _rowContent, rect.Height);
    std::vector<double> columnSizes = Sizes(columns, _columnContent, rect.Width);
    // Loops over _rows, not the local rows, because the implicit star track has no definition to
    // write to.
    for (size_t i = 0; i < _rows.size(); ++i) {
        _rows[i].ActualHeight = rowSizes[i];
    }
    for (size_t i = 0; i < _columns.size(); ++i) {
        _columns[i].ActualWidth = columnSizes[i];
    }
    for (const auto& child : Children()) {
        const auto& a = child->_attached;
        Cell c = CellOf(a.Row, a.RowSpan, a.Column, a.ColumnSpan, rows.size(), columns.size());
        // Offset sums the tracks before the cell: with columns of 100, 50 and 150, column 2 starts
        // 150 right of rect.X.
        child->Arrange(
            foundation::Rect(rect.X + Offset(columnSizes, c.column), rect.Y + Offset(rowSizes, c.row),
                             Span(columnSizes, c.column, c.columnSpan), Span(rowSizes, c.row, c.rowSpan)));
    }
}

} // namespace vek::ui
