#include "platform/ui/MarkupLoader.h"

#include "platform/foundation/PlatformError.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/ComponentConnector.h"
#include "platform/ui/Ellipse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Page.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/TextBlock.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vek::ui {

namespace {

using foundation::ErrorKind;

struct Connection {
    int32_t id;
    std::shared_ptr<DependencyObject> element;
};

class Loader {
public:
    Loader(std::string_view text, const foundation::Uri& baseUri) : _text(text), _baseUri(baseUri) {}

    pugi::xml_node ParseRoot() {
        pugi::xml_parse_result result =
            _document.load_buffer(_text.data(), _text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result) {
            Fail(static_cast<ptrdiff_t>(result.offset), std::string("XML error: ") + result.description());
        }
        pugi::xml_node root = _document.document_element();
        if (!root) {
            Fail(0, "the markup has no root element");
        }
        return root;
    }

    std::shared_ptr<UIElement> Build(pugi::xml_node node) {
        std::string type = node.name();
        auto element = Create(node, type);
        auto& fe = static_cast<FrameworkElement&>(*element);
        fe.BaseUri(_baseUri);
        for (pugi::xml_attribute attribute : node.attributes()) {
            Apply(node, fe, attribute.name(), attribute.value());
        }
        AddChildren(node, fe);
        return element;
    }

    // The root's attributes go to the component, its one child becomes the component's Content.
    void BuildInto(pugi::xml_node root, DependencyObject& component) {
        auto* fe = dynamic_cast<FrameworkElement*>(&component);
        if (fe == nullptr) {
            Fail(root, "the component " + component.TypeName() + " cannot hold markup");
        }
        std::string type = root.name();
        if (type != "Page" && type != "UserControl") {
            Fail(root, "the root element of a component must be a Page or a UserControl, not '" + type + "'");
        }
        fe->BaseUri(_baseUri);
        for (pugi::xml_attribute attribute : root.attributes()) {
            Apply(root, *fe, attribute.name(), attribute.value());
        }
        std::shared_ptr<UIElement> content;
        for (pugi::xml_node child : root.children()) {
            if (child.type() == pugi::node_pcdata && IsBlank(child.value())) {
                continue;
            }
            if (child.type() != pugi::node_element) {
                if (child.type() == pugi::node_comment) {
                    continue;
                }
                Fail(child, "a " + type + " holds one element, not text");
            }
            if (content) {
                Fail(child, "a " + type + " holds a single child element");
            }
            content = Build(child);
        }
        if (content) {
            auto* holder = dynamic_cast<ContentControl*>(&component);
            if (holder == nullptr) {
                Fail(root, "the component " + component.TypeName() + " cannot take content");
            }
            holder->Content(content);
        }
    }

