/*
 * Tests loading pages from markup files and mapping package addresses to files. The fixture
 * creates a temporary folder and names it as the package's installed location, so a test writes
 * its markup there and loads it through an ms-appx address. LoadComponent fills the page with the
 * tree it reads and then hands the elements with a connection id to the page's Connect. One test
 * checks a full page in detail; the others check that bad markup, a missing file and a failing
 * Connect end in an error of the right kind with a helpful message.
 */
#include "UiFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentConnector.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Package.h"
#include "platform/ui/Page.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/TextBlock.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vek::ui {
namespace {

using ::testing::HasSubstr;

// A page that records its connections, and can insist on a type the way an application page does.
class RecordingPage : public Page, public IComponentConnector {
public:
    // The id and target are recorded before the cast, so a call that fails is still listed. For id
    // 7 the cast throws if the target is not a Slider, and that error leaves through
    // LoadComponent.
    void Connect(int32_t id, std::shared_ptr<DependencyObject> target) override {
        ids.push_back(id);
        targets.push_back(target);
        if (id == 7) {
            slider = As<Slider>(target);
        }
    }
    std::vector<int32_t> ids;
    std::vector<std::shared_ptr<DependencyObject>> targets;
    std::shared_ptr<Slider> slider;
};

class MarkupTest : public testing::UiFixture {
protected:
    // The folder carries the name of the running test, so tests do not find each other's files. It
    // has to exist before any Write, because opening a file does not create missing folders;
    // "Pages" is the only subfolder made here.
    MarkupTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("vek-ui-markup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "Pages");
        Package::SetInstalledLocation(folder);
    }
    ~MarkupTest() override { std::filesystem::remove_all(folder); }

    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the loader reads it. Writing the same name again replaces the old
    // text.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    std::filesystem::path folder;
};

// In document order the connection ids are 3, 1, 5, 2, 4 and 7, with 6 left out, so connecting in
// reading order would give a different list from the sorted one. The attribute appears both with
// and without the x: prefix, and both forms have to be accepted.
constexpr const char* kPage = R"(<?xml version="1.0" encoding="utf-8"?>
<Page x:Class="VEK.TestPage" xmlns="http://example" xmlns:x="http://example/x" Background="#FF000000">
  <Grid x:Name="Root" ConnectionId="3">
    <Grid.RowDefinitions>
      <RowDefinition Height="40"/>
      <RowDefinition Height="*"/>
    </Grid.RowDefinitions>
    <!-- a comment -->
    <StackPanel x:Name="Bar" ConnectionId="1" Orientation="Horizontal" Spacing="4" Margin="1,2,3,4"
                Visibility="Collapsed" Opacity="0.5">
      <Button x:Name="Shutter" ConnectionId="5" Width="48" Height="Auto" IsEnabled="False"
              RenderTransformOrigin="0.5, 0.25">
        <Image x:Name="Icon" ConnectionId="2" Source="Assets/icon.png" Stretch="UniformToFill"/>
      </Button>
      <RadioButton x:ConnectionId="4" GroupName="T" Tag="3" Content="3 s" IsChecked="True"/>
    </StackPanel>
    <Slider ConnectionId="7" Grid.Row="1" Minimum="1" Maximum="4" StepFrequency="0.1" Value="2"/>
    <Canvas x:Name="Marks" Grid.Row="1" Canvas.Left="3"/>
    <TextBlock x:Name="Label" Grid.Row="1" FontSize="20" Foreground="White">Hello</TextBlock>
  </Grid>
</Page>
)";

