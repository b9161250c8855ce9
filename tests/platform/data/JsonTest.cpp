/*
 * Checks ReadJson, which fills a record from JSON text through the record's own Fields template:
 * Fields passes each key with a reference to its member, and the reader writes the members whose
 * key turns up with a fitting value. The tests mostly read into a default Sample or into one from
 * Filled, then compare members. Two failure outcomes differ: broken text leaves the record as it
 * was, while going past the JsonLimits bound hands it back empty. Nested builds the deep texts for
 * the depth tests. Later tests cover state kept between reads, threads, integers too large for 64
 * bits and the memory bound.
 */
#include "platform/data/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::Status;

namespace {

struct Child {
    std::string a;
    std::string b;
    friend bool operator==(const Child&, const Child&) = default;
    // The visitor type is a template parameter, so the record needs to know nothing about the
    // reader. A member takes part in reading only if it is named here.
    template <class V>
    void Fields(V& v) {
        v("a", a);
        v("b", b);
    }
};

// Holds one member for each kind of value the tests read: text, flag, integers of several widths,
// a real, a nested record, vectors, and shared pointers to a record and to a vector.
struct Sample {
    std::string text;
    bool flag = false;
    std::int32_t count = 0;
    std::int64_t big = 0;
    std::uint8_t small = 0;
    std::uint64_t huge = 0;
    double ratio = 0;
    Child child;
    std::vector<std::string> names;
    std::vector<Child> children;
    std::shared_ptr<Child> shared;
    std::vector<std::shared_ptr<Child>> sharedChildren;
    std::shared_ptr<std::vector<std::string>> sharedNames;
    std::string notListed;  // filled at run time, never from JSON

    // The defaulted comparison compares shared_ptr members by address, not by content. A copy
    // equals its source because both point to the same objects, while two separate calls of Filled
    // give records that are not equal.
    friend bool operator==(const Sample&, const Sample&) = default;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("flag", flag);
        v("count", count);
        v("big", big);
        v("small", small);
        v("huge", huge);
        v("ratio", ratio);
        v("child", child);
        v("names", names);
        v("children", children);
        v("shared", shared);
        v("sharedChildren", sharedChildren);
        v("sharedNames", sharedNames);
    }
};

// Every field away from its default, so a reader that resets a field shows up.
Sample Filled() {
    Sample s;
    s.text = "before";
    s.flag = true;
    s.count = 7;
    s.big = -7;
    s.small = 7;
    s.huge = 7;
    s.ratio = 0.25;
    s.child = {"x", "y"};
    s.names = {"n"};
    s.children = {{"c", "d"}};
    s.shared = std::make_shared<Child>(Child{"s", "t"});
    s.sharedChildren = {std::make_shared<Child>(Child{"u", "v"})};
    s.sharedNames = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"m"});
    s.notListed = "kept";
    return s;
}

// A record that contains itself through shared pointers. Its type sets no end to the nesting, so
// only the document and the depth limit do.
struct Node {
    std::string name;
    std::vector<std::shared_ptr<Node>> children;
    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("children", children);
    }
};

// Repeats open, then adds inner, then repeats close, each depth times: Nested(2, "[", "", "]")
// gives "[[]]". An empty close leaves the text unterminated on purpose.
std::string Nested(int depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(JsonReader, ReadsEveryFieldKind) {
    Sample s;
    // The numbers sit on the edges of their types. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so an integer that took a detour through double would come out as
    // 9007199254740992.
    const Status r = ReadJson(R"({
        "text": "caf\u00e9 \"quoted\"",
        "flag": true,
        "count": -2147483648,
        "big": 9007199254740993,
        "small": 255,
        "huge": 18446744073709551615,
        "ratio": 1.5,
        "child": {"a": "1", "b": "2"},
        "names": ["x", "", "z"],
        "children": [{"a": "p"}, {"b": "q"}],
        "shared": {"a": "s"},
        "sharedChildren": [{"a": "e"}, {"a": "f"}],
        "sharedNames": []
    })",
                              s);
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(s.text, "caf\xc3\xa9 \"quoted\"");
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.count, INT32_MIN);
    EXPECT_EQ(s.big, 9007199254740993);
    EXPECT_EQ(s.small, 255);
    EXPECT_EQ(s.huge, UINT64_MAX);
    EXPECT_EQ(s.ratio, 1.5);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(s.child, (Child{"1", "2"}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"x", "", "z"}));
    EXPECT_EQ(s.children, (std::vector<Child>{{"p", ""}, {"", "q"}}));
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(s.shared, nullptr);
    EXPECT_EQ(*s.shared, (Child{"s", ""}));
    ASSERT_EQ(s.sharedChildren.size(), 2u);
    EXPECT_EQ(s.sharedChildren[0]->a, "e");
    EXPECT_EQ(s.sharedChildren[1]->a, "f");
    // Each element needs an object of its own; one object reused for the whole array would end up
    // shared by both entries.
    EXPECT_NE(s.sharedChildren[0], s.sharedChildren[1]);
    ASSERT_NE(s.sharedNames, nullptr);  // present and empty is not absent
    EXPECT_TRUE(s.sharedNames->empty());
}

