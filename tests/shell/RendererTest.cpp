#include "TestPage.h"

#include "platform/ui/ApplicationHost.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/Image.h"
#include "shell/ElementRenderer.h"
#include "shell/FontSet.h"
#include "shell/HeadlessPicture.h"
#include "shell/OffscreenTarget.h"
#include "shell/PreviewTexture.h"
#include "shell/SdlHandles.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace vek::shell {
namespace {

constexpr uint8_t kBright = 235;
constexpr uint8_t kDark = 16;

// A 64x32 frame whose top-left quadrant is bright and the rest dark.
hardware::VideoFramePtr QuadrantFrame(uint64_t sequence) {
    auto frame = hardware::VideoFrame::Allocate(64, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            frame->Y()[y * 64 + x] = (x < 32 && y < 16) ? kBright : kDark;
        }
    }
    std::fill(frame->U(), frame->U() + 32 * 16 * 2, uint8_t{128});
    frame->Sequence = sequence;
    return frame;
}

uint8_t Luma(SDL_Surface* surface, int x, int y) {
    SDL_LockSurface(surface);
    Uint32 pixel = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
    SDL_UnlockSurface(surface);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return static_cast<uint8_t>((r + g + b) / 3);
}

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : sdl(false), fonts(VEK_FONT_PATH), host(std::make_shared<foundation::ManualClock>()) {
        host.Window()->SetSize(foundation::Size(128, 128));
        capture = std::make_shared<ui::CaptureElement>();
        capture->Source(preview);
        host.Window()->Content(capture);
        host.Window()->UpdateLayout();
    }

    SdlLibrary sdl;
    FontSet fonts;
    ui::ApplicationHost host;
    std::shared_ptr<ui::CaptureElement> capture;
    std::shared_ptr<testing::FakePreview> preview = std::make_shared<testing::FakePreview>();
};

struct TurnCase {
    int rotation;
    bool mirrored;
    int brightQuadrant; // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
};

class PreviewTurnTest : public RendererTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(PreviewTurnTest, TheBrightCornerGoesWhereTheTurnAndMirrorSay) {
    preview->Frame = QuadrantFrame(1);
    preview->Rotation = GetParam().rotation;
    capture->FlowDirection(GetParam().mirrored ? ui::FlowDirection::RightToLeft
                                               : ui::FlowDirection::LeftToRight);
    HeadlessPicture picture(fonts);
    picture.Render(host.Window()->Content(), 128, 128);
    bool sideways = GetParam().rotation % 180 != 0;
    // Centres of the four quadrants of the letterboxed picture.
    int left = sideways ? 48 : 32, right = sideways ? 80 : 96;
    int top = sideways ? 32 : 48, bottom = sideways ? 96 : 80;
    int xs[4] = {left, right, right, left};
    int ys[4] = {top, top, bottom, bottom};
    for (int q = 0; q < 4; ++q) {
        uint8_t luma = Luma(picture.Surface(), xs[q], ys[q]);
        if (q == GetParam().brightQuadrant) {
            EXPECT_GT(luma, 200) << "quadrant " << q;
        } else {
            EXPECT_LT(luma, 60) << "quadrant " << q;
        }
    }
    // Letterbox bars stay black.
    EXPECT_LT(Luma(picture.Surface(), sideways ? 8 : 64, sideways ? 64 : 8), 10);
}

INSTANTIATE_TEST_SUITE_P(Turns, PreviewTurnTest,
                         ::testing::Values(TurnCase{0, false, 0}, TurnCase{90, false, 1},
                                           TurnCase{180, false, 2}, TurnCase{270, false, 3},
                                           TurnCase{0, true, 1}, TurnCase{90, true, 0},
                                           TurnCase{180, true, 3}, TurnCase{270, true, 2}));

TEST_F(RendererTest, SignatureStaysWhileNothingChangesAndMovesWithANewFrameOrProperty) {
    OffscreenTarget target(128, 128);
    ElementRenderer renderer(target.Renderer(), fonts,
                             [](const std::string&) { return std::filesystem::path(); });
    auto root = host.Window()->Content();
    preview->Frame = QuadrantFrame(1);
    uint64_t first = renderer.Signature(root, 128, 128);
    EXPECT_EQ(renderer.Signature(root, 128, 128), first);
    preview->Frame = QuadrantFrame(2);
    uint64_t second = renderer.Signature(root, 128, 128);
    EXPECT_NE(second, first);
    capture->Opacity(0.5);
    EXPECT_NE(renderer.Signature(root, 128, 128), second);
}

