/*
 * Turns the window's element tree and the page's own state into lines of JSON text. DumpElements
 * walks the visual tree and has DescribeElement build one object for each FrameworkElement;
 * DumpPage wraps the page's state, and WriteDump prints both in that order. The keys appear in the
 * order they are assigned, since ordered_json keeps it. Names, tags, texts and addresses pass
 * through EscapeNonUtf8 first, because dump() throws on bytes that are not valid UTF-8.
 */
#include "shell/StateDump.h"

#include "platform/foundation/PlatformError.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/ContentControl.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dumpable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/RangeBase.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextBlock.h"
#include "shell/ElementSearch.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace vek::shell {

using nlohmann::ordered_json;

namespace {

using foundation::EscapeNonUtf8;

// Where an unnamed element is: its parent (by name, else by type) and its index among the
// parent's children.
struct Place {
    std::string Parent;
    size_t Index = 0;
};

// The casts are tested one by one, not as alternatives, so an element collects the keys of each
// listed type it derives from. A key that does not apply is absent rather than null.
ordered_json DescribeElement(const ui::FrameworkElement& e, const std::optional<Place>& place) {
    ordered_json j;
    j["element"] = EscapeNonUtf8(e.Name());
    j["type"] = e.TypeName();
    if (place) {
        j["parent"] = EscapeNonUtf8(place->Parent);
        j["index"] = place->Index;
    }
    j["Visibility"] = e.Visibility() == ui::Visibility::Visible ? "Visible" : "Collapsed";
    j["Opacity"] = e.Opacity();
    j["Rotation"] = e.RotationAngle();
    j["FlowDirection"] = e.FlowDirection() == ui::FlowDirection::RightToLeft ? "RightToLeft" : "LeftToRight";
    if (!e.Tag().empty()) {
        j["Tag"] = EscapeNonUtf8(e.Tag());
    }
    if (auto* control = dynamic_cast<const ui::Control*>(&e)) {
        j["IsEnabled"] = control->IsEnabled();
    }
    if (auto* radio = dynamic_cast<const ui::RadioButton*>(&e)) {
        j["IsChecked"] = radio->IsChecked();
    }
    if (auto* text = dynamic_cast<const ui::TextBlock*>(&e)) {
        j["Text"] = EscapeNonUtf8(text->Text());
    }
    if (auto* range = dynamic_cast<const ui::RangeBase*>(&e)) {
        j["Value"] = range->Value();
        j["Minimum"] = range->Minimum();
        j["Maximum"] = range->Maximum();
    }
    if (auto* slider = dynamic_cast<const ui::Slider*>(&e)) {
        j["StepFrequency"] = slider->StepFrequency();
    }
    if (auto* image = dynamic_cast<const ui::Image*>(&e)) {
        auto source = image->Source();
        // An explicit null tells an image without a source from an element that has no such key.
        if (!source) {
            j["Source"] = nullptr;
        } else if (auto bitmapImage = std::dynamic_pointer_cast<ui::BitmapImage>(source);
                   bitmapImage && bitmapImage->UriSource()) {
            // The address goes before the size: a BitmapImage without one falls through to the
            // next branch and reads, for example, "bitmap:640x480".
            j["Source"] = EscapeNonUtf8(bitmapImage->UriSource()->AbsoluteUri());
        } else if (auto bitmap = std::dynamic_pointer_cast<ui::BitmapSource>(source)) {
            // A picture set from a stream has no address; its size tells what it holds.
            j["Source"] = "bitmap:" + std::to_string(bitmap->PixelWidth()) + "x" +
                          std::to_string(bitmap->PixelHeight());
        } else {
            j["Source"] = source->TypeName();
        }
    }
    if (auto* capture = dynamic_cast<const ui::CaptureElement*>(&e)) {
        // Here the key holds a boolean, unlike the string or null of an image.
        j["Source"] = capture->Source() != nullptr;
    }
    if (auto* panel = dynamic_cast<const ui::Panel*>(&e)) {
        j["Children"] = panel->Children().Size();
    }
    j["ActualWidth"] = e.ActualWidth();
    j["ActualHeight"] = e.ActualHeight();
    // Where it lies in the window, for scripts that point at it.
    foundation::Rect rect = e.LayoutRect();
    // A list of pairs that each begin with a string becomes a JSON object, not an array.
    j["LayoutRect"] = {{"X", rect.X}, {"Y", rect.Y}, {"Width", rect.Width}, {"Height", rect.Height}};
    return j;
}

} // namespace

// A null root gives no lines. The visitor is a std::function because a lambda cannot call itself
// by name.
std::vector<std::string> DumpElements(const std::shared_ptr<ui::UIElement>& root) {
    std::vector<std::string> lines;
    // Depth first, parents before children; an unnamed element is told by its place.
    std::function<void(const std::shared_ptr<ui::UIElement>&, const ui::FrameworkElement*, size_t)> visit =
        [&](const std::shared_ptr<ui::UIElement>& element, const ui::FrameworkElement* parent, size_t index) {
            if (!element) {
                return;
            }
            auto* fe = dynamic_cast<const ui::FrameworkElement*>(element.get());
            if (fe != nullptr) {
                std::optional<Place> place;
                if (fe->Name().empty() && parent != nullptr) {
                    // The third child of a panel named "Root", itself unnamed, gets parent "Root"
                    // and index 2. An unnamed root has no parent and so gets neither key.
                    place = Place{parent->Name().empty() ? parent->TypeName() : parent->Name(), index};
                }
                // Without an indent argument dump() writes no line breaks, and those inside
                // strings are escaped, so one element stays one line.
                lines.push_back(DescribeElement(*fe, place).dump());
            }
            size_t count = element->VisualChildCount();
            for (size_t i = 0; i < count; ++i) {
                // An element that is not a FrameworkElement has no line of its own, but its
                // children are still visited, with the nearest FrameworkElement above as their
                // parent.
                visit(element->VisualChild(i), fe != nullptr ? fe : parent, i);
            }
        };
    visit(root, nullptr, 0);
    return lines;
}

std::string DumpPage(const std::shared_ptr<ui::UIElement>& page) {
    ordered_json line;
    // The cast of a null pointer is null too, so no page and a page that is not IDumpable both end
    // as {"page": null}.
    auto* dumpable = dynamic_cast<const ui::IDumpable*>(page.get());
    if (dumpable == nullptr) {
        line["page"] = nullptr;
        return line.dump();
    }
    // With exceptions turned off, malformed text comes back as a discarded value, tested below.
    // Parsing and writing again also puts a state that was spread over several lines on one.
    ordered_json state = ordered_json::parse(dumpable->DumpStateJson(), nullptr, false);
    if (state.is_discarded() || !state.is_object()) {
        foundation::Throw(foundation::ErrorKind::General, "the page's state dump is not a JSON object");
    }
    line["page"] = std::move(state);
    return line.dump();
}

void WriteDump(std::ostream& out, const std::shared_ptr<ui::UIElement>& root,
               const std::shared_ptr<ui::UIElement>& page) {
    for (const auto& line : DumpElements(root)) {
        out << line << '\n';
    }
    // The element lines are already written if this throws.
    out << DumpPage(page) << '\n';
    out.flush();
}

} // namespace vek::shell