TEST(JsonReader, MissingAndUnknownKeysLeaveFieldsAlone) {
    Sample s = Filled();
    // The copy shares its pointees with s, so the comparison at the end also proves that the
    // shared pointers were not replaced. The keys below come close to real ones: the right name
    // one level too deep, in another case, cut short, too long, or naming a member that Fields
    // does not list.
    Sample expected = s;
    expected.child = Child{};  // a present record is read afresh
    const Status r = ReadJson(R"({
        "unknown": {"text": "nested same name", "deep": [[{"count": 1}]]},
        "Text": "other case", "tex": "prefix", "texts": "longer", "notListed": "from json",
        "child": {"c": "unknown in child"}
    })",
                              s);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(s, expected);

    Sample fresh;
    ASSERT_TRUE(ReadJson("{}", fresh));
    EXPECT_EQ(fresh, Sample{});
    EXPECT_EQ(fresh.shared, nullptr);
}

TEST(JsonReader, ValueOfAnotherKindLeavesTheField) {
    // A mismatch is no error: the read succeeds and the old value stays. Integers are not
    // converted or clamped, so 5.0 is refused for count although its value is whole, and
    // 2147483648 is refused for being one above INT32_MAX. Null counts as another kind as well,
    // even for a shared pointer, which keeps its object instead of being cleared.
    const char* cases[] = {
        R"({"text": 5})",
        R"({"text": null})",
        R"({"text": true})",
        R"({"text": ["a"]})",
        R"({"text": {"a": "b"}})",
        R"({"flag": "true"})",
        R"({"flag": 1})",
        R"({"count": "5"})",
        R"({"count": 5.0})",
        R"({"count": 1.5})",
        R"({"count": 2147483648})",
        R"({"count": -2147483649})",
        R"({"count": true})",
        R"({"small": 256})",
        R"({"small": -1})",
        R"({"huge": -1})",
        R"({"big": 18446744073709551615})",
        R"({"ratio": "1.5"})",
        R"({"child": "x"})",
        R"({"child": ["x"]})",
        R"({"child": null})",
        R"({"names": "a"})",
        R"({"names": {"0": "a"}})",
        R"({"children": {"a": "b"}})",
        R"({"shared": 5})",
        R"({"shared": null})",
        R"({"shared": []})",
        R"({"sharedChildren": {"a": "b"}})",
        R"({"sharedNames": {"a": "b"}})",
        R"({"sharedNames": null})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        Sample s = Filled();
        const Sample before = s;  // shares the pointees: shared_ptr fields compare by identity
        ASSERT_TRUE(ReadJson(json, s));
        EXPECT_EQ(s, before);
        // Both records point to the same objects, so a change made inside a pointee would slip
        // through the comparison above. These lines look at the contents directly.
        EXPECT_EQ(s.shared->a, "s");
        EXPECT_EQ(s.sharedChildren.size(), 1u);
        EXPECT_EQ(s.sharedNames->size(), 1u);
    }
}

TEST(JsonReader, ArrayElementsOfAnotherKindAreSkipped) {
    Sample s;
    // An element of the wrong kind leaves no gap and no default entry: the seven names shrink to
    // two, and a null among the shared children does not become a null pointer.
    ASSERT_TRUE(ReadJson(R"({
        "names": ["a", 1, null, "b", {}, ["c"], true],
        "children": [{"a": "1"}, "x", null, {"a": "2"}, []],
        "sharedChildren": [null, {"a": "1"}, 5, {"a": "2"}, null]
    })",
                         s));
    EXPECT_EQ(s.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.children, (std::vector<Child>{{"1", ""}, {"2", ""}}));
    ASSERT_EQ(s.sharedChildren.size(), 2u);
    ASSERT_NE(s.sharedChildren[0], nullptr);
    ASSERT_NE(s.sharedChildren[1], nullptr);
    EXPECT_EQ(s.sharedChildren[0]->a, "1");
    EXPECT_EQ(s.sharedChildren[1]->a, "2");
}