TEST_F(RendererTest, ThePreviewIsUploadedOncePerNewFrame) {
    OffscreenTarget target(128, 128);
    ElementRenderer renderer(target.Renderer(), fonts,
                             [](const std::string&) { return std::filesystem::path(); });
    auto root = host.Window()->Content();
    preview->Frame = QuadrantFrame(1);
    renderer.Render(root, 128, 128);
    renderer.Render(root, 128, 128);
    EXPECT_EQ(renderer.PreviewUploads(), 1u);
    preview->Frame = QuadrantFrame(2);
    renderer.Render(root, 128, 128);
    EXPECT_EQ(renderer.PreviewUploads(), 2u);
}

// A frame of one colour, and that colour in RGB by the BT.601 rule for video-range YUV (what SDL
// uses for frames of this size), worked out here rather than by SDL.
struct YuvColour {
    uint8_t Y, U, V;
    int R() const { return Clamp(1.164 * (Y - 16) + 1.596 * (V - 128)); }
    int G() const { return Clamp(1.164 * (Y - 16) - 0.392 * (U - 128) - 0.813 * (V - 128)); }
    int B() const { return Clamp(1.164 * (Y - 16) + 2.017 * (U - 128)); }
    static int Clamp(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }
};

hardware::VideoFramePtr UniformFrame(YuvColour colour) {
    auto frame = hardware::VideoFrame::Allocate(64, 32);
    std::fill(frame->Y(), frame->Y() + 64 * 32, colour.Y);
    std::fill(frame->U(), frame->U() + 32 * 16, colour.U);
    std::fill(frame->V(), frame->V() + 32 * 16, colour.V);
    frame->Sequence = 1;
    return frame;
}

// Draws the frame over the whole target with `renderer` and reads the middle pixel back.
SDL_Color DrawnColour(SDL_Renderer* renderer, int width, int height, const hardware::VideoFrame& frame,
                      Uint32* textureFormat) {
    PreviewTexture texture(renderer);
    EXPECT_TRUE(texture.Upload(frame));
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    texture.Draw(foundation::Rect(0, 0, width, height), 0, false, 1.0);
    Uint32 pixel = 0;
    SDL_Rect middle{width / 2, height / 2, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SdlError();
    *textureFormat = texture.Format();
    return SDL_Color{static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                     static_cast<Uint8>(pixel), 255};
}

void ExpectColour(SDL_Color drawn, YuvColour colour, const std::string& where) {
    EXPECT_LE(std::abs(drawn.r - colour.R()), 2)
        << where << ": red " << int(drawn.r) << " for " << colour.R();
    EXPECT_LE(std::abs(drawn.g - colour.G()), 2)
        << where << ": green " << int(drawn.g) << " for " << colour.G();
    EXPECT_LE(std::abs(drawn.b - colour.B()), 2)
        << where << ": blue " << int(drawn.b) << " for " << colour.B();
}

const YuvColour kColours[] = {{120, 100, 160}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {200, 128, 128}};

TEST_F(RendererTest, APreviewFrameKeepsItsColoursOffScreen) {
    OffscreenTarget target(64, 32);
    for (const auto& colour : kColours) {
        Uint32 format = 0;
        SDL_Color drawn = DrawnColour(target.Renderer(), 64, 32, *UniformFrame(colour), &format);
        ExpectColour(drawn, colour, "off screen");
    }
}

// The software renderer of a window: frames are converted into the window's own format, and keep
// their colours there. SDL's off-screen video driver stands in for the display.
TEST_F(RendererTest, APreviewFrameKeepsItsColoursInAWindowOfItsOwnPixelFormat) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::unique_ptr<SdlLibrary> video;
    try {
        video = std::make_unique<SdlLibrary>(true);
    } catch (const std::exception& e) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        GTEST_SKIP() << "SDL's off-screen video driver cannot start: " << e.what();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    WindowHandle window(SDL_CreateWindow("preview", 0, 0, 64, 32, SDL_WINDOW_HIDDEN));
    ASSERT_TRUE(window) << SdlError();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    RendererHandle renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_TRUE(renderer) << SdlError();
    for (const auto& colour : kColours) {
        Uint32 format = 0;
        SDL_Color drawn = DrawnColour(renderer.get(), 64, 32, *UniformFrame(colour), &format);
        ExpectColour(drawn, colour, "in the window");
        EXPECT_EQ(format, SDL_GetWindowPixelFormat(window.get())) << SDL_GetPixelFormatName(format);
    }
}

