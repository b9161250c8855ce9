/*
 * Follows fault rules from their text form to their effect on the wire. The parser tests turn
 * PATTERN=ACTION strings into rules and check action, value and matching, while the list tests
 * check which rule is picked for a target and that a failed parse changes nothing. The fixture
 * tests start a backend with a list of rules, then request matching URLs through libcurl and
 * sometimes a raw socket. Each of them calls Start before it builds a URL or asks for the port.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SampleBackend.h"
#include "SampleBackendFaults.h"
#include "SmallDataTest.h"
#include "TestSupport.h"

namespace {

TEST(FaultRuleParse, ReadsEveryAction) {
    struct Case {
        std::string text;
        FaultAction action;
        // The number after the colon, or 0 for actions that take none, such as drop and garbage.
        long value;
        std::string matching, other;  // a target the pattern is found in, and one it is not
    };
    // The rows with 200 and 599, and with delay 0 and 600000, are the ends of the accepted ranges.
    // The table of bad rules below holds 600 and 600001, just past the upper ends.
    const Case cases[] = {
        {"matches/1005$=drop", FaultAction::Drop, 0, "/demo/matches/1005", "/demo/matches/10050"},
        {"matches=status:503", FaultAction::Status, 503, "/demo/matches?date=x", "/flags/a.png"},
        {"x=status:200", FaultAction::Status, 200, "/x", "/y"},
        {"x=status:599", FaultAction::Status, 599, "/x", "/y"},
        {"\\.png=delay:0", FaultAction::Delay, 0, "/flags/fra_round.png", "/flags/fra_bg.jpg"},
        {"x=delay:600000", FaultAction::Delay, 600000, "/x", "/y"},
        {"x=truncate:0", FaultAction::Truncate, 0, "/x", "/y"},
        {"x=truncate:10", FaultAction::Truncate, 10, "/x", "/y"},
        {"^/filters/=garbage", FaultAction::Garbage, 0, "/filters/trophy.json", "/x/filters/"},
        // Split at the last '=': the pattern may contain '=' itself.
        {"date=2026-12-24=status:500", FaultAction::Status, 500, "/demo/matches?date=2026-12-24",
         "/demo/matches?date=2026-12-23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto rule = FaultRule::Parse(c.text, &error);
        // The rule is dereferenced below, so a failed parse has to end the test here.
        ASSERT_TRUE(rule) << error;
        EXPECT_EQ(rule->action, c.action);
        EXPECT_EQ(rule->value, c.value);
        EXPECT_EQ(rule->text, c.text);
        EXPECT_TRUE(rule->Matches(c.matching));
        // Patterns are searched for anywhere in the target unless anchored: matches/1005$ is found
        // in /demo/matches/1005 but not in /demo/matches/10050, where a 0 follows.
        EXPECT_FALSE(rule->Matches(c.other));
    }
}

TEST(FaultRuleParse, RejectsBadRulesWithAReason) {
    struct Case {
        std::string text, reason;
    };
    // Action names are compared exactly, so capitals or a trailing space make them unknown.
    // Numbers must be plain digits: a sign, a missing number or trailing letters are refused. The
    // twenty nines don't fit in 64 bits and get the same message as any delay out of range,
    // instead of wrapping round to an accepted value.
    const Case cases[] = {
        {"matches", "PATTERN=ACTION"},
        {"=drop", "empty pattern"},
        {"x=", "unknown fault action"},
        {"x=explode", "unknown fault action"},
        {"x=DROP", "unknown fault action"},
        {"x=drop ", "unknown fault action"},
        {"x=status:99", "200 to 599"},
        {"x=status:600", "200 to 599"},
        {"x=status:", "status:N"},
        {"x=status:abc", "status:N"},
        {"x=status:503x", "status:N"},
        {"x=status:-503", "status:N"},
        {"x=status:+503", "status:N"},
        {"x=delay:600001", "delay:N"},
        {"x=delay:99999999999999999999", "delay:N"},
        {"x=truncate:-1", "truncate:N"},
        {"([=drop", "regular expression"},
        // Backreferences and lookaround cannot be searched in linear time.
        {"(a)\\1=drop", "regular expression"},
        {"a(?=b)=drop", "regular expression"},
        {std::string(1001, 'a') + "=drop", "longer than"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that the pattern of 1001 letters doesn't flood the failure
        // output.
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        EXPECT_FALSE(FaultRule::Parse(c.text, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(FaultRules, TheFirstMatchingRuleDecides) {
    std::vector<FaultRule> rules;
    ASSERT_TRUE(
        ParseFaultRules({"matches/1005=status:500", "matches=status:404", ".*=drop"}, rules));
    ASSERT_EQ(rules.size(), 3u);
    // All three patterns match this target, so getting the first rule shows that order decides.
    // The addresses are compared because FindFault returns a pointer into the caller's vector;
    // changing that vector can leave the pointer dangling.
    EXPECT_EQ(FindFault(rules, "/demo/matches/1005"), &rules[0]);
    EXPECT_EQ(FindFault(rules, "/demo/matches?date=2026-12-23"), &rules[1]);
    EXPECT_EQ(FindFault(rules, "/flags/fra_round.png"), &rules[2]);
    EXPECT_EQ(FindFault({}, "/demo/matches"), nullptr);

    // All or nothing: one bad rule leaves the list as it was.
    std::string error;
    // The first rule of this list is valid, yet it must be neither added (size 4) nor put in place
    // of the old ones (size 1).
    EXPECT_FALSE(ParseFaultRules({"a=drop", "b=nope"}, rules, &error));
    EXPECT_EQ(rules.size(), 3u);
    EXPECT_NE(error.find("nope"), std::string::npos);
}

TEST(FaultRules, LongTargetsAreSearchedWholeWhateverThePattern) {
    // Patterns on which a backtracking search recurses once per character or tries
    // exponentially many splits; each must still give the right answer on a long URL.
    const std::string longPhoto = "/photos/" + std::string(200000, 'a') + ".png";
    struct Case {
        std::string pattern;
        std::string target;
        bool matches;
    };
    // In the second row the run of letters is followed by .png, so the anchored pattern fails only
    // after each way of splitting the run into a and aa is ruled out. The fourth target has no b
    // at all, with the same effect for (a+)+.
    const Case cases[] = {
        {"(.|x)*\\.png$", longPhoto, true},
        {"^/photos/(a|aa)*$", longPhoto, false},
        {"^/photos/(a|aa)*\\.png$", longPhoto, true},
        {"(a+)+b", "/" + std::string(100000, 'a'), false},
        {"matches/1005$", "/demo/" + std::string(100000, '9') + "/matches/1005", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string error;
        const auto rule = FaultRule::Parse(c.pattern + "=drop", &error);
        ASSERT_TRUE(rule) << error;
        EXPECT_EQ(rule->Matches(c.target), c.matches);
    }
}

// Every action, seen by libcurl (what the app uses) and, where the exact bytes matter, by a
// plain socket.
using FaultActions = SmallDataTest;

TEST_F(FaultActions, DropClosesTheConnectionWithoutAnAnswer) {
    Start({"matches/7=drop"});
    const sbtest::CurlResult r = sbtest::CurlGet(Url("/demo/matches/7"));
    EXPECT_EQ(r.code, CURLE_GOT_NOTHING) << r.error;
    // The socket shows what libcurl's code can't: the connection was accepted first and then
    // closed without a single byte.
    const sbtest::RawResult raw = sbtest::RawGet(backend->Port(), "/demo/matches/7");
    EXPECT_TRUE(raw.connected);
    EXPECT_EQ(raw.bytes, "");
    // Requests the rule does not match are answered as usual.
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches")).status, 200);
}

TEST_F(FaultActions, StatusKeepsTheNormalBody) {
    // The escaped question mark limits the first rule to addresses with a query. The second one
    // shows that a path with no document also keeps its usual body when the status is replaced.
    Start({"matches\\?=status:503", "missing=status:500"});
    const sbtest::CurlResult r = sbtest::CurlGet(Url("/demo/matches?date=2026-12-23"));
    EXPECT_EQ(r.code, CURLE_OK) << r.error;
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(r.body, WithBase(kListing));
    const sbtest::CurlResult missing = sbtest::CurlGet(Url("/missing.json"));
    EXPECT_EQ(missing.status, 500);
    EXPECT_EQ(missing.body, kNotFound);
}

TEST_F(FaultActions, DelayAnswersNormallyAfterTheWait) {
    Start({"matches/7=delay:50"});
    const sbtest::CurlResult r = sbtest::CurlGet(Url("/demo/matches/7"));
    EXPECT_EQ(r.code, CURLE_OK) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, WithBase(kDetails));
}

TEST_F(FaultActions, TruncateSendsFewerBytesThanItAnnounces) {
    Start({"matches\\?=truncate:10", "pic=truncate:100", "matches/7=truncate:100000"});
    const std::string full = WithBase(kListing);

    const sbtest::CurlResult r = sbtest::CurlGet(Url("/demo/matches?date=2026-12-23"));
    // libcurl reports a partial file when the connection ends before Content-Length bytes have
    // come. The ten bytes that did arrive are still handed over.
    EXPECT_EQ(r.code, CURLE_PARTIAL_FILE) << r.error;
    EXPECT_EQ(r.body, full.substr(0, 10));

    const sbtest::RawResult raw = sbtest::RawGet(backend->Port(), "/demo/matches?date=2026-12-23");
    EXPECT_EQ(raw.status, 200);
    ASSERT_TRUE(raw.contentLength);
    // The announced length is that of the full body; only the bytes sent are cut.
    EXPECT_EQ(*raw.contentLength, full.size());
    EXPECT_EQ(raw.body, full.substr(0, 10));
    EXPECT_EQ(raw.headers.find("Content-Type: application/json"),
              raw.headers.rfind("Content-Type:"));  // one Content-Type header

    const sbtest::CurlResult picture = sbtest::CurlGet(Url("/pic.png"));
    EXPECT_EQ(picture.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(picture.body.size(), 100u);
    EXPECT_FALSE(sbtest::DecodePng(picture.body));

    // A limit beyond the body's end leaves nothing to cut.
    const sbtest::CurlResult whole = sbtest::CurlGet(Url("/demo/matches/7"));
    EXPECT_EQ(whole.code, CURLE_OK) << whole.error;
    EXPECT_EQ(whole.body, WithBase(kDetails));
}

TEST_F(FaultActions, GarbageIsNeitherJsonNorAPicture) {
    // The alternation hits two kinds of request with one rule. The listing is caught through its
    // query text, since the query belongs to the searched target.
    Start({"garbage|pic=garbage"});
    const sbtest::CurlResult r = sbtest::CurlGet(Url("/demo/matches?garbage"));
    EXPECT_EQ(r.code, CURLE_OK) << r.error;
    // Garbage comes as a complete 200 answer, so the transfer itself shows no error and only
    // parsing or decoding can reveal it.
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.empty());
    EXPECT_FALSE(nlohmann::json::accept(r.body)) << r.body;
    const sbtest::CurlResult picture = sbtest::CurlGet(Url("/pic.png"));
    EXPECT_EQ(picture.status, 200);
    EXPECT_FALSE(sbtest::DecodePng(picture.body));
    EXPECT_FALSE(sbtest::DecodeJpeg(picture.body));
}

TEST_F(FaultActions, CanBeChangedWhileRunning) {
    Start();
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 200);
    ASSERT_TRUE(backend->SetFaults({"matches/7=status:500"}));
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 500);
    std::string error;
    // 1000 is outside 200 to 599, so the call fails, and the next request still gets 500 from the
    // rule set before.
    EXPECT_FALSE(backend->SetFaults({"matches/7=status:1000"}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 500);
    // SetFaults replaces the whole list rather than adding to it, so an empty list brings back
    // normal answers.
    ASSERT_TRUE(backend->SetFaults({}));
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 200);
}

}  // namespace