TEST(JsonReader, RepeatedKeyIsReadAgainFromScratch) {
    Sample s;
    // The last fitting value wins, with nothing merged from earlier ones. The second child has no
    // b, so b ends up empty rather than "2", and names holds one entry rather than three.
    ASSERT_TRUE(ReadJson(R"({
        "text": "first", "text": "second",
        "child": {"a": "1", "b": "2"}, "child": {"a": "3"},
        "names": ["a", "b"], "names": ["c"],
        "shared": {"a": "1", "b": "2"}, "shared": {"b": "3"},
        "count": 1, "count": "not a number"
    })",
                         s));
    EXPECT_EQ(s.text, "second");
    EXPECT_EQ(s.child, (Child{"3", ""}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"c"}));
    EXPECT_EQ(*s.shared, (Child{"", "3"}));
    EXPECT_EQ(s.count, 1);  // the second value has another kind
}

TEST(JsonReader, KeysInAnyOrderAndEscapedKeys) {
    Sample s;
    ASSERT_TRUE(ReadJson(R"({
        "sharedNames": ["z"], "ratio": 2, "child": {"b": "B", "a": "A"}, "count": 3,
        "te\u0078t": "escaped key", "flag": true, "count": 4, "names": ["y"]
    })",
                         s));
    EXPECT_EQ(s.text, "escaped key");
    EXPECT_EQ(s.count, 4);
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.ratio, 2.0);  // an integer is a valid double
    EXPECT_EQ(s.child, (Child{"A", "B"}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"y"}));
    EXPECT_EQ(*s.sharedNames, (std::vector<std::string>{"z"}));
}

TEST(JsonReader, InvalidTextIsAFailureAndWritesNothing) {
    // The cases are std::string because one of them contains a NUL byte. Its length of 15 is given
    // explicitly, since construction from a plain literal would stop at that byte.
    const std::string cases[] = {
        "",
        "   \n",
        "{",
        R"({"text": "unterminated)",
        R"({"text": "a",)",
        R"({"text": "a",})",
        R"({"text" "a"})",
        R"({"count": 01})",
        R"({"flag": tru})",
        R"({"text": "a"} {"text": "b"})",
        R"({"text": "a"} trailing)",
        "hello",
        "{\"text\": \"\xff\xfe\"}",  // not UTF-8
        std::string("{\"text\": \"a\0b\"}", 15),
        R"({"names": [1, 2,, 3]})",
        R"({"unknown": [1, 2,, 3], "text": "a"})",  // errors in skipped values count too
    };
    for (const std::string& json : cases) {
        SCOPED_TRACE(json);
        Sample s = Filled();
        const Status r = ReadJson(json, s);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.kind, Status::Kind::InvalidData);
        EXPECT_FALSE(r.message.empty());
        // Several cases hold a complete, valid text member before the error. The old value must
        // still be there, so nothing from a document that turns out broken may reach the record.
        EXPECT_EQ(s.text, "before");
        EXPECT_EQ(s.count, 7);
    }
}

TEST(JsonReader, RootMustBeAnObject) {
    // These are all valid JSON, so only the rule about the root can refuse them, and the message
    // has to say so.
    for (const char* json : {"[]", "[{\"text\": \"a\"}]", "5", "\"text\"", "null", "true"}) {
        SCOPED_TRACE(json);
        Sample s;
        const Status r = ReadJson(json, s);
        EXPECT_FALSE(r);
        EXPECT_NE(r.message.find("root"), std::string::npos) << r.message;
    }
}

