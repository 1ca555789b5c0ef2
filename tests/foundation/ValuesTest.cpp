/*
 * Checks the small value types and text helpers: GUIDs, typed property values and their set, URIs,
 * date formatting and the escaping of invalid UTF-8. Most cases run a table of inputs against
 * exact results, with the edge cases as rows. Bad input is expected to fail with a PlatformError,
 * apart from TryParse, which gives an empty result, and the escaping, which rewrites it.
 */
#include "platform/foundation/DateTime.h"
#include "platform/foundation/Guid.h"
#include "platform/foundation/PropertySet.h"
#include "platform/foundation/Uri.h"
#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

using namespace vek::foundation;

TEST(Guid, ParsesAndFormatsTheStandardForm) {
    // Parsing takes either letter case, with or without braces, while ToString writes upper case
    // without braces.
    auto g = Guid::Parse("c380465d-2271-428c-9b83-ecea3b4a85c1");
    EXPECT_EQ(g.ToString(), "C380465D-2271-428C-9B83-ECEA3B4A85C1");
    EXPECT_EQ(Guid::Parse("{C380465D-2271-428C-9B83-ECEA3B4A85C1}"), g);
    EXPECT_EQ(g.Data1, 0xC380465Du);
    EXPECT_EQ(g.Data4[7], 0xC1);
    // The rows are an empty text, one digit too few, hyphens out of place, a letter that is no hex
    // digit and an opening brace that is never closed.
    for (const char* bad :
         {"", "C380465D-2271-428C-9B83-ECEA3B4A85C", "C380465D22714-28C-9B83-ECEA3B4A85C1",
          "G380465D-2271-428C-9B83-ECEA3B4A85C1", "{C380465D-2271-428C-9B83-ECEA3B4A85C1"}) {
        EXPECT_FALSE(Guid::TryParse(bad)) << bad;
    }
    EXPECT_THROW(Guid::Parse("nope"), PlatformError);
}

TEST(PropertyValue, KeepsItsTypeAndRefusesOtherTypes) {
    auto v = PropertyValue::CreateInt32(90);
    EXPECT_EQ(v.Type(), PropertyType::Int32);
    EXPECT_EQ(v.GetInt32(), 90);
    try {
        // Reading an Int32 as a Single is refused, not converted, even though 90 would fit.
        v.GetSingle();
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::InvalidCast);
    }
    EXPECT_EQ(PropertyValue::CreateUInt16(6).Type(), PropertyType::UInt16);
    EXPECT_EQ(PropertyValue::CreateString("x").GetString(), "x");
    // Equality covers the type as well as the number, so a signed 1 and an unsigned 1 differ.
    EXPECT_NE(PropertyValue::CreateInt32(1), PropertyValue::CreateUInt32(1));
}

TEST(PropertySet, AddOfAnExistingKeyFailsAndKeepsTheOldValue) {
    MediaPropertySet set;
    auto key = Guid::Parse("C380465D-2271-428C-9B83-ECEA3B4A85C1");
    set.Add(key, PropertyValue::CreateInt32(90));
    try {
        set.Add(key, PropertyValue::CreateInt32(270));
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::DuplicateKey);
    }
    // The failed Add must leave the first value in place. Insert below is the call that replaces,
    // and it returns true when the key was already there.
    EXPECT_EQ(set.Lookup(key).GetInt32(), 90);
    EXPECT_TRUE(set.Insert(key, PropertyValue::CreateInt32(180)));
    EXPECT_EQ(set.Lookup(key).GetInt32(), 180);
    EXPECT_THROW(set.Lookup(Guid{}), PlatformError);
}