TEST_F(RendererTest, ATurnedElementIsDrawnAboutItsRenderTransformOrigin) {
    // An 80 x 20 white strip at the top left, turned a quarter about its centre (40, 10): drawn
    // upright from x 30 to 50 and y -30 to 50.
    auto root = std::make_shared<ui::Grid>();
    root->Background(std::make_shared<ui::SolidColorBrush>(ui::Colors::Black()));
    auto strip = std::make_shared<ui::Grid>();
    strip->Width(80);
    strip->Height(20);
    strip->HorizontalAlignment(ui::HorizontalAlignment::Left);
    strip->VerticalAlignment(ui::VerticalAlignment::Top);
    strip->Background(std::make_shared<ui::SolidColorBrush>(ui::Colors::White()));
    strip->RenderTransformOrigin(foundation::Point(0.5, 0.5));
    strip->RotationAngle(90);
    root->Children().Append(strip);
    host.Window()->Content(root);
    host.Window()->UpdateLayout();
    HeadlessPicture picture(fonts);
    picture.Render(root, 128, 128);
    EXPECT_GT(Luma(picture.Surface(), 40, 45), 200) << "below its upright place";
    EXPECT_GT(Luma(picture.Surface(), 40, 2), 200);
    EXPECT_LT(Luma(picture.Surface(), 70, 10), 60) << "its upright place beside the turn is empty";
    EXPECT_LT(Luma(picture.Surface(), 10, 10), 60);
}

// Where the bright pixels of `surface` lie, and how many of them are one pixel thin (unlike both
// neighbours across or both above and below): a picture doubled from half its pixels has none.
struct BrightPixels {
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    int Thin = 0;
};
BrightPixels FindBrightPixels(SDL_Surface* surface) {
    BrightPixels found;
    for (int y = 1; y + 1 < surface->h; ++y) {
        for (int x = 1; x + 1 < surface->w; ++x) {
            uint8_t luma = Luma(surface, x, y);
            if (luma <= 100) {
                continue;
            }
            found.Left = std::min(found.Left, x);
            found.Top = std::min(found.Top, y);
            found.Right = std::max(found.Right, x + 1);
            found.Bottom = std::max(found.Bottom, y + 1);
            bool thinAcross = luma != Luma(surface, x - 1, y) && luma != Luma(surface, x + 1, y);
            bool thinDown = luma != Luma(surface, x, y - 1) && luma != Luma(surface, x, y + 1);
            found.Thin += thinAcross || thinDown ? 1 : 0;
        }
    }
    return found;
}