TEST(JsonReader, DepthIsBounded) {
    const int limit = static_cast<int>(kMaxJsonDepth);
    // Within the limit, counting the root object: fine, even in a skipped value.
    Sample s;
    // The root object is one level and the arrays add limit - 1, which lands exactly on the limit.
    EXPECT_TRUE(ReadJson("{\"unknown\": " + Nested(limit - 1, "[", "", "]") + "}", s));

    // With limit arrays or objects inside the root, the text is one level too deep. The
    // 200000-level texts are there because a parser that recursed for each level could run out of
    // stack before it reported anything.
    for (const std::string& json : {
             "{\"unknown\": " + Nested(limit, "[", "", "]") + "}",
             "{\"unknown\": " + Nested(limit, "{\"k\": ", "1", "}") + "}",
             "{\"unknown\": " + Nested(200000, "[", "", "]") + "}", Nested(200000, "[", "", "]"),
             Nested(200000, "[", "", ""),  // deep and unterminated
         }) {
        // Shortened because some of these texts run to hundreds of thousands of characters.
        SCOPED_TRACE(json.substr(0, 40));
        Sample deep;
        const Status r = ReadJson(json, deep);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.message.empty());
    }
}

TEST(JsonReader, SelfReferringRecordFollowsTheDataUpToTheDepthLimit) {
    Node root;
    ASSERT_TRUE(ReadJson(R"({"name": "r", "children": [
        {"name": "a", "children": [{"name": "a1"}, {"name": "a2", "children": []}]},
        {"name": "b"}
    ]})",
                         root));
    ASSERT_EQ(root.children.size(), 2u);
    ASSERT_EQ(root.children[0]->children.size(), 2u);
    EXPECT_EQ(root.children[0]->children[1]->name, "a2");
    EXPECT_EQ(root.children[1]->name, "b");

    // Each level is an object inside an array: two JSON levels per node.
    const std::string chain = Nested(1000, R"({"name": "n", "children": [)", "", "]}");
    // 1000 nodes make 2000 JSON levels, which is expected to lie beyond kMaxJsonDepth. The read
    // must then leave no partly built tree behind.
    Node deep;
    EXPECT_FALSE(ReadJson(chain, deep));
    EXPECT_TRUE(deep.children.empty());
}

TEST(JsonReader, TooLargeTextIsAFailure) {
    // The text is well formed and exceeds kMaxJsonBytes only by the 12 characters around the
    // value, so size is the one reason to refuse it.
    std::string json = "{\"text\": \"";
    json.append(kMaxJsonBytes, 'a');
    json += "\"}";
    Sample s;
    const Status r = ReadJson(json, s);
    EXPECT_FALSE(r);
    EXPECT_TRUE(s.text.empty());
}

TEST(JsonReader, ReadsAreIndependent) {
    // One parser serves every read on a thread: nothing of one document may leak into the next,
    // whether the previous read succeeded, failed, or was much larger.
    std::string large = R"({"names": [)";
    // Each name ends with a comma, so the list needs the "last" entry after the loop to be valid.
    // That makes 20001 names.
    for (int i = 0; i < 20000; ++i) {
        large += "\"name" + std::to_string(i) + "\",";
    }
    large += R"("last"], "text": "large"})";
    Sample first;
    ASSERT_TRUE(ReadJson(large, first));
    EXPECT_EQ(first.names.size(), 20001u);

    Sample failed;
    // Stops in the middle of a string, so that the following read starts right after a parse that
    // was broken off.
    EXPECT_FALSE(ReadJson(R"({"text": "half)", failed));

    Sample second;
    ASSERT_TRUE(ReadJson(R"({"count": 2})", second));
    EXPECT_EQ(second.count, 2);
    EXPECT_TRUE(second.text.empty());
    EXPECT_TRUE(second.names.empty());
    // Strings are copies: the record outlives the parser's buffers.
    EXPECT_EQ(first.names.back(), "last");
    EXPECT_EQ(first.text, "large");
}

TEST(JsonReader, ThreadsReadAtTheSameTime) {
    std::vector<std::thread> threads;
    // Each thread writes its own element only, so the counters need no lock.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([t, &good] {
            for (int i = 0; i < 200; ++i) {
                Sample s;
                // The number differs for each thread and round: thread 2 reads 2000 to 2199. A
                // value that leaked over from another thread would therefore be noticed.
                const std::string json = "{\"count\": " + std::to_string(t * 1000 + i) + "}";
                if (ReadJson(json, s) && s.count == t * 1000 + i) {
                    ++good[t];
                }
            }
        });
    }
    // The counters may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(good, (std::vector<int>(4, 200)));
}

}  // namespace

