// Tests of the URL record: parsing of the three schemes, the port limit, the path and query rules,
// the percent-encoding, printing, validity and address comparison. Every expectation is written
// out by hand from the URL rules; each test also checks that it left no counted block behind.
#include "base/interact/url.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "base/kernel/alloc.h"

namespace {

// Holds a parsed record for the length of a test.
class ScopedURL {
public:
    explicit ScopedURL(const char *text) : url_(URLAlloc(text)) {}
    explicit ScopedURL(URL_s *url) : url_(url) {}
    ~ScopedURL() { URLDealloc(&url_); }
    ScopedURL(const ScopedURL &) = delete;
    ScopedURL &operator=(const ScopedURL &) = delete;
    URL_s *get() const { return url_; }
    URL_s *operator->() const { return url_; }
    explicit operator bool() const { return url_ != nullptr; }

private:
    URL_s *url_;
};

// Takes ownership of a newmalloc'd string: its text, or nullopt for null.
std::optional<std::string> take(char *text) {
    if (text == nullptr) return std::nullopt;
    std::string copy(text);
    newfree(text);
    return copy;
}

std::optional<std::string> field(const char *text) {
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> encode(const char *text, const char *extraSafe = nullptr) {
    return take(URLEncodeString(text, strlen(text), extraSafe));
}

std::optional<std::string> decode(const char *text) { return take(URLDecodeString(text, strlen(text))); }

bool encodingIsValid(const char *text, const char *extraSafe = nullptr) {
    return URLEncodingIsValid(text, strlen(text), extraSafe);
}

std::optional<std::string> printAll(const URL_s *url) {
    return take(URLGetEncodedName(url, true, true, true, true, true));
}

// Every test must give back every counted block it made, on failure paths too.
class URLTest : public ::testing::Test {
protected:
    void SetUp() override { activeAtStart_ = AllocActiveCount(); }
    void TearDown() override { EXPECT_EQ(AllocActiveCount(), activeAtStart_) << "counted blocks leaked"; }

private:
    long activeAtStart_ = 0;
};

const std::optional<std::string> none = std::nullopt;

}  // namespace

TEST_F(URLTest, ProbableAttemptNeedsColonAtPositionTwoOrLaterRightBeforeFirstSlash) {
    EXPECT_FALSE(URLNameIsProbableAttempt("x:/tmp/a"));  // a drive letter: ":" at position 1
    EXPECT_TRUE(URLNameIsProbableAttempt("ab:/x"));      // ":" at position 2
    EXPECT_TRUE(URLNameIsProbableAttempt("http://host/a"));
    EXPECT_TRUE(URLNameIsProbableAttempt("a:b:/x"));     // the ":" right before the first "/" counts
    EXPECT_FALSE(URLNameIsProbableAttempt("ab:x/y"));    // first "/" not right behind ":"
    EXPECT_FALSE(URLNameIsProbableAttempt("/ab:/x"));    // first "/" at the start
    EXPECT_FALSE(URLNameIsProbableAttempt("ab:"));       // no "/" at all
    EXPECT_FALSE(URLNameIsProbableAttempt("data/a.dat"));
    EXPECT_FALSE(URLNameIsProbableAttempt(""));
    EXPECT_FALSE(URLNameIsProbableAttempt(nullptr));
}

TEST_F(URLTest, SchemeIsRequiredKnownAndLowered) {
    ScopedURL url("HTTP://Host.Example/Data/A.dat");
    ASSERT_TRUE(url);
    EXPECT_EQ(field(url->Scheme), "http");
    EXPECT_EQ(field(url->HostName), "Host.Example");  // only the scheme changes case
    EXPECT_EQ(field(url->Path), "Data/A.dat");

    for (const char *text : {"://host/a", "hostonly", "gopher://host/a", "ftps://host/a", "h ttp://host/a"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
}

TEST_F(URLTest, DoubleSlashAndSomethingMustFollowScheme) {
    for (const char *text : {"http:", "http:/", "http://", "http:/host/a", "http:host/a", "http:\\\\host/a"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
}

TEST_F(URLTest, HttpPartsAreSplitAndDecoded) {
    ScopedURL url("http://www.example.org:8080/dir/a%20b.dat?x=1&y=a+b#sec%32");
    ASSERT_TRUE(url);
    EXPECT_EQ(field(url->Scheme), "http");
    EXPECT_EQ(url->UserName, nullptr);
    EXPECT_EQ(url->Password, nullptr);
    EXPECT_EQ(field(url->HostName), "www.example.org");
    ASSERT_NE(url->Port, nullptr);
    EXPECT_EQ(*url->Port, 8080);
    EXPECT_EQ(field(url->Path), "dir/a b.dat");  // without the slash behind the host
    EXPECT_EQ(field(url->Query), "x=1&y=a b");
    EXPECT_EQ(field(url->Reference), "sec2");
}

TEST_F(URLTest, PortLimitIs32767) {
    ScopedURL greatest("http://host:32767/a");
    ASSERT_TRUE(greatest);
    ASSERT_NE(greatest->Port, nullptr);
    EXPECT_EQ(*greatest->Port, 32767);

    ScopedURL zero("http://host:0/a");
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero->Port, 0);

    ScopedURL leadingZeros("ftp://host:0021/a");
    ASSERT_TRUE(leadingZeros);
    EXPECT_EQ(*leadingZeros->Port, 21);

    EXPECT_EQ(URLAlloc("http://host:32768/a"), nullptr);
    EXPECT_EQ(URLAlloc("http://host:65535/a"), nullptr);
    EXPECT_EQ(URLAlloc("http://host:4294967376/a"), nullptr);  // 2^32 + 80: must not wrap to 80
    EXPECT_EQ(URLAlloc("http://host:99999999999999999999999/a"), nullptr);
}

TEST_F(URLTest, MalformedPortsFail) {
    for (const char *text : {"http://host:/a", "http://host:", "http://host:#r", "http://host:80x/a",
                             "http://host:-1/a", "http://host:+80/a", "http://host: 80/a", "http://host:8 0/a",
                             "http://host:80:81/a", "http://host:0x50/a"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
}

TEST_F(URLTest, HostIsRequiredAndMustBeValidlyEncoded) {
    for (const char *text : {"http:///a", "http://:80/a", "ftp:///a", "ftp://user@/a", "ftp://user@",
                             "http://ho st/a", "http://ho%4gst/a", "http://host%/a", "http://user@host/a"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
    ScopedURL encodedHost("http://my%2dhost/a");
    ASSERT_TRUE(encodedHost);
    EXPECT_EQ(field(encodedHost->HostName), "my-host");
}

TEST_F(URLTest, PathMayCarrySlashBackslashAndColon) {
    ScopedURL url("http://host/C:/data\\a.dat");
    ASSERT_TRUE(url);
    EXPECT_EQ(field(url->Path), "C:/data\\a.dat");

    EXPECT_EQ(URLAlloc("http://host/a b"), nullptr);
    EXPECT_EQ(URLAlloc("http://host/a;b"), nullptr);
    EXPECT_EQ(URLAlloc("http://host/a=b"), nullptr);  // "=" is for the query only
}

TEST_F(URLTest, PathWithDoubleSlashFailsAlsoAfterDecoding) {
    for (const char *text : {"http://host/a//b", "http://host/a/b//", "http://host/a%2f/b", "http://host/a/%2Fb",
                             "http://host/%2f%2fa", "ftp://host/dir/%2f", "file:///a%2F/b"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
    // One encoded slash with no neighbour is an ordinary slash of the path.
    ScopedURL single("http://host/a%2fb");
    ASSERT_TRUE(single);
    EXPECT_EQ(field(single->Path), "a/b");
    // An absolute ftp path: its first slash is encoded behind the host's.
    ScopedURL absolute("ftp://host/%2fa/b");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(field(absolute->Path), "/a/b");
}

TEST_F(URLTest, QueryAllowsAmpersandAndEqualsOnly) {
    ScopedURL url("http://host/cgi?a=1&b=%2f");
    ASSERT_TRUE(url);
    EXPECT_EQ(field(url->Query), "a=1&b=/");
    EXPECT_EQ(URLAlloc("http://host/cgi?a=1/2"), nullptr);
    EXPECT_EQ(URLAlloc("http://host/cgi?a b"), nullptr);
    EXPECT_EQ(URLAlloc("http://host/cgi?a?b"), nullptr);
}

TEST_F(URLTest, QuestionOrHashWithNothingBehindFails) {
    for (const char *text : {"http://host/a?", "http://host/a#", "http://host#", "http://host:80#",
                             "http://host/a?b#", "http://host/a?#r", "ftp://host/a#", "file:///a#"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
}

TEST_F(URLTest, FtpRefusesAQuery) {
    for (const char *text : {"ftp://host/a?b", "ftp://host/a?", "ftp://host?b", "ftp://user@host/a?b=1"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
    ScopedURL withReference("ftp://host/a#part");
    ASSERT_TRUE(withReference);
    EXPECT_EQ(field(withReference->Reference), "part");
}

TEST_F(URLTest, FtpLoginParsing) {
    ScopedURL userOnly("ftp://joe@host/a");
    ASSERT_TRUE(userOnly);
    EXPECT_EQ(field(userOnly->UserName), "joe");
    EXPECT_EQ(userOnly->Password, nullptr);
    EXPECT_EQ(field(userOnly->HostName), "host");

    ScopedURL userAndPassword("ftp://joe:secret@host:2121/a");
    ASSERT_TRUE(userAndPassword);
    EXPECT_EQ(field(userAndPassword->UserName), "joe");
    EXPECT_EQ(field(userAndPassword->Password), "secret");
    EXPECT_EQ(field(userAndPassword->HostName), "host");
    EXPECT_EQ(*userAndPassword->Port, 2121);

    ScopedURL emptyPassword("ftp://joe:@host/a");
    ASSERT_TRUE(emptyPassword);
    EXPECT_EQ(field(emptyPassword->UserName), "joe");
    EXPECT_EQ(emptyPassword->Password, nullptr);

    ScopedURL emptyUser("ftp://:pw@host/a");
    ASSERT_TRUE(emptyUser);
    EXPECT_EQ(emptyUser->UserName, nullptr);
    EXPECT_EQ(field(emptyUser->Password), "pw");

    ScopedURL emptyLogin("ftp://@host/a");
    ASSERT_TRUE(emptyLogin);
    EXPECT_EQ(emptyLogin->UserName, nullptr);
    EXPECT_EQ(emptyLogin->Password, nullptr);
    EXPECT_EQ(field(emptyLogin->HostName), "host");

    ScopedURL encoded("ftp://j%40e:p%3aw+x@host/a");
    ASSERT_TRUE(encoded);
    EXPECT_EQ(field(encoded->UserName), "j@e");
    EXPECT_EQ(field(encoded->Password), "p:w x");

    // A raw ":" inside the password, and a second "@", are not validly encoded.
    EXPECT_EQ(URLAlloc("ftp://joe:a:b@host/a"), nullptr);
    EXPECT_EQ(URLAlloc("ftp://joe@x@host/a"), nullptr);
}

TEST_F(URLTest, FileUrlWithAndWithoutHost) {
    ScopedURL local("file:///tmp/a.dat");
    ASSERT_TRUE(local);
    EXPECT_EQ(field(local->Scheme), "file");
    EXPECT_EQ(local->HostName, nullptr);
    EXPECT_EQ(local->Port, nullptr);
    EXPECT_EQ(field(local->Path), "tmp/a.dat");

    ScopedURL remote("file://server/share/a.dat#r");
    ASSERT_TRUE(remote);
    EXPECT_EQ(field(remote->HostName), "server");
    EXPECT_EQ(field(remote->Path), "share/a.dat");
    EXPECT_EQ(field(remote->Reference), "r");
}

TEST_F(URLTest, FileUrlRefusesPortQueryAndMissingPath) {
    for (const char *text : {"file://server:80/a", "file://:80/a", "file://server", "file://server#r",
                             "file:///", "file://server/", "file:///#r", "file:///a?b", "file://user@server/a"}) {
        EXPECT_EQ(URLAlloc(text), nullptr) << text;
    }
}

TEST_F(URLTest, DecodeTurnsPlusAndHexIntoBytes) {
    EXPECT_EQ(decode("a+b"), "a b");
    EXPECT_EQ(decode("%41"), "A");
    EXPECT_EQ(decode("%7e%7E"), "~~");
    EXPECT_EQ(decode("%2B"), "+");  // an encoded plus stays a plus
    EXPECT_EQ(decode("%e9"), "\xe9");
    EXPECT_EQ(decode(""), "");
    EXPECT_EQ(take(URLDecodeString("%41%42", 3)), "A");  // only the given length is read
}

TEST_F(URLTest, DecodeFailsOnBadEscapes) {
    for (const char *text : {"%4g", "%g4", "%", "a%", "%4", "a%4", "% 41", "%00", "a%00b"}) {
        EXPECT_EQ(decode(text), none) << text;
    }
    // The escape is cut by the length even though the text goes on.
    EXPECT_EQ(take(URLDecodeString("a%41", 3)), none);
}

TEST_F(URLTest, EncodeKeepsSafeSetAndWritesLowerCaseHex) {
    const char *safe = "AZaz09&~$-_.+!*'(),";
    EXPECT_EQ(encode(safe), safe);
    EXPECT_EQ(encode("a b"), "a%20b");
    EXPECT_EQ(encode("/:?#@=%"), "%2f%3a%3f%23%40%3d%25");
    EXPECT_EQ(encode("[\\]"), "%5b%5c%5d");
    EXPECT_EQ(encode("\xe9\xff\x01"), "%e9%ff%01");
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(take(URLEncodeString("a\0b", 3, nullptr)), "a%00b");
    EXPECT_EQ(take(URLEncodeString("abc", 2, nullptr)), "ab");
}

TEST_F(URLTest, EncodeHonoursExtraSafeAndWritesBlankAsPlus) {
    EXPECT_EQ(encode("a b", " "), "a+b");
    EXPECT_EQ(encode("a/b c", "/"), "a/b%20c");
    EXPECT_EQ(encode("x=1&y=2 3", "&="), "x=1&y=2%203");
    EXPECT_EQ(encode("a/b", ""), "a%2fb");
}

TEST_F(URLTest, EncodeThenDecodeRestoresTextWithoutPlus) {
    const char *text = "dir/My File: 100%\x7f";
    std::optional<std::string> encoded = encode(text);
    ASSERT_TRUE(encoded);
    EXPECT_TRUE(encodingIsValid(encoded->c_str()));
    EXPECT_EQ(decode(encoded->c_str()), text);
}

TEST_F(URLTest, EncodingValidity) {
    EXPECT_TRUE(encodingIsValid(""));
    EXPECT_TRUE(URLEncodingIsValid(nullptr, 0, nullptr));
    EXPECT_TRUE(encodingIsValid("abc-_.~"));
    EXPECT_TRUE(encodingIsValid("a%41%2f%Ab"));
    EXPECT_FALSE(encodingIsValid("a%4"));
    EXPECT_FALSE(encodingIsValid("a%"));
    EXPECT_FALSE(encodingIsValid("%4g"));
    EXPECT_FALSE(encodingIsValid("a/b"));
    EXPECT_TRUE(encodingIsValid("a/b", "/"));
    EXPECT_FALSE(encodingIsValid("a b"));
    EXPECT_TRUE(encodingIsValid("a b", " "));
    EXPECT_FALSE(encodingIsValid("\xe9"));
    EXPECT_TRUE(URLEncodingIsValid("ab/", 2, nullptr));  // only the given length is judged
    EXPECT_FALSE(URLEncodingIsValid("a%4", 3, nullptr));
    EXPECT_FALSE(URLEncodingIsValid("a%41", 3, nullptr));  // the escape is cut by the length
    EXPECT_FALSE(URLEncodingIsValid("a\0b", 3, "/"));      // a zero byte is never extra-safe
}

TEST_F(URLTest, PrintingWritesAbsoluteFtpPathWithEncodedFirstSlash) {
    ScopedURL url(URLAlloc("ftp://host/x"));
    ASSERT_TRUE(url);
    ASSERT_TRUE(URLSetParts(url.get(), "ftp", nullptr, nullptr, "host", nullptr, "/a/b", nullptr, nullptr));
    EXPECT_EQ(printAll(url.get()), "ftp://host/%2fa/b");

    ScopedURL parsed("ftp://host/%2fa/b");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(printAll(parsed.get()), "ftp://host/%2fa/b");
}

TEST_F(URLTest, PrintingEncodesEachPartWithItsOwnExtras) {
    ScopedURL url(URLAlloc("http://h/x"));
    ASSERT_TRUE(url);
    int32_t port = 8080;
    ASSERT_TRUE(URLSetParts(url.get(), "http", "j o", "p:w", "my host", &port, "dir/a b", "x=1&y=a/b", "s/t"));
    EXPECT_EQ(printAll(url.get()), "http://j%20o:p%3aw@my%20host:8080/dir/a%20b?x=1&y=a%2fb#s%2ft");
}

TEST_F(URLTest, PrintingLeavesOutTheUnchosenParts) {
    ScopedURL url(URLAlloc("http://h/x"));
    ASSERT_TRUE(url);
    int32_t port = 2121;
    ASSERT_TRUE(URLSetParts(url.get(), "ftp", "joe", "pw", "host", &port, "a", "q", "r"));
    EXPECT_EQ(take(URLGetEncodedName(url.get(), true, true, true, true, true)), "ftp://joe:pw@host:2121/a?q#r");
    EXPECT_EQ(take(URLGetEncodedName(url.get(), false, true, true, true, true)), "ftp://host:2121/a?q#r");
    EXPECT_EQ(take(URLGetEncodedName(url.get(), true, false, true, true, true)), "ftp://joe@host:2121/a?q#r");
    EXPECT_EQ(take(URLGetEncodedName(url.get(), true, true, false, true, true)), "ftp://joe:pw@host/a?q#r");
    EXPECT_EQ(take(URLGetEncodedName(url.get(), true, true, true, false, true)), "ftp://joe:pw@host:2121/a#r");
    EXPECT_EQ(take(URLGetEncodedName(url.get(), true, true, true, true, false)), "ftp://joe:pw@host:2121/a?q");
    EXPECT_EQ(take(URLGetEncodedName(url.get(), false, false, false, false, false)), "ftp://host/a");
}

TEST_F(URLTest, PrintOfParseGivesTheTextBack) {
    // Texts in the printer's own form: lower-case escapes, no "+", no raw backslash or colon in the path.
    for (const char *text : {"ftp://j%40e:s%3acret@ftp.example.org:2121/%2fdata/run%201.dat#part%20two",
                             "http://www.example.org:8080/cgi/get?name=a%20b&n=2#top",
                             "http://host/a/b/c", "file:///tmp/a.dat", "file://server/share/a.dat#r"}) {
        ScopedURL url(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(printAll(url.get()), text);
    }
}

TEST_F(URLTest, SameAddressIgnoresPasswordAndCase) {
    ScopedURL a("ftp://joe:one@host/dir/a.dat");
    ScopedURL b("FTP://JOE:two@HOST/DIR/A.DAT");
    ScopedURL noPassword("ftp://joe@host/dir/a.dat");
    ScopedURL otherUser("ftp://ann@host/dir/a.dat");
    ScopedURL noUser("ftp://host/dir/a.dat");
    ASSERT_TRUE(a && b && noPassword && otherUser && noUser);
    EXPECT_TRUE(URLIsSameAddress(a.get(), b.get()));
    EXPECT_TRUE(URLIsSameAddress(a.get(), noPassword.get()));
    EXPECT_FALSE(URLIsSameAddress(a.get(), otherUser.get()));
    EXPECT_FALSE(URLIsSameAddress(a.get(), noUser.get()));  // a user only matches a user
    EXPECT_TRUE(URLIsSameAddress(a.get(), a.get()));
    EXPECT_FALSE(URLIsSameAddress(a.get(), nullptr));
    EXPECT_FALSE(URLIsSameAddress(nullptr, a.get()));
    EXPECT_TRUE(URLIsSameAddress(nullptr, nullptr));
}

TEST_F(URLTest, SameAddressUsesTheSchemesOwnPortWhenNoneIsGiven) {
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    const Case cases[] = {
        {"http://host/a", "http://host:80/a", true},
        {"http://host/a", "http://host:8080/a", false},
        {"http://host/a", "http://host:21/a", false},
        {"ftp://host/a", "ftp://host:21/a", true},
        {"ftp://host/a", "ftp://host:80/a", false},
        {"http://host:81/a", "http://host:81/a", true},
        {"http://host/a", "ftp://host/a", false},
        {"http://host/a", "http://host/b", false},
        {"http://host/a?q=1", "http://host/a?q=2", false},
        {"http://host/a?q=1", "http://host/a", false},
        {"http://host/a#r", "http://host/a", false},
        {"http://host/a#r", "http://host/a#R", true},
        {"http://host/a", "http://other/a", false},
    };
    for (const Case &c : cases) {
        ScopedURL a(c.a);
        ScopedURL b(c.b);
        ASSERT_TRUE(a && b) << c.a << " / " << c.b;
        EXPECT_EQ(URLIsSameAddress(a.get(), b.get()), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(URLIsSameAddress(b.get(), a.get()), c.same) << c.b << " / " << c.a;
    }
}

TEST_F(URLTest, ValidityOfParsedRecords) {
    struct Case {
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {"http://host/a", true},
        {"http://host", false},   // a path is required except for file
        {"http://host/", false},
        {"ftp://joe:pw@host:21/a", true},
        {"ftp://joe@host/a", true},
        {"ftp://:pw@host/a", false},  // a password needs a user
        {"file:///tmp/a", true},      // file needs no host
        {"file://server/a", true},
    };
    for (const Case &c : cases) {
        ScopedURL url(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(URLIsValid(url.get()), c.valid) << c.text;
    }
    EXPECT_FALSE(URLIsValid(nullptr));
}

TEST_F(URLTest, ValidityRulesOnBuiltRecords) {
    ScopedURL url(URLAlloc("http://h/x"));
    ASSERT_TRUE(url);
    auto validWith = [&](const char *scheme, const char *user, const char *password, const char *host,
                         const int32_t *port, const char *path, const char *query, const char *reference) {
        EXPECT_TRUE(URLSetParts(url.get(), scheme, user, password, host, port, path, query, reference));
        return URLIsValid(url.get());
    };
    int32_t negative = -1;
    int32_t zero = 0;
    EXPECT_TRUE(validWith("ftp", "joe", "pw", "host", &zero, "a", "q", "r"));
    EXPECT_FALSE(validWith(nullptr, nullptr, nullptr, "host", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("", nullptr, nullptr, "host", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("ftp", "", nullptr, "host", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("ftp", nullptr, "pw", "host", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("ftp", "", "pw", "host", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("ftp", "joe", "", "host", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, nullptr, nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, "", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, "host", &negative, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, "host", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, "host", nullptr, "", nullptr, nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, "host", nullptr, "a", "", nullptr));
    EXPECT_FALSE(validWith("http", nullptr, nullptr, "host", nullptr, "a", nullptr, ""));
    // file needs neither host nor path, but an empty one given is still wrong.
    EXPECT_TRUE(validWith("file", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(validWith("FILE", nullptr, nullptr, nullptr, nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("file", nullptr, nullptr, "", nullptr, "a", nullptr, nullptr));
    EXPECT_FALSE(validWith("file", nullptr, nullptr, nullptr, nullptr, "", nullptr, nullptr));
}