    std::vector<Connection> TakeConnections() {
        std::stable_sort(_connections.begin(), _connections.end(),
                         [](const Connection& a, const Connection& b) { return a.id < b.id; });
        return std::move(_connections);
    }

private:
    [[noreturn]] void Fail(ptrdiff_t offset, const std::string& message) const {
        size_t line = 1;
        size_t column = 1;
        size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), _text.size());
        for (size_t i = 0; i < end; ++i) {
            if (_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        foundation::Throw(ErrorKind::InvalidArgument,
                          _baseUri.AbsoluteUri() + " line " + std::to_string(line) + ", column " +
                              std::to_string(column) + " (offset " + std::to_string(end) + "): " + message);
    }
    [[noreturn]] void Fail(pugi::xml_node node, const std::string& message) const {
        // pugixml points at an element's name; the place to show is its '<'.
        ptrdiff_t offset = node.offset_debug();
        if (offset > 0 && static_cast<size_t>(offset) <= _text.size() &&
            _text[static_cast<size_t>(offset) - 1] == '<') {
            --offset;
        }
        Fail(offset, message);
    }

    static bool IsBlank(std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    }

    static std::string_view Trim(std::string_view text) {
        while (!text.empty() && IsBlank(text.substr(0, 1))) {
            text.remove_prefix(1);
        }
        while (!text.empty() && IsBlank(text.substr(text.size() - 1))) {
            text.remove_suffix(1);
        }
        return text;
    }

    std::shared_ptr<UIElement> Create(pugi::xml_node node, const std::string& type) {
        static const std::map<std::string, std::function<std::shared_ptr<UIElement>()>> factories = {
            {"Grid", [] { return std::make_shared<Grid>(); }},
            {"StackPanel", [] { return std::make_shared<StackPanel>(); }},
            {"Canvas", [] { return std::make_shared<Canvas>(); }},
            {"Button", [] { return std::make_shared<Button>(); }},
            {"RadioButton", [] { return std::make_shared<RadioButton>(); }},
            {"Slider", [] { return std::make_shared<Slider>(); }},
            {"TextBlock", [] { return std::make_shared<TextBlock>(); }},
            {"Image", [] { return std::make_shared<Image>(); }},
            {"CaptureElement", [] { return std::make_shared<CaptureElement>(); }},
            {"Ellipse", [] { return std::make_shared<Ellipse>(); }},
        };
        auto it = factories.find(type);
        if (it == factories.end()) {
            Fail(node, "unknown element type '" + type + "'");
        }
        return it->second();
    }

    void AddChildren(pugi::xml_node node, FrameworkElement& element) {
        std::string type = node.name();
        for (pugi::xml_node child : node.children()) {
            switch (child.type()) {
            case pugi::node_comment:
                continue;
            case pugi::node_pcdata:
            case pugi::node_cdata: {
                if (IsBlank(child.value())) {
                    continue;
                }
                std::string text(Trim(child.value()));
                if (auto* block = dynamic_cast<TextBlock*>(&element)) {
                    block->Text(block->Text() + text);
                } else if (auto* holder = dynamic_cast<ContentControl*>(&element)) {
                    SetContent(child, *holder, TextContent(text));
                } else {
                    Fail(child, "a " + type + " cannot hold text");
                }
                continue;
            }
            case pugi::node_element:
                break;
            default:
                Fail(child, "unexpected markup inside a " + type);
            }
            std::string childName = child.name();
            if (childName.find('.') != std::string::npos) {
                AddPropertyElement(child, element, childName);
            } else if (auto* panel = dynamic_cast<Panel*>(&element)) {
                panel->Children().Append(Build(child));
            } else if (auto* holder = dynamic_cast<ContentControl*>(&element)) {
                SetContent(child, *holder, Build(child));
            } else {
                Fail(child, "a " + type + " cannot hold child elements");
            }
        }
    }

    void SetContent(pugi::xml_node node, ContentControl& holder, std::shared_ptr<UIElement> content) {
        if (holder.Content()) {
            Fail(node, "a " + holder.TypeName() + " holds a single child element");
        }
        holder.Content(std::move(content));
    }

    std::shared_ptr<UIElement> TextContent(const std::string& text) {
        auto block = std::make_shared<TextBlock>();
        block->BaseUri(_baseUri);
        block->Text(text);
        return block;
    }

    void AddPropertyElement(pugi::xml_node node, FrameworkElement& element, const std::string& name) {
        auto* grid = dynamic_cast<Grid*>(&element);
        bool rows = name == "Grid.RowDefinitions";
        bool columns = name == "Grid.ColumnDefinitions";
        if (grid == nullptr || (!rows && !columns)) {
            Fail(node, "unknown property element '" + name + "' in a " + element.TypeName());
        }
        for (pugi::xml_node definition : node.children()) {
            if (definition.type() == pugi::node_comment ||
                (definition.type() == pugi::node_pcdata && IsBlank(definition.value()))) {
                continue;
            }
            std::string want = rows ? "RowDefinition" : "ColumnDefinition";
            if (definition.type() != pugi::node_element || definition.name() != want) {
                Fail(definition, name + " holds only " + want + " elements");
            }
            GridLength length = GridLength::Star();
            for (pugi::xml_attribute attribute : definition.attributes()) {
                std::string attributeName = attribute.name();
                if (attributeName != (rows ? "Height" : "Width")) {
                    Fail(definition, want + " has no attribute '" + attributeName + "'");
                }
                length = ParseGridLength(definition, attribute.value());
            }
            if (rows) {
                grid->RowDefinitions().push_back(RowDefinition{length, 0});
            } else {
                grid->ColumnDefinitions().push_back(ColumnDefinition{length, 0});
            }
        }
    }

    GridLength ParseGridLength(pugi::xml_node node, std::string_view text) {
        text = Trim(text);
        if (text == "Auto" || text == "auto") {
            return GridLength::Auto();
        }
        if (!text.empty() && text.back() == '*') {
            std::string_view share = text.substr(0, text.size() - 1);
            return GridLength::Star(share.empty() ? 1.0 : Number(node, "a star size", share, 0.0));
        }
        return GridLength::Pixels(Number(node, "a size", text, 0.0));
    }

    double Number(pugi::xml_node node, const std::string& what, std::string_view text,
                  double minimum = -std::numeric_limits<double>::infinity()) {
        std::string_view trimmed = Trim(text);
        double value = 0;
        auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty() ||
            !std::isfinite(value) || value < minimum) {
            Fail(node, "bad value '" + std::string(text) + "' for " + what);
        }
        return value;
    }