TEST(Uri, ResolvesRelativePathsAgainstThePackageRoot) {
    Uri base("ms-appx:///MainPage.xaml");
    EXPECT_EQ(base.SchemeName(), "ms-appx");
    EXPECT_EQ(base.Path(), "/MainPage.xaml");
    // A relative path replaces what follows the last slash of the base. With /Pages/Main.xaml,
    // "../Assets/x.png" starts from /Pages/, steps up to the root and gives /Assets/x.png.
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    } cases[] = {
        {"ms-appx:///MainPage.xaml", "/Assets/Buttons/x.png", "ms-appx:///Assets/Buttons/x.png"},
        {"ms-appx:///MainPage.xaml", "Assets/Buttons/x.png", "ms-appx:///Assets/Buttons/x.png"},
        {"ms-appx:///Pages/Main.xaml", "Assets/x.png", "ms-appx:///Pages/Assets/x.png"},
        {"ms-appx:///Pages/Main.xaml", "../Assets/x.png", "ms-appx:///Assets/x.png"},
        {"ms-appx:///Pages/Main.xaml", "./a/./b/../c.png", "ms-appx:///Pages/a/c.png"},
        {"ms-appx:///MainPage.xaml", "file:///tmp/a.png", "file:///tmp/a.png"},
        {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
        {"http://a/b/c/d;p?q", "//g", "http://g"},
        {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
    };
    for (const auto& c : cases) {
        // The rows also cover the limits: surplus ".." steps stop at the root, so "../../../g" on
        // /b/c/ gives /g, the base's own query is dropped, and a reference with its own scheme
        // ignores the base.
        EXPECT_EQ(Uri(Uri(c.base), c.relative).AbsoluteUri(), c.expected) << c.relative;
    }
    // With no base to resolve against, a text without a scheme is an error.
    EXPECT_THROW(Uri("Assets/x.png"), PlatformError);
}

TEST(DateTime, TwelveHourClockWithoutDayHalfMarker) {
    // The hour is taken modulo 12 and 0 is written as 12, so 0 and 12 give the same text, as do 1
    // and 13. The result cannot be turned back into a unique time.
    struct Case {
        int hour;
        const char* expected;
    } cases[] = {{0, "20170304120509"},
                 {1, "20170304010509"},
                 {12, "20170304120509"},
                 {13, "20170304010509"},
                 {23, "20170304110509"}};
    for (const auto& c : cases) {
        LocalDateTime t{2017, 3, 4, c.hour, 5, 9};
        // Letter case matters in the pattern: MM is the month, 03 here, and mm the minutes, 05.
        EXPECT_EQ(FormatDateTime(t, "yyyyMMddhhmmss"), c.expected) << c.hour;
    }
    // Replaces the source that LocalNow reads for the whole program, so the previous one is put
    // back below.
    auto previous = SetLocalTimeSource([] { return LocalDateTime{2020, 1, 2, 3, 4, 5}; });
    EXPECT_EQ(LocalNow(), (LocalDateTime{2020, 1, 2, 3, 4, 5}));
    SetLocalTimeSource(previous);
}

namespace vek::foundation {
namespace {

TEST(EscapeNonUtf8, KeepsValidTextAndWritesStrayBytesAsHex) {
    // The fields are std::string, not char pointers, so the last row can carry a NUL inside its
    // text; its explicit length of 3 keeps the literal from ending there.
    const struct {
        std::string in;
        std::string out;
    } table[] = {
        {"/home/ana/Bilder", "/home/ana/Bilder"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7"},
        {"bad\xFF", "bad\\xFF"},
        {"\xC0\x80", "\\xC0\\x80"},                   // an overlong NUL
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate half
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
        {"cut \xE2\x82", "cut \\xE2\\x82"},           // a sequence that ends early
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& row : table) {
        // Each byte of a rejected sequence is written out on its own as \x and two upper-case
        // digits. The cut-off sequence E2 82 thus becomes eight characters, while the valid text
        // before it stays unchanged.
        EXPECT_EQ(EscapeNonUtf8(row.in), row.out) << row.in;
    }
}

} // namespace
} // namespace vek::foundation