// A number no 64-bit integer holds is a double: a real field takes it, an integer field and a
// shared integer stay absent, and the rest of the document is read.
TEST(JsonReader, IntegersBeyondSixtyFourBitsAreReadAsDoubles) {
    struct Case {
        const char* number;
        double ratio;
    };
    const Case cases[] = {
        {"18446744073709551616", 18446744073709551616.0},  // 2^64
        {"-9223372036854775809", -9223372036854775809.0},  // -2^63 - 1
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string n = c.number;
        Sample s = Filled();
        // The number appears in each kind of place: in a text, in two integer fields, in a real
        // field, among strings and in a skipped value. The child comes last to show that reading
        // continued past all of them.
        const Status r =
            ReadJson(R"({"text": "kept 18446744073709551616", "count": )" + n + R"(, "huge": )" +
                         n + R"(, "ratio": )" + n + R"(, "names": ["a", )" + n +
                         R"(, "b"], "unknown": [)" + n + R"(], "child": {"a": "after"}})",
                     s);
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(s.text, "kept 18446744073709551616") << "texts are not touched";
        EXPECT_EQ(s.count, 7);
        EXPECT_EQ(s.huge, 7u);
        EXPECT_DOUBLE_EQ(s.ratio, c.ratio);
        EXPECT_EQ(s.names, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(s.child.a, "after");
    }
    // The largest integers still are integers; a broken number still fails the document.
    Sample s;
    ASSERT_TRUE(ReadJson(R"({"big": -9223372036854775808, "huge": 18446744073709551615})", s));
    EXPECT_EQ(s.big, INT64_MIN);
    EXPECT_EQ(s.huge, UINT64_MAX);
    // Reading large integers as doubles must not loosen the syntax: a trailing letter and leading
    // zeros still fail. So does 1e999, which is beyond the range of a double and must not turn
    // into infinity.
    for (const char* bad : {R"({"count": 18446744073709551616x})", R"({"ratio": 1e999})",
                            R"({"count": 00018446744073709551616})"}) {
        SCOPED_TRACE(bad);
        Sample untouched = Filled();
        EXPECT_FALSE(ReadJson(bad, untouched));
        EXPECT_EQ(untouched.count, 7);
    }
}

// The records a document creates are bounded; past the bound the document is refused with the
// reason and the record is given back empty.
TEST(JsonReader, RecordsOfADocumentAreBounded) {
    // manyChildren(2) gives {"text": "a", "sharedChildren": [{},{}]}.
    auto manyChildren = [](int count) {
        std::string json = R"({"text": "a", "sharedChildren": [)";
        for (int i = 0; i < count; ++i) {
            json += i == 0 ? "{}" : ",{}";
        }
        return json + "]}";
    };
    // 100 empty shared children: their pointers, then each child with its block.
    const std::size_t needed =
        100 * sizeof(std::shared_ptr<Child>) + 100 * (sizeof(Child) + 2 * sizeof(void*));
    {
        Sample s;
        // Exactly the needed amount passes; the next block shows that one byte less does not.
        const Status r = ReadJson(manyChildren(100), s, JsonLimits{needed});
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(s.sharedChildren.size(), 100u);
    }
    {
        // Starts from a filled record to show that its old contents go too: text is neither
        // "before" nor "a" afterwards.
        Sample s = Filled();
        const Status r = ReadJson(manyChildren(100), s, JsonLimits{needed - 1});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.message,
                  "JSON records would take more than " + std::to_string(needed - 1) + " bytes");
        EXPECT_TRUE(s.sharedChildren.empty());
        EXPECT_TRUE(s.text.empty());
    }
    // Long texts count; short ones live inside their string.
    {
        Sample s;
        // 1000 characters are refused at a limit of 1000 and pass at 1001, so the terminating byte
        // is counted. The 15-letter text costs nothing, which relies on a standard library whose
        // strings hold 15 characters without allocating.
        const std::string text(1000, 't');
        EXPECT_FALSE(ReadJson(R"({"text": ")" + text + R"("})", s, JsonLimits{1000}));
        EXPECT_TRUE(ReadJson(R"({"text": ")" + text + R"("})", s, JsonLimits{1001}));
        EXPECT_TRUE(ReadJson(R"({"text": "fifteen letters"})", s, JsonLimits{0}));
    }
    // The default bound: a few megabytes of empty objects would take far more than 64 MiB.
    {
        // About 3 MB of text. With the sizes assumed above, a million children would need 96
        // million bytes, well over the default of 67108864.
        Sample s;
        const Status r = ReadJson(manyChildren(1'000'000), s);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.kind, Status::Kind::TooLarge);
        EXPECT_EQ(r.message, "JSON records would take more than 67108864 bytes");
    }
}