    int32_t Integer(pugi::xml_node node, const std::string& what, std::string_view text, int32_t minimum) {
        std::string_view trimmed = Trim(text);
        int32_t value = 0;
        auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
        if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty() ||
            value < minimum) {
            Fail(node, "bad value '" + std::string(text) + "' for " + what);
        }
        return value;
    }

    bool Boolean(pugi::xml_node node, const std::string& what, std::string_view text) {
        text = Trim(text);
        if (text == "True" || text == "true") {
            return true;
        }
        if (text == "False" || text == "false") {
            return false;
        }
        Fail(node, "bad value '" + std::string(text) + "' for " + what + " (True or False)");
    }

    template <class E>
    E Enum(pugi::xml_node node, const std::string& what, std::string_view text,
           std::initializer_list<std::pair<std::string_view, E>> values) {
        text = Trim(text);
        for (const auto& [name, value] : values) {
            if (name == text) {
                return value;
            }
        }
        Fail(node, "bad value '" + std::string(text) + "' for " + what);
    }

    std::shared_ptr<Brush> BrushValue(pugi::xml_node node, const std::string& what, std::string_view text) {
        auto color = Colors::Parse(text);
        if (!color) {
            Fail(node, "bad colour '" + std::string(text) + "' for " + what);
        }
        return std::make_shared<SolidColorBrush>(*color);
    }

    foundation::Thickness ThicknessValue(pugi::xml_node node, std::string_view text) {
        std::vector<double> parts;
        size_t start = 0;
        std::string value(text);
        for (;;) {
            size_t comma = value.find(',', start);
            parts.push_back(Number(node, "Margin", std::string_view(value).substr(start, comma - start)));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        if (parts.size() == 1) {
            return {parts[0], parts[0], parts[0], parts[0]};
        }
        if (parts.size() == 2) {
            return {parts[0], parts[1], parts[0], parts[1]};
        }
        if (parts.size() == 4) {
            return {parts[0], parts[1], parts[2], parts[3]};
        }
        Fail(node, "bad value '" + value + "' for Margin (one, two or four numbers)");
    }

    // "x,y" (a comma, or white space, between the two numbers).
    foundation::Point PointValue(pugi::xml_node node, const std::string& what, std::string_view text) {
        std::string value(text);
        size_t split = value.find(',');
        if (split == std::string::npos) {
            std::string_view trimmed = Trim(value);
            size_t space = trimmed.find_first_of(" \t");
            split = space == std::string_view::npos
                        ? std::string::npos
                        : static_cast<size_t>(trimmed.data() - value.data()) + space;
        }
        if (split == std::string::npos) {
            Fail(node, "bad value '" + value + "' for " + what + " (two numbers, \"x,y\")");
        }
        double x = Number(node, what, std::string_view(value).substr(0, split));
        double y = Number(node, what, std::string_view(value).substr(split + 1));
        return foundation::Point(x, y);
    }

    template <class T> T& Need(pugi::xml_node node, FrameworkElement& element, const std::string& attribute) {
        auto* typed = dynamic_cast<T*>(&element);
        if (typed == nullptr) {
            Fail(node, "a " + element.TypeName() + " has no attribute '" + attribute + "'");
        }
        return *typed;
    }

    double Length(pugi::xml_node node, const std::string& what, std::string_view text) {
        if (Trim(text) == "Auto") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        return Number(node, what, text, 0.0);
    }

    void Apply(pugi::xml_node node, FrameworkElement& e, const std::string& name, std::string_view value) {
        if (name.rfind("xmlns", 0) == 0 || name == "x:Class" || name.rfind("mc:", 0) == 0 ||
            name.rfind("d:", 0) == 0) {
            return;
        }
        if (name == "x:ConnectionId" || name == "ConnectionId") {
            _connections.push_back(
                {Integer(node, name, value, std::numeric_limits<int32_t>::min()), e.shared_from_this()});
            return;
        }
        if (name == "x:Name" || name == "Name") {
            e.Name(std::string(Trim(value)));
        } else if (name == "Tag") {
            e.Tag(std::string(value));
        } else if (name == "Width") {
            e.Width(Length(node, name, value));
        } else if (name == "Height") {
            e.Height(Length(node, name, value));
        } else if (name == "Margin") {
            e.Margin(ThicknessValue(node, value));
        } else if (name == "HorizontalAlignment") {
            e.HorizontalAlignment(
                Enum<ui::HorizontalAlignment>(node, name, value,
                                              {{"Left", ui::HorizontalAlignment::Left},
                                               {"Center", ui::HorizontalAlignment::Center},
                                               {"Right", ui::HorizontalAlignment::Right},
                                               {"Stretch", ui::HorizontalAlignment::Stretch}}));
        } else if (name == "VerticalAlignment") {
            e.VerticalAlignment(Enum<ui::VerticalAlignment>(node, name, value,
                                                            {{"Top", ui::VerticalAlignment::Top},
                                                             {"Center", ui::VerticalAlignment::Center},
                                                             {"Bottom", ui::VerticalAlignment::Bottom},
                                                             {"Stretch", ui::VerticalAlignment::Stretch}}));
        } else if (name == "Visibility") {
            e.Visibility(Enum<ui::Visibility>(
                node, name, value,
                {{"Visible", ui::Visibility::Visible}, {"Collapsed", ui::Visibility::Collapsed}}));
        } else if (name == "Opacity") {
            double opacity = Number(node, name, value);
            if (opacity < 0 || opacity > 1) {
                Fail(node, "bad value '" + std::string(value) + "' for Opacity (0 to 1)");
            }
            e.Opacity(opacity);
        } else if (name == "IsHitTestVisible") {
            e.IsHitTestVisible(Boolean(node, name, value));
        } else if (name == "RenderTransformOrigin") {
            e.RenderTransformOrigin(PointValue(node, name, value));
        } else if (name == "FlowDirection") {
            e.FlowDirection(Enum<ui::FlowDirection>(node, name, value,
                                                    {{"LeftToRight", ui::FlowDirection::LeftToRight},
                                                     {"RightToLeft", ui::FlowDirection::RightToLeft}}));
        } else if (name == "Background") {
            e.Background(BrushValue(node, name, value));
        } else if (name == "Foreground") {
            if (auto* block = dynamic_cast<TextBlock*>(&e)) {
                block->Foreground(BrushValue(node, name, value));
            } else {
                Need<Control>(node, e, name).Foreground(BrushValue(node, name, value));
            }
        } else if (name == "FontSize") {
            double size = Number(node, name, value, 0.0);
            if (auto* block = dynamic_cast<TextBlock*>(&e)) {
                block->FontSize(size);
            } else {
                Need<Control>(node, e, name).FontSize(size);
            }
        } else if (name == "IsEnabled") {
            Need<Control>(node, e, name).IsEnabled(Boolean(node, name, value));
        } else if (name == "Fill") {
            Need<Shape>(node, e, name).Fill(BrushValue(node, name, value));
        } else if (name == "Stroke") {
            Need<Shape>(node, e, name).Stroke(BrushValue(node, name, value));
        } else if (name == "StrokeThickness") {
            Need<Shape>(node, e, name).StrokeThickness(Number(node, name, value, 0.0));
        } else if (name == "Orientation") {
            auto orientation = Enum<ui::Orientation>(
                node, name, value,
                {{"Vertical", ui::Orientation::Vertical}, {"Horizontal", ui::Orientation::Horizontal}});
            if (auto* slider = dynamic_cast<Slider*>(&e)) {
                slider->Orientation(orientation);
            } else {
                Need<StackPanel>(node, e, name).Orientation(orientation);
            }
        } else if (name == "Spacing") {
            Need<StackPanel>(node, e, name).Spacing(Number(node, name, value, 0.0));
        } else if (name == "Minimum") {
            Need<RangeBase>(node, e, name).Minimum(Number(node, name, value));
        } else if (name == "Maximum") {
            Need<RangeBase>(node, e, name).Maximum(Number(node, name, value));
        } else if (name == "Value") {
            Need<RangeBase>(node, e, name).Value(Number(node, name, value));
        } else if (name == "StepFrequency") {
            double step = Number(node, name, value);
            if (!(step > 0)) {
                Fail(node, "bad value '" + std::string(value) + "' for StepFrequency (above 0)");
            }
            Need<Slider>(node, e, name).StepFrequency(step);
        } else if (name == "Text") {
            Need<TextBlock>(node, e, name).Text(std::string(value));
        } else if (name == "TextAlignment") {
            Need<TextBlock>(node, e, name)
                .TextAlignment(Enum<ui::TextAlignment>(node, name, value,
                                                       {{"Left", ui::TextAlignment::Left},
                                                        {"Start", ui::TextAlignment::Start},
                                                        {"Center", ui::TextAlignment::Center},
                                                        {"Right", ui::TextAlignment::Right},
                                                        {"End", ui::TextAlignment::End},
                                                        {"Justify", ui::TextAlignment::Justify}}));
        } else if (name == "Content") {
            SetContent(node, Need<ContentControl>(node, e, name), TextContent(std::string(value)));
        } else if (name == "GroupName") {
            Need<RadioButton>(node, e, name).GroupName(std::string(value));
        } else if (name == "IsChecked") {
            Need<RadioButton>(node, e, name).IsChecked(Boolean(node, name, value));
        } else if (name == "Source") {
            auto& image = Need<Image>(node, e, name);
            std::string_view address = Trim(value);
            if (address.empty()) {
                Fail(node, "an empty Source");
            }
            try {
                image.Source(std::make_shared<BitmapImage>(foundation::Uri(_baseUri, address)));
            } catch (const foundation::PlatformError& error) {
                Fail(node, "bad value '" + std::string(value) + "' for Source: " + error.what());
            }
        } else if (name == "Stretch") {
            auto stretch = Enum<ui::Stretch>(node, name, value,
                                             {{"None", ui::Stretch::None},
                                              {"Fill", ui::Stretch::Fill},
                                              {"Uniform", ui::Stretch::Uniform},
                                              {"UniformToFill", ui::Stretch::UniformToFill}});
            if (auto* capture = dynamic_cast<CaptureElement*>(&e)) {
                capture->Stretch(stretch);
            } else {
                Need<Image>(node, e, name).Stretch(stretch);
            }
        } else if (name == "Grid.Row") {
            Grid::SetRow(e, Integer(node, name, value, 0));
        } else if (name == "Grid.Column") {
            Grid::SetColumn(e, Integer(node, name, value, 0));
        } else if (name == "Grid.RowSpan") {
            Grid::SetRowSpan(e, Integer(node, name, value, 1));
        } else if (name == "Grid.ColumnSpan") {
            Grid::SetColumnSpan(e, Integer(node, name, value, 1));
        } else if (name == "Canvas.Left") {
            Canvas::SetLeft(e, Number(node, name, value));
        } else if (name == "Canvas.Top") {
            Canvas::SetTop(e, Number(node, name, value));
        } else {
            Fail(node, "a " + e.TypeName() + " has no attribute '" + name + "'");
        }
    }

    std::string_view _text;
    foundation::Uri _baseUri;
    pugi::xml_document _document;
    std::vector<Connection> _connections;
};

} // namespace

