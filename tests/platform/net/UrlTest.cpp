// The URL check every fetched or configured URL passes, and the path-segment encoding of
// identifiers that come from data (a competition, a match).
#include "platform/net/Url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Letters, digits and - . _ ~ pass through, and every other byte becomes % and two hex digits.
// Text made only of one or two dots is the exception: its dots are encoded, while "..." and "a..b"
// keep theirs.
TEST(PercentEncodePathSegment, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"demo", "demo"},
        {"Comp-42_x.y~z", "Comp-42_x.y~z"},
        {"a b", "a%20b"},
        {"a/b", "a%2Fb"},  // never a second segment
        {"?date=x#top", "%3Fdate%3Dx%23top"},
        {"100%", "100%25"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},  // UTF-8, byte by byte, upper-case hex
        {".", "%2E"},                            // never a dot segment
        {"..", "%2E%2E"},
        {"...", "..."},
        {"a..b", "a..b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentEncodePathSegment(c.text), c.encoded);
    }
}

TEST(WebUrlProblem, AcceptsAbsoluteHttpAndHttpsUrlsWithAHost) {
    for (const char* url :
         {"http://127.0.0.1:8080/demo/matches?date=2026-12-23", "https://backend.example/api/",
          "HTTPS://Backend.Example/api/", "http://[::1]:9000/x#part"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(WebUrlProblem(url), "");
    }
    // The prefix has 9 characters, so 8183 more bring the URL to exactly 8192, the longest
    // accepted. One further character must tip it over.
    std::string longest = "http://h/";
    longest.append(kMaxUrlLength - longest.size(), 'a');
    EXPECT_EQ(WebUrlProblem(longest), "") << "exactly at the length limit";
    longest += 'a';
    EXPECT_EQ(WebUrlProblem(longest), "URL longer than 8192 characters");
}

TEST(WebUrlProblem, SaysWhyAUrlIsRefused) {
    struct Case {
        // Held as a string rather than a char pointer, because one case has a zero byte in its
        // middle: its explicit length of 25 is 23 characters of URL, the zero and the x.
        std::string url;
        std::string problemStart;
    };
    const Case cases[] = {
        {"", "empty URL"},
        {"http://backend.example/a b", "URL contains a space or control character"},
        {"http://backend.example/\t", "URL contains a space or control character"},
        {std::string("http://backend.example/\0x", 25),
         "URL contains a space or control character"},
        {"http://backend.example/\x7f", "URL contains a space or control character"},
        {"ftp://backend.example/file", "only http and https URLs are fetched, not \"ftp://"},
        {"file:///etc/passwd", "only http and https URLs are fetched, not \"file:///etc/passwd\""},
        {"backend.example/api/", "only http and https URLs are fetched, not "},
        {"http:/backend.example/", "URL without a host: \"http:/backend.example/\""},
        {"http:///backend.example/", "URL without a host: "},
        {"http://", "URL without a host: "},
        {"http://backend.example:99999/", "malformed URL ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        const std::string problem = WebUrlProblem(c.url);
        // Only the start is compared, so a case can leave out the quoted URL or the detail in
        // parentheses. The full text is printed when the match fails.
        EXPECT_EQ(problem.substr(0, c.problemStart.size()), c.problemStart) << problem;
    }
}

TEST(WebUrlProblem, QuotesAtMostTheFirstHundredCharactersOfTheUrl) {
    // The prefix is 22 characters long, so the quoted part is that prefix and 78 of the 200 x's,
    // with the closing quote directly after them.
    const std::string url = "ftp://backend.example/" + std::string(200, 'x');
    const std::string problem = WebUrlProblem(url);
    EXPECT_EQ(problem, "only http and https URLs are fetched, not \"" + url.substr(0, 100) + "\"");
}

}  // namespace
