/*
 * Pins down URL escaping and parsing. escapeWholeURL percent-encodes only the bytes that may not
 * stand in a URL, keeping delimiters and valid escapes that are already there. escapeQueryValue
 * escapes everything outside the unreserved set. URL::fromString accepts only complete absolute
 * URLs that are already escaped, and splits them into parts. The tests also chain these: an
 * escaped value survives whole-URL escaping, and escaping any text makes it acceptable to
 * fromString.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/URL.h"

// One row: an input text and the exact output the escaping function must produce for it.
struct EscapeCase {
    const char* input;
    const char* expected;
};

TEST(URLEscapingTest, WholeURLEscapesWhatMayNotStandAndKeepsDelimiters)
{
    // A "%" without two hex digits after it becomes "%25", so "%zz" gives "%25zz" and "%4" gives
    // "%254", while a valid "%20" is kept. Quotes, angle brackets, control bytes and DEL are
    // encoded, and delimiters such as &, =, +, #, [ and ] are kept.
    const EscapeCase cases[] = {
        { "http://h/a b", "http://h/a%20b" },
        { "http://h/q?category=眼镜", "http://h/q?category=%E7%9C%BC%E9%95%9C" },
        { "http://h/q?v=100%", "http://h/q?v=100%25" },
        { "http://h/q?v=%zz", "http://h/q?v=%25zz" },
        { "http://h/q?v=%4", "http://h/q?v=%254" },
        { "http://h/q?v=a%20b", "http://h/q?v=a%20b" },
        { "http://h/q?v=\"x\"", "http://h/q?v=%22x%22" },
        { "http://h/q?v=<b>", "http://h/q?v=%3Cb%3E" },
        { "http://h/q?v=a\\b^c`d{e|f}", "http://h/q?v=a%5Cb%5Ec%60d%7Be%7Cf%7D" },
        { "http://h/q?a=A&B&c=1+2", "http://h/q?a=A&B&c=1+2" },
        { "http://u@h:80/p;x/(y)*,!$'~-._?a=b#frag[0]", "http://u@h:80/p;x/(y)*,!$'~-._?a=b#frag[0]" },
        { "http://h/\t\n\x7f", "http://h/%09%0A%7F" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLEscaping::escapeWholeURL(c.input), c.expected) << c.input;
}

TEST(URLEscapingTest, WholeURLEscapingNeverEscapesTwice)
{
    const std::string once = URLEscaping::escapeWholeURL("http://h/q?category=太阳 镜&x=100%");
    // Re-escaping changes nothing, because every "%" in the output already starts a valid escape.
    EXPECT_EQ(URLEscaping::escapeWholeURL(once), once);
}

TEST(URLEscapingTest, QueryValueEscapesEverythingButUnreserved)
{
    // Delimiters such as "/?:@" are escaped too, since inside a value they are data. Only letters,
    // digits and "-._~" stay as they are.
    const EscapeCase cases[] = {
        { "A&B", "A%26B" },
        { "a=b", "a%3Db" },
        { "1+1", "1%2B1" },
        { "#1", "%231" },
        { "100%", "100%25" },
        { "a b", "a%20b" },
        { "汀", "%E6%B1%80" },
        { "/?:@", "%2F%3F%3A%40" },
        { "Az09-._~", "Az09-._~" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLEscaping::escapeQueryValue(c.input), c.expected) << c.input;
}

TEST(URLEscapingTest, EscapedQueryValueSurvivesWholeURLEscaping)
{
    const std::string url = "http://h/download_glass.php?start=0&count=12&category=" + URLEscaping::escapeQueryValue("A&B 镜");
    // The escaped value holds only unreserved characters and valid %XX escapes, so whole-URL
    // escaping has nothing left to change.
    EXPECT_EQ(URLEscaping::escapeWholeURL(url), url);
}

TEST(URLTest, FromStringAcceptsOnlyCompleteEscapedURLs)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Accepted URLs have a scheme that starts with a letter, and an http URL needs a host. A port
    // such as 99999 or "8x" is rejected, as are raw spaces, non-ASCII bytes, quotes, angle
    // brackets, a bare "%" and newlines. file and mailto URLs pass.
    const Case cases[] = {
        { "http://www.example.com", true },
        { "https://127.0.0.1:8642/a/b.php?x=1&y=%20#top", true },
        { "http://[::1]:80/", true },
        { "file:///tmp/a.png", true },
        { "mailto:someone@example.com", true },
        { "HTTP://Example.COM/Path", true },
        { "", false },
        { "www.example.com/no-scheme", false },
        { "/relative/path", false },
        { "http://", false },
        { "http:///path-without-host", false },
        { "http://h/a b", false },
        { "http://h/眼镜", false },
        { "http://h/?v=100%", false },
        { "http://h/?v=%g1", false },
        { "http://h/\"q\"", false },
        { "http://h/<b>", false },
        { "http://h:99999/", false },
        { "http://h:8x/", false },
        { "1http://h/", false },
        { "ht tp://h/", false },
        { "http://h/\n", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(URL::fromString(c.text).has_value(), c.valid) << c.text;
}

TEST(URLTest, FromStringSplitsTheParts)
{
    const auto url = URL::fromString("HTTP://User@Shop.Example:8642/dir/get.php?url=a%2Bb&x=1#frag");
    ASSERT_TRUE(url);
    // Scheme and host come back lower-cased and the query keeps its escapes undecoded, while
    // absoluteString keeps the text exactly as given.
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "shop.example");
    EXPECT_EQ(url->port(), 8642);
    EXPECT_EQ(url->path(), "/dir/get.php");
    EXPECT_EQ(url->query(), "url=a%2Bb&x=1");
    EXPECT_EQ(url->absoluteString(), "HTTP://User@Shop.Example:8642/dir/get.php?url=a%2Bb&x=1#frag");

    const auto bare = URL::fromString("http://h");
    ASSERT_TRUE(bare);
    // -1 and an empty path mean the URL named no port and no path.
    EXPECT_EQ(bare->port(), -1);
    EXPECT_EQ(bare->path(), "");

    const auto file = URL::fromString("file:///tmp/x.png");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path(), "/tmp/x.png");
}

TEST(URLTest, EscapedTextOfAnyInputIsAValidURL)
{
    const auto url = URL::fromString(URLEscaping::escapeWholeURL("http://h/get_star_images.php?fetch=images&name=张 \"三\"<1>%"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->query(), "fetch=images&name=%E5%BC%A0%20%22%E4%B8%89%22%3C1%3E%25");
}