// On a target of two pixels per unit, text keeps its place and size in units and is drawn with the
// target's pixels; drawn for one pixel per unit it would be the same letters doubled.
TEST_F(RendererTest, TextOnADoubledTargetKeepsItsUnitsAndIsDrawnAtFullPixels) {
    auto root = std::make_shared<ui::Grid>();
    root->Background(std::make_shared<ui::SolidColorBrush>(ui::Colors::Black()));
    auto text = std::make_shared<ui::TextBlock>();
    text->Text("Paused 1.00x");
    text->FontSize(20);
    text->HorizontalAlignment(ui::HorizontalAlignment::Left);
    text->VerticalAlignment(ui::VerticalAlignment::Top);
    text->Margin(foundation::Thickness(10, 8, 0, 0));
    root->Children().Append(text);
    host.Window()->SetSize(foundation::Size(160, 48));
    host.Window()->Content(root);
    host.Window()->UpdateLayout();
    auto resolve = [](const std::string&) { return std::filesystem::path(); };

    OffscreenTarget single(160, 48);
    ElementRenderer atUnits(single.Renderer(), fonts, resolve);
    atUnits.Render(root, 160, 48);
    BrightPixels units = FindBrightPixels(single.Surface());
    ASSERT_GE(units.Right, 0) << "no text drawn";

    auto drawDoubled = [&](double density) {
        OffscreenTarget doubled(320, 96);
        SDL_RenderSetScale(doubled.Renderer(), 2, 2);
        ElementRenderer renderer(doubled.Renderer(), fonts, resolve);
        renderer.PixelDensity(density);
        renderer.Render(root, 160, 48);
        return FindBrightPixels(doubled.Surface());
    };
    BrightPixels sharp = drawDoubled(2);
    BrightPixels stretched = drawDoubled(1);

    // The same place and size in units, within a pixel of the target.
    EXPECT_NEAR(sharp.Left / 2.0, units.Left, 1.0);
    EXPECT_NEAR(sharp.Top / 2.0, units.Top, 1.0);
    EXPECT_NEAR(sharp.Right / 2.0, units.Right, 1.0);
    EXPECT_NEAR(sharp.Bottom / 2.0, units.Bottom, 1.5);
    // Doubled letters have no feature one pixel thin; letters drawn at full pixels have many.
    EXPECT_EQ(stretched.Thin, 0);
    EXPECT_GT(sharp.Thin, 50);
    // A new density is a new picture.
    ElementRenderer renderer(single.Renderer(), fonts, resolve);
    uint64_t before = renderer.Signature(root, 160, 48);
    renderer.PixelDensity(2);
    EXPECT_NE(renderer.Signature(root, 160, 48), before);
}

// A square PNG of `size` pixels in one grey.
void WriteGreyPng(const std::filesystem::path& path, int size, uint8_t grey) {
    SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(surface);
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, grey, grey, grey, 255));
    ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << SDL_GetError();
}

struct VariantCase {
    double density;
    uint8_t expectedGrey; // the plain file is 160, its doubled variant 250
};

class IconVariantTest : public RendererTest, public ::testing::WithParamInterface<VariantCase> {};

// An icon beside its variant of twice the pixels: a target of two pixels per unit draws from the
// variant, one of one pixel per unit from the plain file, and both place it by the plain file's size.
TEST_P(IconVariantTest, ADoubledTargetDrawsTheDoubledVariantInThePlainFilesPlace) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("vek-icon-variant-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    WriteGreyPng(folder / "icon.png", 8, 160);
    WriteGreyPng(folder / "icon.scale-200.png", 16, 250);

    auto root = std::make_shared<ui::Grid>();
    root->Background(std::make_shared<ui::SolidColorBrush>(ui::Colors::Black()));
    auto bitmap = std::make_shared<ui::BitmapImage>();
    bitmap->UriSource(foundation::Uri("ms-appx:///icon.png"));
    auto image = std::make_shared<ui::Image>();
    image->Source(bitmap);
    image->Stretch(ui::Stretch::None);
    image->Width(20);
    image->Height(20);
    image->HorizontalAlignment(ui::HorizontalAlignment::Left);
    image->VerticalAlignment(ui::VerticalAlignment::Top);
    root->Children().Append(image);
    host.Window()->SetSize(foundation::Size(32, 32));
    host.Window()->Content(root);
    host.Window()->UpdateLayout();

    const double density = GetParam().density;
    const int pixels = static_cast<int>(32 * density);
    OffscreenTarget target(pixels, pixels);
    SDL_RenderSetScale(target.Renderer(), static_cast<float>(density), static_cast<float>(density));
    ElementRenderer renderer(target.Renderer(), fonts,
                             [&](const std::string&) { return folder / "icon.png"; });
    renderer.PixelDensity(density);
    renderer.Render(root, 32, 32);
    BrightPixels drawn = FindBrightPixels(target.Surface());
    // Stretch None: the plain file's 8 units, in the middle of the 20-unit element.
    EXPECT_NEAR(drawn.Left / density, 6, 0.01);
    EXPECT_NEAR(drawn.Top / density, 6, 0.01);
    EXPECT_NEAR(drawn.Right / density, 14, 0.01);
    EXPECT_NEAR(drawn.Bottom / density, 14, 0.01);
    int middle = static_cast<int>(10 * density);
    EXPECT_NEAR(Luma(target.Surface(), middle, middle), GetParam().expectedGrey, 2);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Densities, IconVariantTest,
                         ::testing::Values(VariantCase{1, 160}, VariantCase{2, 250}));

} // namespace
} // namespace vek::shell
