/*
 * Tests where layout places elements, by comparing each LayoutRect with a rectangle worked out by
 * hand. Most tests build a small tree of Grid, StackPanel or Canvas and call UpdateLayout on its
 * root with the space available. Rectangles are measured from that root, not from the direct
 * parent. The window test makes no such call and relies on the layout being brought up to date
 * when a size is read; the last test covers the parent link that layout trees are built on.
 */
#include "platform/ui/Layout.h"
#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Ellipse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/Window.h"

namespace vek::ui {
namespace {

using foundation::Rect;
using foundation::Size;
using foundation::Thickness;

class LayoutTest : public testing::UiFixture {};

// An ellipse has no children or text, so its size comes from the width and height alone.
std::shared_ptr<FrameworkElement> Sized(double w, double h) {
    auto e = std::make_shared<Ellipse>();
    e->Width(w);
    e->Height(h);
    return e;
}

TEST_F(LayoutTest, GridSizesPixelAutoAndStarTracksAndPlacesChildrenInTheirCells) {
    auto grid = std::make_shared<Grid>();
    grid->RowDefinitions() = {{GridLength::Pixels(50)}, {GridLength::Star(1)}, {GridLength::Auto()}};
    // The star columns share the 400 in the ratio 1 to 3, which gives 100 and 300.
    grid->ColumnDefinitions() = {{GridLength::Star(1)}, {GridLength::Star(3)}};
    auto top = std::make_shared<Grid>();
    auto bottom = Sized(40, 30); // makes the Auto row 30 + margins
    bottom->Margin(Thickness{0, 5, 0, 5});
    bottom->HorizontalAlignment(HorizontalAlignment::Left);
    auto middle = std::make_shared<Grid>();
    auto spanning = std::make_shared<Grid>();
    Grid::SetRow(middle, 1);
    Grid::SetColumn(middle, 1);
    Grid::SetRow(bottom, 2);
    Grid::SetColumnSpan(top, 2);
    Grid::SetRow(spanning, 1);
    // Starts in row 1, so only rows 1 and 2 are left of the five: 210 + 40 = 250 high.
    Grid::SetRowSpan(spanning, 5); // clamped to the grid
    // Children without a row or column set go to row 0 and column 0. The two elements in row 1
    // overlap in no cell, since one is in column 1 and the other in column 0.
    for (auto e : std::initializer_list<std::shared_ptr<UIElement>>{top, middle, bottom, spanning}) {
        grid->Children().Append(e);
    }
    UpdateLayout(*grid, Size(400, 300));

    struct Case {
        const char* what;
        std::shared_ptr<UIElement> element;
        Rect expected;
    };
    // The Auto row starts at 50 + 210 = 260, and the top margin of 5 moves the bottom element to
    // 265. Its 30 plus both margins make that row 40 high, which the star row has to give up.
    const Case cases[] = {
        {"pixel row spanning both columns", top, Rect(0, 0, 400, 50)},
        {"star row (300 - 50 - 40), three-quarter column", middle, Rect(100, 50, 300, 210)},
        {"auto row with margins, left aligned", bottom, Rect(0, 265, 40, 30)},
        {"span clamped to the last row", spanning, Rect(0, 50, 100, 250)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.element->LayoutRect(), c.expected) << c.what;
    }
    // Layout writes the computed size back into the definition, where callers can read it.
    EXPECT_DOUBLE_EQ(grid->RowDefinitions()[1].ActualHeight, 210);
    EXPECT_DOUBLE_EQ(middle->ActualWidth(), 300);
}

TEST_F(LayoutTest, StackPanelStacksWithSpacingAndCollapsedChildrenTakeNoSpace) {
    auto panel = std::make_shared<StackPanel>();
    panel->Spacing(10);
    auto a = Sized(20, 30);
    auto hidden = Sized(20, 1000);
    hidden->Visibility(Visibility::Collapsed);
    auto b = Sized(20, 40);
    panel->Children().Append(a);
    panel->Children().Append(hidden);
    panel->Children().Append(b);
    panel->HorizontalAlignment(HorizontalAlignment::Left);
    panel->VerticalAlignment(VerticalAlignment::Top);
    UpdateLayout(*panel, Size(200, 200));

    // 30 + 10 + 40 = 80. The hidden child adds neither its 1000 nor a second gap of 10; counting
    // that gap would put b at 50 instead of 40.
    EXPECT_EQ(panel->LayoutRect(), Rect(0, 0, 20, 80));
    EXPECT_EQ(a->LayoutRect(), Rect(0, 0, 20, 30));
    EXPECT_EQ(b->LayoutRect(), Rect(0, 40, 20, 40));
    EXPECT_EQ(hidden->ActualHeight(), 0);

    panel->Orientation(Orientation::Horizontal);
    // A new layout is run after the change of direction. Now the widths add up, so b starts at 20
    // + 10 = 30, and the hidden child is skipped here too.
    UpdateLayout(*panel, Size(200, 200));
    EXPECT_EQ(b->LayoutRect(), Rect(30, 0, 20, 40));
}

TEST_F(LayoutTest, CanvasPlacesChildrenAtLeftTopPlusMarginAtTheirOwnSize) {
    auto root = std::make_shared<Grid>();
    auto canvas = std::make_shared<Canvas>();
    canvas->Margin(Thickness{10, 20, 0, 0});
    root->Children().Append(canvas);
    auto marker = Sized(80, 80);
    marker->Margin(Thickness{60, 40, 0, 0}); // a tap at (100, 80) centres an 80-pixel circle
    Canvas::SetLeft(marker, 5);
    canvas->Children().Append(marker);
    // The canvas gets what its margin leaves of 360 x 640, that is 350 x 620. The marker's place
    // adds the canvas offset, Canvas.Left and its own margin: 10 + 5 + 60 = 75 across and 20 + 0 +
    // 40 = 60 down.
    UpdateLayout(*root, Size(360, 640));

    EXPECT_EQ(canvas->LayoutRect(), Rect(10, 20, 350, 620));
    EXPECT_EQ(marker->LayoutRect(), Rect(75, 60, 80, 80));
}

TEST_F(LayoutTest, AlignmentPlacesAFixedSizeElementInItsSlot) {
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        Rect expected;
    };
    // Stretch cannot widen an element of fixed size, so the last row expects the same place as
    // Center: (200 - 40) / 2 = 80 and (100 - 20) / 2 = 40.
    const Case cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top, Rect(0, 0, 40, 20)},
        {HorizontalAlignment::Center, VerticalAlignment::Center, Rect(80, 40, 40, 20)},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, Rect(160, 80, 40, 20)},
        {HorizontalAlignment::Stretch, VerticalAlignment::Stretch, Rect(80, 40, 40, 20)},
    };
    for (const auto& c : cases) {
        auto e = Sized(40, 20);
        e->HorizontalAlignment(c.h);
        e->VerticalAlignment(c.v);
        UpdateLayout(*e, Size(200, 100));
        EXPECT_EQ(e->LayoutRect(), c.expected) << int(c.h) << "/" << int(c.v);
    }
}

