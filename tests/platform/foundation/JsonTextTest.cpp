/*
 * Tests for the JsonText parser and printer. Parsing must stop at a nesting bound, and a parsed
 * text must be exactly one value with nothing but white space around it. Printing must stay
 * bounded for values built deeper than any parse allows. Every parse row runs both with the
 * default fragment setting and with Fragments::Allowed, and must give the same answer under both.
 * nestedText builds the deep input as text, and nestedValue builds the same shape directly in
 * code.
 */
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

namespace {

// `depth` lists (or dictionaries under the key "k") inside each other, around a 1.
std::string nestedText(std::size_t depth, bool dictionaries = false)
{
    std::string text;
    // Each dictionary level costs at most six characters (five to open, one to close), so depth*6
    // plus one for the final 1 covers the whole text.
    text.reserve(depth * 6 + 1);
    for (std::size_t i = 0; i < depth; ++i)
        text += dictionaries ? "{\"k\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < depth; ++i)
        text += dictionaries ? "}" : "]";
    return text;
}

// The same value built in code, where no parse bounds it.
Json nestedValue(std::size_t depth)
{
    Json value = 1;
    // Each pass moves the value built so far into a new one-element array, so depth 2 gives [[1]].
    for (std::size_t i = 0; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

} // namespace

TEST(JsonTextTest, ParsingStopsAtTheNestingBound)
{
    constexpr std::size_t bound = JsonText::kMaxDepth;
    // Depth counts containers open at the same time, not a total. Two siblings each one level
    // under the bound, inside one list, reach exactly the bound and parse. A deep value buried in
    // a wide object fails just as a bare one does, and so does a long run of brackets that is
    // never closed.
    const struct {
        const char* name;
        std::string text;
        bool parses;
    } rows[] = {
        { "lists at the bound", nestedText(bound), true },
        { "dictionaries at the bound", nestedText(bound, true), true },
        { "lists one past", nestedText(bound + 1), false },
        { "dictionaries one past", nestedText(bound + 1, true), false },
        { "lists 100,000 deep", nestedText(100000), false },
        { "deep inside a wide reply", R"({"a": 1, "b": [2, 3], "success": )" + nestedText(5000) + "}", false },
        { "deep but never closed", std::string(200000, '['), false },
        { "siblings never add up", "[" + nestedText(bound - 1) + "," + nestedText(bound - 1) + "]", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JsonText::parse(row.text).has_value(), row.parses);
        // The same answer is required with fragments allowed, so that setting never relaxes the
        // depth bound.
        EXPECT_EQ(JsonText::parse(row.text, JsonText::Fragments::Allowed).has_value(), row.parses);
    }
}

TEST(JsonTextTest, OnlyAWholeTextIsAValue)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        bool parses;
    } rows[] = {
        { "a value", R"({"face":[]})", true },
        { "white space around it", " \t\r\n{\"face\":[]}\n ", true },
        { "NUL bytes after it", "{\"face\":[]}\0\0\0"s, false },
        { "one NUL before it", "\0{\"face\":[]}"s, false },
        { "a NUL inside a text", "{\"face\":\"a\0b\"}"s, false },
        { "an escaped NUL inside a text", R"({"face":"a\u0000b"})", true },
        { "a second value after it", R"({"face":[]} {"face":[]})", false },
        { "other bytes after it", R"({"face":[]}x)", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JsonText::parse(row.text).has_value(), row.parses);
        EXPECT_EQ(JsonText::parse(row.text, JsonText::Fragments::Allowed).has_value(), row.parses);
    }
}

TEST(JsonTextTest, TextFormIsBoundedOnAValueOfAnyDepth)
{
    // Printed in full up to the bound; past it a list is only named. Neither the recursion nor the
    // indents (which grow with the square of the depth) follow the value down.
    const std::string atBound = JsonText::describe(nestedValue(JsonText::kMaxDepth));
    // At the bound the value prints in full: there is no elision marker, and the innermost 1 ends
    // a line.
    EXPECT_EQ(atBound.find("(...)"), std::string::npos);
    EXPECT_NE(atBound.find("1\n"), std::string::npos);

    const std::string deep = JsonText::describe(nestedValue(100000));
    EXPECT_NE(deep.find("(...)"), std::string::npos);
    // 100,000 levels must print no longer than the full print at the bound plus a few characters
    // for the marker, so printing stops descending at kMaxDepth.
    EXPECT_LE(deep.size(), atBound.size() + 8);
}