void MarkupLoader::LoadInto(DependencyObject& component, std::string_view text,
                            const foundation::Uri& baseUri) {
    Loader loader(text, baseUri);
    pugi::xml_node root = loader.ParseRoot();
    loader.BuildInto(root, component);
    std::vector<Connection> connections = loader.TakeConnections();
    if (connections.empty()) {
        return;
    }
    auto* connector = dynamic_cast<IComponentConnector*>(&component);
    if (connector == nullptr) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          baseUri.AbsoluteUri() + ": the markup connects elements but " +
                              component.TypeName() + " is no IComponentConnector");
    }
    // A component with compiled bindings hands out a connector per element; ours have none, but the
    // question is asked the same way.
    auto* bindings = dynamic_cast<IComponentConnector2*>(&component);
    for (auto& connection : connections) {
        connector->Connect(connection.id, connection.element);
        if (bindings != nullptr) {
            if (auto binding = bindings->GetBindingConnector(connection.id, connection.element)) {
                binding->Connect(connection.id, connection.element);
            }
        }
    }
}

std::shared_ptr<UIElement> MarkupLoader::Parse(std::string_view text, const foundation::Uri& baseUri) {
    Loader loader(text, baseUri);
    return loader.Build(loader.ParseRoot());
}

} // namespace vek::ui