TEST_F(LayoutTest, TheWindowLaysOutItsContentWhenReadAfterAChangeAndOnResize) {
    auto grid = std::make_shared<Grid>();
    auto child = std::make_shared<Grid>();
    grid->Children().Append(child);
    auto window = Window::Current();
    window->Content(grid);
    window->SetSize(Size(300, 500));
    EXPECT_DOUBLE_EQ(child->ActualWidth(), 300);

    // The margins take 10 on each side of the 300 wide window, leaving 280.
    child->Margin(Thickness{10, 0, 10, 0}); // read again without an explicit layout call
    EXPECT_DOUBLE_EQ(child->ActualWidth(), 280);
    window->SetSize(Size(200, 100));
    // The margin has no top or bottom part, so the child gets the full new height.
    EXPECT_DOUBLE_EQ(child->ActualHeight(), 100);
    EXPECT_EQ(window->Bounds(), Rect(0, 0, 200, 100));
}

TEST_F(LayoutTest, AnElementHasOneParent) {
    auto a = std::make_shared<Grid>();
    auto b = std::make_shared<Grid>();
    auto child = std::make_shared<Button>();
    a->Children().Append(child);
    EXPECT_THROW(b->Children().Append(child), foundation::PlatformError);
    // Removing the child from its first parent clears the link, after which another panel may take
    // it.
    a->Children().Clear();
    b->Children().Append(child);
    EXPECT_EQ(child->Parent(), b.get());
    // The test still holds the child, so it outlives the panel; a parent pointer left in place
    // would point to a destroyed object.
    b.reset(); // a dying parent lets go of its children
    EXPECT_EQ(child->Parent(), nullptr);
}

} // namespace
} // namespace vek::ui