TEST_F(MarkupTest, LoadComponentBuildsTheTreeAndConnectsElementsInAscendingIdOrder) {
    Write("Pages/Test.xaml", kPage);
    auto page = std::make_shared<RecordingPage>();
    Application::LoadComponent(*page, foundation::Uri("ms-appx:///Pages/Test.xaml"));

    EXPECT_EQ(page->ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 7}));
    auto root = As<Grid>(page->Content());
    ASSERT_TRUE(root);
    // Targets follow the sorted ids, so index 2 holds id 3, the root grid, and index 3 further
    // down holds id 4, the radio button.
    EXPECT_EQ(page->targets[2], root);
    EXPECT_EQ(root->Parent(), page.get());
    EXPECT_EQ(root->RowDefinitions().size(), 2u);
    EXPECT_EQ(root->RowDefinitions()[0].Height, GridLength::Pixels(40));

    auto bar = As<StackPanel>(root->FindName("Bar"));
    EXPECT_EQ(bar->Orientation(), Orientation::Horizontal);
    EXPECT_EQ(bar->Margin(), (foundation::Thickness{1, 2, 3, 4}));
    EXPECT_EQ(bar->Visibility(), Visibility::Collapsed);
    EXPECT_DOUBLE_EQ(bar->Opacity(), 0.5);
    auto shutter = As<Button>(root->FindName("Shutter"));
    EXPECT_FALSE(shutter->IsEnabled());
    // Height="Auto" is stored as NaN, which equals nothing, itself included, so it has to be
    // tested with isnan.
    EXPECT_TRUE(std::isnan(shutter->Height()));
    EXPECT_EQ(shutter->RenderTransformOrigin(), foundation::Point(0.5, 0.25));
    EXPECT_EQ(bar->RenderTransformOrigin(), foundation::Point(0, 0)) << "the corner unless written";
    auto icon = As<Image>(shutter->Content());
    EXPECT_EQ(icon->Stretch(), Stretch::UniformToFill);
    auto bitmap = As<BitmapImage>(icon->Source());
    // A relative source is resolved against the address of the markup file, not the package root,
    // and so gains the "Pages" folder.
    EXPECT_EQ(bitmap->UriSource()->AbsoluteUri(), "ms-appx:///Pages/Assets/icon.png");
    auto radio = As<RadioButton>(page->targets[3]);
    // Tag stays the text from the attribute and is not turned into a number.
    EXPECT_EQ(radio->Tag(), "3");
    EXPECT_TRUE(radio->IsChecked());
    // Content given as plain text is wrapped in a TextBlock, since the content of a control is an
    // element.
    EXPECT_EQ(As<TextBlock>(radio->Content())->Text(), "3 s");
    // The slider member was set by Connect when id 7 arrived.
    EXPECT_DOUBLE_EQ(page->slider->Value(), 2);
    EXPECT_DOUBLE_EQ(page->slider->StepFrequency(), 0.1);
    EXPECT_EQ(Grid::GetRow(*page->slider), 1);
    // The attached value is kept on the element itself, so it can be read back although the parent
    // is a Grid and not a Canvas.
    EXPECT_DOUBLE_EQ(Canvas::GetLeft(*root->FindName("Marks")), 3);
    auto label = As<TextBlock>(root->FindName("Label"));
    EXPECT_EQ(label->Text(), "Hello");
    EXPECT_EQ(As<SolidColorBrush>(label->Foreground())->Color(), Colors::White());

    // Every element, the page included, knows the markup it came from.
    for (const FrameworkElement* e :
         std::initializer_list<const FrameworkElement*>{page.get(), root.get(), icon.get(), label.get()}) {
        EXPECT_EQ(e->BaseUri().AbsoluteUri(), "ms-appx:///Pages/Test.xaml");
    }
    // A leading slash starts again at the package root, so "Pages" is dropped here, unlike with
    // the relative source above.
    EXPECT_EQ(foundation::Uri(page->BaseUri(), "/Assets/Buttons/timer_on.png").AbsoluteUri(),
              "ms-appx:///Assets/Buttons/timer_on.png");
}

