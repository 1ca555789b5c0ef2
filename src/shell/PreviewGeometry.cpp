/*
 * Fits a picture into an element: the turn is rounded to a quarter, the turned size is scaled to
 * the element and centred, and the result holds both the upright visible box and the box to draw
 * before turning.
 */
#include "shell/PreviewGeometry.h"

#include <algorithm>

namespace vek::shell {

PreviewPlacement PlacePreview(int frameWidth, int frameHeight, int rotationDegrees, bool mirrored,
                              const foundation::Rect& element) {
    PreviewPlacement placement;
    // Wraps negatives first, then rounds: -90 becomes 270 and quarter 3, while 350 gives 395 / 90
    // = 4, which % 4 brings back to 0.
    int quarter = ((rotationDegrees % 360 + 360) % 360 + 45) / 90 % 4;
    int angle = quarter * 90;
    bool sideways = quarter % 2 == 1;
    double shownWidth = sideways ? frameHeight : frameWidth;
    double shownHeight = sideways ? frameWidth : frameHeight;
    if (shownWidth <= 0 || shownHeight <= 0 || element.Width <= 0 || element.Height <= 0) {
        placement.Destination = foundation::Rect(element.X, element.Y, 0, 0);
        placement.Visible = placement.Destination;
        return placement;
    }
    // The smaller ratio fits both sides: 640x480 turned by 90 in a 480x480 element shows as
    // 480x640, so the scale is min(1, 0.75) = 0.75, Visible is 360x480 and Destination 480x360.
    double scale = std::min(element.Width / shownWidth, element.Height / shownHeight);
    double visibleWidth = shownWidth * scale;
    double visibleHeight = shownHeight * scale;
    double centerX = element.X + element.Width / 2.0;
    double centerY = element.Y + element.Height / 2.0;
    placement.Visible = foundation::Rect(centerX - visibleWidth / 2, centerY - visibleHeight / 2,
                                         visibleWidth, visibleHeight);
    double drawWidth = frameWidth * scale;
    double drawHeight = frameHeight * scale;
    placement.Destination =
        foundation::Rect(centerX - drawWidth / 2, centerY - drawHeight / 2, drawWidth, drawHeight);
    // The renderer flips the source first and turns after; mirror(turn(a)) equals turn(-a) of the
    // mirrored source.
    placement.FlipHorizontal = mirrored;
    placement.AngleDegrees = mirrored ? (360 - angle) % 360 : angle;
    return placement;
}

} // namespace vek::shell