TEST_F(MarkupTest, BadMarkupFailsWithInvalidArgumentNamingThePlace) {
    struct Case {
        const char* what;
        const char* body;
        const char* mentions;
    };
    const Case cases[] = {
        {"broken XML", "<Page>\n  <Grid>\n</Page>", "line 3"},
        {"unknown element type", "<Page>\n  <Grid>\n    <Buton/>\n  </Grid>\n</Page>",
         "unknown element type 'Buton'"},
        {"bad number", "<Page>\n  <Grid Width=\"wide\"/>\n</Page>", "line 2, column 3"},
        {"bad enumeration value", "<Page><Grid Visibility=\"Hidden\"/></Page>", "'Hidden' for Visibility"},
        {"bad colour", "<Page><Grid Background=\"#12\"/></Page>", "bad colour"},
        {"one number for a point", "<Page><Grid RenderTransformOrigin=\"0.5\"/></Page>",
         "'0.5' for RenderTransformOrigin"},
        {"a point that is no number", "<Page><Grid RenderTransformOrigin=\"0.5,x\"/></Page>",
         "'x' for RenderTransformOrigin"},
        {"attribute of another type", "<Page><Grid Text=\"x\"/></Page>", "a Grid has no attribute 'Text'"},
        {"two children of a page", "<Page><Grid/><Grid/></Page>", "single child"},
        {"not a page at the root", "<Grid/>", "Page or a UserControl"},
    };
    for (const auto& c : cases) {
        Write("Bad.xaml", c.body);
        // A new page for each row, so that content from a load that failed halfway cannot affect
        // the next one.
        auto page = std::make_shared<RecordingPage>();
        try {
            Application::LoadComponent(page, foundation::Uri("ms-appx:///Bad.xaml"));
            // Records the failure and goes on, so the remaining rows are still checked; FAIL would
            // leave the test here.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const foundation::PlatformError& error) {
            EXPECT_EQ(error.Kind(), foundation::ErrorKind::InvalidArgument) << c.what;
            // The address and the line are required in each message, whatever the cause, so that
            // an author can find the place.
            EXPECT_THAT(error.what(), HasSubstr("ms-appx:///Bad.xaml line ")) << c.what;
            EXPECT_THAT(error.what(), HasSubstr(c.mentions)) << c.what;
        }
    }
}

TEST_F(MarkupTest, AMissingFileFailsWithNotFound) {
    auto page = std::make_shared<RecordingPage>();
    try {
        Application::LoadComponent(page, foundation::Uri("ms-appx:///Missing.xaml"));
        FAIL() << "no error";
    } catch (const foundation::PlatformError& error) {
        EXPECT_EQ(error.Kind(), foundation::ErrorKind::NotFound);
        EXPECT_THAT(error.what(), HasSubstr("ms-appx:///Missing.xaml"));
    }
}

TEST_F(MarkupTest, AnErrorRaisedByConnectPropagatesAndNamesBothTypes) {
    // Id 1 connects normally. Id 7 is a Button here, while the page casts it to a Slider.
    Write("Wrong.xaml", R"(<Page><Grid><Button ConnectionId="1"/><Button ConnectionId="7"/></Grid></Page>)");
    auto page = std::make_shared<RecordingPage>();
    try {
        Application::LoadComponent(page, foundation::Uri("ms-appx:///Wrong.xaml"));
        FAIL() << "no error";
    } catch (const foundation::PlatformError& error) {
        // The kind and both type names come from the failed cast and have to reach the caller of
        // LoadComponent unchanged, not as the InvalidArgument used for bad markup.
        EXPECT_EQ(error.Kind(), foundation::ErrorKind::InvalidCast);
        EXPECT_THAT(error.what(), HasSubstr("Button"));
        EXPECT_THAT(error.what(), HasSubstr("Slider"));
    }
    // The loader went through the ids in order and reached 7, which Connect records before its
    // cast throws.
    EXPECT_EQ(page->ids, (std::vector<int32_t>{1, 7}));
}

TEST_F(MarkupTest, PackageAddressesMapIntoThePackageFolderAndCannotLeaveIt) {
    EXPECT_EQ(Package::ResolvePath(foundation::Uri("ms-appx:///Assets/Buttons/a.png")),
              folder / "Assets/Buttons/a.png");
    // %2E%2E is the escaped form of "..", so the address would name a place above the package
    // folder. The check has to see the decoded path, because the escaped text contains no dots.
    EXPECT_THROW(Package::ResolvePath(foundation::Uri("ms-appx:///%2E%2E/secret")),
                 foundation::PlatformError);
    // Only package addresses can be mapped to a file in the folder; another scheme is refused with
    // an error.
    EXPECT_THROW(Package::ResolvePath(foundation::Uri("https://example.com/a.png")),
                 foundation::PlatformError);
}

} // namespace
} // namespace vek::ui
