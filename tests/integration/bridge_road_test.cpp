// Calls through the whole native road: request parsing on both transports, the invoke
// key, the own-origin test, the command gate, routing, replies, staging and channels.
#include <algorithm>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/channel.h"
#include "bridge/reply_script.h"
#include "tests/integration/bridge_harness.h"

namespace corvane::bridge {
namespace {

using namespace std::string_literals;

// The greeting as JSON text, quotes included, as it appears in reply bodies and in runCallback
// scripts.
const std::string kGreeting = "\"Hello, World! You've been greeted from C++!\"";

// Returns `<absent>` for a missing header, so absence can be compared like any other value.
std::string header(const host::HttpResponse& response, std::string_view name) {
    return std::string(response.headers.get(name).value_or("<absent>"));
}

// Copies every header except those named exactly `name`. The comparison is case-sensitive, so
// callers pass the name as post wrote it.
host::HeaderMap without_header(const host::HeaderMap& headers, std::string_view name) {
    host::HeaderMap kept;
    for (const auto& [n, v] : headers.entries()) {
        if (n != name) {
            kept.append(n, v);
        }
    }
    return kept;
}

// Every custom-protocol answer checked here, errors included, carries these headers; only
// Trellis-Response is exposed to the page.
void expect_cors(const host::HttpResponse& response) {
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(response, "Access-Control-Expose-Headers"), "Trellis-Response");
}

// --- The greeting on both transports -------------------------------------------------

TEST_F(BridgeRoad, GreetOverTheCustomProtocol) {
    // send_request returns a pending response; it is already answered here because greet replies
    // synchronously.
    auto pending = webview->send_request(post("greet", R"({"name":"World"})"));
    ASSERT_TRUE(pending->answered());
    auto response = pending->response();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Trellis-Response"), "ok");
    EXPECT_EQ(header(response, "Content-Type"), "application/json");
    expect_cors(response);
    EXPECT_EQ(text_of(response.body), kGreeting);
    // answers() counts how often the response was set, so a double answer would show here.
    EXPECT_EQ(pending->answers(), 1);
}

TEST_F(BridgeRoad, GreetOverPostedMessages) {
    // Posted calls are answered by a script, not by a response. A callback id beyond the signed
    // 32-bit range is written back unchanged.
    webview->post_message(posted("greet", {{"name", "World"}}, 3735928559u, 7));
    EXPECT_EQ(webview->scripts(),
              std::vector<std::string>{"window.__TRELLIS_BRIDGE__.runCallback(3735928559, " +
                                       kGreeting + ")"});
}

// An empty body with the JSON content type is read as an empty object, so greet reports the
// missing key. A charset parameter still counts as JSON. An octet-stream body is delivered as raw
// bytes, which greet rejects with the bytes-payload text.
TEST_F(BridgeRoad, BodiesReachHandlersByContentType) {
    struct Case {
        std::string name;
        std::string body;
        std::string content_type;
        std::string response;
        std::string reply_body;
    } cases[] = {
        {"empty JSON body is an empty object", "", "application/json", "error",
         "\"invalid args `name` for command `greet`: command greet missing required key name\""},
        {"JSON with parameters", R"({"name":"A"})", "application/json; charset=utf-8", "ok",
         "\"Hello, A! You've been greeted from C++!\""},
        {"raw bytes", R"({"name":"A"})", "application/octet-stream", "error",
         "\"invalid args `name` for command `greet`: command greet expected a value for key "
         "name but the IPC call used a bytes payload\""},
        // A content type with bytes outside visible ASCII counts as raw bytes.
        {"unreadable content type", R"({"name":"A"})", "application/json\xC3\xA9", "error",
         "\"invalid args `name` for command `greet`: command greet expected a value for key "
         "name but the IPC call used a bytes payload\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pending = webview->send_request(post("greet", c.body, c.content_type));
        ASSERT_TRUE(pending->answered());
        // Handler rejections are still HTTP 200; only Trellis-Response tells ok from error.
        EXPECT_EQ(pending->response().status, 200);
        EXPECT_EQ(header(pending->response(), "Trellis-Response"), c.response);
        EXPECT_EQ(pending->body_text(), c.reply_body);
    }

    // Without Content-Type the body is raw bytes; header names match in any case.
    auto request = post("greet", R"({"name":"A"})");
    host::HeaderMap lowered;
    const host::HeaderMap kept = without_header(request.headers, "Content-Type");
    // Every remaining header name is rewritten in lower case, so the key, origin and callback
    // headers are found only if names are matched case-insensitively.
    for (const auto& [name, value] : kept.entries()) {
        std::string lower = name;
        std::ranges::transform(lower, lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
        lowered.append(lower, value);
    }
    request.headers = lowered;
    auto pending = webview->send_request(request);
    // The call gets as far as greet and fails only on the bytes body, which shows that the
    // lower-cased headers were all accepted.
    EXPECT_EQ(header(pending->response(), "Trellis-Response"), "error");
    EXPECT_TRUE(pending->body_text().ends_with("but the IPC call used a bytes payload\""));
}

TEST_F(BridgeRoad, CommandKeysArrivePercentDecodedWithoutTheQuery) {
    // The escapes decode to `plugin:window|title`. Everything from `?` on, including the escaped
    // bar in the query and the fragment, is left out of the key, and the plugin sees only `title`.
    auto pending = webview->send_request(post("plugin%3Awindow%7Ctitle?x=%7C#frag"));
    ASSERT_TRUE(pending->answered());
    EXPECT_EQ(pending->body_text(), "\"Corvane\"");
    const auto calls = window_plugin->calls();
    ASSERT_EQ(calls.size(), 1u);
    const CommandCall& call = calls[0];
    EXPECT_EQ(call.command, "title");
    EXPECT_EQ(call.window_label, "main");
    EXPECT_EQ(call.webview_label, "main");
    // The call carries a non-empty grant list and the gate pointer from the permission check.
    EXPECT_FALSE(call.grants.empty());
    EXPECT_NE(call.gate, nullptr);
    EXPECT_EQ(std::get<Json>(call.body), Json::object());
    // The Trellis-Callback value that post sends is visible to the handler.
    EXPECT_EQ(call.headers.get("Trellis-Callback"), "1");
}

// --- Custom-protocol answers that never reach dispatch -------------------------------

TEST_F(BridgeRoad, MalformedRequestsGetTheirTextInCheckOrder) {
    using Edit = std::function<void(host::HttpRequest&)>;
    // Each case is a list of edits applied in order to an otherwise valid greet request. A case
    // therefore isolates one header or body fault, or combines several to show which check runs
    // first.
    auto set = [](std::string name, std::string value) -> Edit {
        return [=](host::HttpRequest& r) { r.headers.set(name, value); };
    };
    auto drop = [](std::string name) -> Edit {
        return [=](host::HttpRequest& r) { r.headers = without_header(r.headers, name); };
    };
    auto body = [](std::string text) -> Edit {
        return [=](host::HttpRequest& r) { r.body.assign(text.begin(), text.end()); };
    };
    // Status 405 is only for a method other than POST or OPTIONS; every other failure is 500 with
    // a plain-text reason. The checks run in this order: method, a recognisable content type,
    // invoke key, origin, callback, error, whether the content type is implemented (reported
    // lower-cased without spaces), then the body. Callback and error must be digit strings that
    // fit a u32, so 4294967296, -1 and the empty string fail. A control character such as a
    // newline fails the earlier string check.
    struct Case {
        std::string name;
        std::vector<Edit> edits;
        int status;
        std::string text;
    } cases[] = {
        {"GET",
         {[](host::HttpRequest& r) { r.method = "GET"; }},
         405,
         "only POST and OPTIONS are allowed"},
        {"PUT",
         {[](host::HttpRequest& r) { r.method = "PUT"; }},
         405,
         "only POST and OPTIONS are allowed"},
        {"content type", {set("Content-Type", "json")}, 500, "unknown content type"},
        {"missing key", {drop("Trellis-Invoke-Key")}, 500, "missing Trellis-Invoke-Key header"},
        {"key not ASCII",
         {set("Trellis-Invoke-Key", "k\xC3\xA9y")},
         500,
         "Trellis-Invoke-Key header value must be a string"},
        {"missing origin", {drop("Origin")}, 500, "missing Origin header"},
        {"origin not ASCII",
         {set("Origin", "https://\xC3\xA9.example")},
         500,
         "Origin header value must be a string"},
        {"opaque origin", {set("Origin", "null")}, 500, "Origin header is not a valid URL"},
        {"relative origin", {set("Origin", "/path")}, 500, "Origin header is not a valid URL"},
        {"missing callback", {drop("Trellis-Callback")}, 500, "missing Trellis-Callback header"},
        {"callback not ASCII",
         {set("Trellis-Callback", "1\n")},
         500,
         "Trellis-Callback header value must be a string"},
        {"callback too big",
         {set("Trellis-Callback", "4294967296")},
         500,
         "Trellis-Callback header value must be a numeric string"},
        {"callback negative",
         {set("Trellis-Callback", "-1")},
         500,
         "Trellis-Callback header value must be a numeric string"},
        {"callback empty",
         {set("Trellis-Callback", "")},
         500,
         "Trellis-Callback header value must be a numeric string"},
        {"missing error", {drop("Trellis-Error")}, 500, "missing Trellis-Error header"},
        {"error not ASCII",
         {set("Trellis-Error", "\x01")},
         500,
         "Trellis-Error header value must be a string"},
        {"error not a number",
         {set("Trellis-Error", "two")},
         500,
         "Trellis-Error header value must be a numeric string"},
        {"type not implemented",
         {set("Content-Type", "Text/Plain; charset=utf-8")},
         500,
         "content type text/plain;charset=utf-8 is not implemented"},
        {"JSON too deep",
         {body(std::string(5000, '[') + std::string(5000, ']'))},
         500,
         "nesting depth exceeds the limit of 128 levels"},
        // The first failing check wins.
        {"content type before key",
         {set("Content-Type", "x"), drop("Trellis-Invoke-Key"), drop("Origin")},
         500,
         "unknown content type"},
        {"key before origin",
         {drop("Trellis-Invoke-Key"), drop("Origin")},
         500,
         "missing Trellis-Invoke-Key header"},
        {"origin before callback",
         {set("Origin", "null"), drop("Trellis-Callback")},
         500,
         "Origin header is not a valid URL"},
        {"callback before error",
         {set("Trellis-Callback", "x"), drop("Trellis-Error")},
         500,
         "Trellis-Callback header value must be a numeric string"},
        {"error before body",
         {set("Trellis-Error", "-2"), body("{")},
         500,
         "Trellis-Error header value must be a numeric string"},
        {"headers before content type support",
         {set("Content-Type", "text/html"), drop("Trellis-Error")},
         500,
         "missing Trellis-Error header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::HttpRequest request = post("greet", R"({"name":"World"})");
        for (const auto& edit : c.edits) {
            edit(request);
        }
        auto pending = webview->send_request(std::move(request));
        ASSERT_TRUE(pending->answered());
        auto response = pending->response();
        EXPECT_EQ(response.status, c.status);
        // These answers never reach a handler, so they are plain text and have no Trellis-Response
        // header.
        EXPECT_EQ(header(response, "Content-Type"), "text/plain");
        EXPECT_EQ(header(response, "Trellis-Response"), "<absent>");
        expect_cors(response);
        EXPECT_EQ(text_of(response.body), c.text);
    }
}

TEST_F(BridgeRoad, MalformedJsonBodyGetsTheReadersMessage) {
    // A JSON syntax error is also a 500, with the JSON library's own exception text as the body.
    auto pending = webview->send_request(post("greet", R"({"name":)"));
    EXPECT_EQ(pending->response().status, 500);
    EXPECT_TRUE(pending->body_text().starts_with("[json.exception.parse_error.101] parse error"))
        << pending->body_text();
}

TEST_F(BridgeRoad, PreflightAndUnknownWebview) {
    auto request = post("greet");
    // An OPTIONS preflight is answered 200 with an empty body and the allow-headers wildcard.
    request.method = "OPTIONS";
    auto preflight = webview->send_request(request);
    ASSERT_TRUE(preflight->answered());
    EXPECT_EQ(preflight->response().status, 200);
    EXPECT_TRUE(preflight->response().body.empty());
    EXPECT_EQ(header(preflight->response(), "Access-Control-Allow-Headers"), "*");
    expect_cors(preflight->response());

    testing::PendingResponse unknown;
    // Calls handle_protocol directly with a label the runtime does not know. The bridge answers
    // 500 through the given callback instead of leaving the request unanswered.
    bridge->handle_protocol("nowhere", post("greet", R"({"name":"World"})"),
                            [&](host::HttpResponse r) { unknown.set(std::move(r)); });
    ASSERT_TRUE(unknown.answered());
    EXPECT_EQ(unknown.response().status, 500);
    // The body is the bare text, not a JSON string, because this failure comes before any command
    // runs.
    EXPECT_EQ(unknown.body_text(), "failed to acquire webview reference");
    expect_cors(unknown.response());
}

// --- The invoke key -----------------------------------------------------------------

TEST_F(BridgeRoad, AWrongInvokeKeyIsDroppedSilentlyOnBothTransports) {
    const std::string wrong = "HelloWorld0123456789";
    auto request = post("plugin%3Awindow%7Ctitle");
    request.headers.set("Trellis-Invoke-Key", wrong);
    Json envelope = Json::parse(posted("plugin:window|title", Json::object()));
    // The posted envelope gets the real key's first 19 characters followed by `!`, so a near match
    // is refused too.
    envelope["__TRELLIS_INVOKE_KEY__"] = key_text().substr(0, 19) + "!";

    ::testing::internal::CaptureStderr();
    auto pending = webview->send_request(request);
    std::string first = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    webview->post_message(envelope.dump());
    std::string second = ::testing::internal::GetCapturedStderr();

    for (const auto& line : {first, second}) {
        EXPECT_EQ(line, "bridge: dropped a call whose invoke key did not match\n");
        // Neither the expected key nor the presented key appears in the log line.
        EXPECT_EQ(line.find(key_text()), std::string::npos);
        EXPECT_EQ(line.find(wrong), std::string::npos);
    }
    // A dropped call gets no answer at all: the request stays pending, no script runs and the
    // plugin is not called.
    EXPECT_FALSE(pending->answered());
    EXPECT_TRUE(webview->scripts().empty());
    EXPECT_TRUE(window_plugin->calls().empty());
}

// --- Origin, permission and routing ------------------------------------------------

TEST_F(BridgeRoad, TheGateDecidesAndTheRegistryRoutes) {
    // A second webview at the same URL, labelled `side` in window `other`. The cases show that
    // greet is allowed there while the window plugin's title is not.
    auto side = runtime.add_webview("side", "other", "https://app.corvane.com/");
    side->install(host::WebviewSetup{{}, bridge->protocol_handler(), bridge->message_handler()});
    // The gate runs first and answers `not allowed by ACL` to any key it does not permit for this
    // origin and webview. Bare keys from the app's origin pass the gate, so an unknown one reads
    // `Command foo not found`. Permitted plugin keys reach routing, which reports an unregistered
    // plugin, or a command that the plugin does not take. The `:443` port and the
    // trellis.localhost origin count as the app's own, but plain http on the app host does not.
    struct Case {
        std::string key;
        std::string origin;
        std::shared_ptr<testing::FakeWebview> from;
        std::string response;
        std::string body;
    } cases[] = {
        {"greet", "https://app.corvane.com", webview, "ok", ""},
        {"greet", "https://app.corvane.com:443", webview, "ok", ""},
        {"greet", "http://trellis.localhost", webview, "ok", ""},
        {"greet", "https://app.corvane.com", side, "ok", ""},
        {"greet", "https://evil.example", webview, "error", "\"Command greet not allowed by ACL\""},
        {"greet", "http://app.corvane.com", webview, "error",
         "\"Command greet not allowed by ACL\""},
        {"Greet", "https://app.corvane.com", webview, "error", "\"Command Greet not found\""},
        {"foo", "https://app.corvane.com", webview, "error", "\"Command foo not found\""},
        {"foo", "https://evil.example", webview, "error", "\"Command foo not allowed by ACL\""},
        {"plugin:window|title", "https://app.corvane.com", webview, "ok", "\"Corvane\""},
        {"plugin:window|title", "https://evil.example", webview, "error",
         "\"Command plugin:window|title not allowed by ACL\""},
        {"plugin:window|title", "https://app.corvane.com", side, "error",
         "\"Command plugin:window|title not allowed by ACL\""},
        {"plugin:window|set_title", "https://app.corvane.com", webview, "error",
         "\"Command plugin:window|set_title not allowed by ACL\""},
        {"plugin:window|title ", "https://app.corvane.com", webview, "error",
         "\"Command plugin:window|title  not allowed by ACL\""},
        {"plugin:nosuch|x", "https://app.corvane.com", webview, "error",
         "\"Command plugin:nosuch|x not allowed by ACL\""},
        {"plugin:tray|new", "https://app.corvane.com", webview, "error",
         "\"plugin tray not found\""},
        {"plugin:app|version", "https://app.corvane.com", webview, "error",
         "\"plugin app not found\""},
        // Permitted, but the plugin has no such command.
        {"plugin:window|theme", "https://app.corvane.com", webview, "error",
         "\"Command theme not found\""},
        // The fetch command passes without a grant, from any origin.
        {"plugin:__TRELLIS_CHANNEL__|fetch", "https://evil.example", side, "error",
         "\"missing channel id header\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " from " + c.origin + " in " + c.from->label());
        std::string encoded;
        // Only `|`, `:` and space are escaped, which is enough for these keys; the bridge decodes
        // them before the gate sees the key.
        for (char ch : c.key) {
            encoded += ch == '|'   ? "%7C"s
                       : ch == ':' ? "%3A"s
                       : ch == ' ' ? "%20"s
                                   : std::string(1, ch);
        }
        auto request = post(encoded, R"({"name":"World"})");
        request.headers.set("Origin", c.origin);
        auto pending = c.from->send_request(std::move(request));
        ASSERT_TRUE(pending->answered());
        // Every case, allowed or refused, is HTTP 200; the outcome is in Trellis-Response and,
        // where given, the JSON body.
        EXPECT_EQ(pending->response().status, 200);
        EXPECT_EQ(header(pending->response(), "Trellis-Response"), c.response);
        // The allowed greet cases leave `body` empty because their text is checked in other tests.
        if (!c.body.empty()) {
            EXPECT_EQ(pending->body_text(), c.body);
        }
    }
}

// Posted calls have no Origin header, so the bridge judges the webview's current URL instead. A
// path, query and fragment on the app's URL still count as its origin. A foreign origin or
// about:blank gets the ACL error on error id 2. A URL that does not parse, or an empty one, drops
// the message with no script.
TEST_F(BridgeRoad, PostedCallsAreJudgedByTheDocumentAddress) {
    struct Case {
        std::string url;
        std::string script; // empty: the message is dropped
    } cases[] = {
        {"https://app.corvane.com/deep/page?q=1#top",
         "window.__TRELLIS_BRIDGE__.runCallback(1, " + kGreeting + ")"},
        {"https://evil.example/", "window.__TRELLIS_BRIDGE__.runCallback(2, \"Command greet not "
                                  "allowed by ACL\")"},
        {"about:blank", "window.__TRELLIS_BRIDGE__.runCallback(2, \"Command greet not allowed by "
                        "ACL\")"},
        {"not a url", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Scripts accumulate on the fake webview, so each case starts from an empty list.
        webview->clear_scripts();
        webview->set_url(c.url);
        webview->post_message(posted("greet", {{"name", "World"}}));
        if (c.script.empty()) {
            EXPECT_TRUE(webview->scripts().empty());
        } else {
            EXPECT_EQ(webview->scripts(), std::vector<std::string>{c.script});
        }
    }
}

// --- Posted messages that are not calls ---------------------------------------------

TEST_F(BridgeRoad, MalformedPostedCallsGetAConsoleError) {
    // Each case changes or removes one field of a valid posted call, or replaces the whole
    // message. It expects exactly one console.error script with the decoder's text.
    Json good = Json::parse(posted("greet", {{"name", "World"}}));
    auto with = [&](std::string field, Json value) {
        Json copy = good;
        copy[field] = std::move(value);
        return copy.dump();
    };
    auto without = [&](std::string field) {
        Json copy = good;
        copy.erase(field);
        return copy.dump();
    };
    // Fields are typed strictly: callback and error must be JSON integers in the u32 range, and a
    // numeric string is refused. Option headers need valid names and string values without line
    // breaks. Nesting deeper than 128 levels is refused both in the payload and in unterminated
    // input.
    struct Case {
        std::string message;
        std::string error; // the text after "JSON error: "; a prefix for reader messages
    } cases[] = {
        {"not json", "[json.exception.parse_error.101] parse error at line 1, column 2"},
        {"[]", "invalid type: sequence, expected struct PostedCall"},
        {without("cmd"), "missing field `cmd`"},
        {with("cmd", 1), "invalid type: integer `1`, expected a string"},
        {without("callback"), "missing field `callback`"},
        {with("callback", -1), "invalid value: integer `-1`, expected u32"},
        {with("error", 4294967296), "invalid value: integer `4294967296`, expected u32"},
        {with("error", "2"), "invalid type: string \"2\", expected u32"},
        {without("payload"), "missing field `payload`"},
        {without("__TRELLIS_INVOKE_KEY__"), "missing field `__TRELLIS_INVOKE_KEY__`"},
        {with("options", 5), "invalid type: integer `5`, expected struct PostedCallOptions"},
        {with("options", {{"headers", {{"bad name", "x"}}}}), "invalid header `bad name` `x`"},
        {with("options", {{"headers", {{"X-Ok", "line\nbreak"}}}}),
         "invalid header `X-Ok` `line\nbreak`"},
        {with("options", {{"headers", {{"X-Ok", 1}}}}),
         "invalid type: integer `1`, expected a string"},
        {with("options", {{"customProtocolIpcBlocked", "yes"}}),
         "invalid type: string \"yes\", expected a boolean"},
        {with("payload", Json::parse(std::string(200, '[') + std::string(200, ']'))),
         "nesting depth exceeds the limit of 128 levels"},
        {std::string(100000, '['), "nesting depth exceeds the limit of 128 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 200));
        webview->clear_scripts();
        webview->post_message(c.message);
        auto scripts = webview->scripts();
        ASSERT_EQ(scripts.size(), 1u);
        // The expected text is dumped as a JSON string, so quotes and the newline in `line\nbreak`
        // are escaped the way the script writes them.
        std::string prefix = "console.error(" + Json("JSON error: " + c.error).dump();
        prefix.pop_back(); // the closing quote: reader messages go on
        EXPECT_TRUE(scripts[0].starts_with(prefix)) << scripts[0];
        // Whatever the reader adds after the prefix, the script still ends by closing the string
        // and the call.
        EXPECT_TRUE(scripts[0].ends_with("\")"));
    }

    // Null options are absent options; headers reach the handler.
    webview->clear_scripts();
    webview->post_message(with("options", nullptr));
    EXPECT_EQ(webview->scripts().at(0),
              "window.__TRELLIS_BRIDGE__.runCallback(1, " + kGreeting + ")");
    webview->post_message(
        posted("plugin:window|title", Json::object(), 1, 2, {{"headers", {{"X-Trace", "abc"}}}}));
    const auto calls = window_plugin->calls();
    ASSERT_EQ(calls.size(), 1u);
    // The lower-case lookup finds the header that the page sent as X-Trace.
    EXPECT_EQ(calls[0].headers.get("x-trace"), "abc");
}

TEST_F(BridgeRoad, MessagesFromUnknownWebviewsAreDropped) {
    // Neither invalid JSON nor a valid call from a webview label the runtime does not know
    // produces a script on the harness webview.
    bridge->handle_message("nowhere", "https://app.corvane.com/", "not json");
    bridge->handle_message("nowhere", "https://app.corvane.com/", posted("greet", {{"name", "W"}}));
    EXPECT_TRUE(webview->scripts().empty());
}

// --- Replies, staging and the fetch command ----------------------------------------

TEST_F(BridgeRoad, PostedRepliesAreStagedAboveTheThresholds) {
    // JSON replies of 8192 bytes or more and raw replies of 1024 bytes or more are not inlined.
    // Instead the page gets a script telling it to fetch a staged entry by id.
    struct Case {
        std::string name;
        std::string command;
        std::size_t size;
        std::string direct; // the direct script, or empty when staged
    } cases[] = {
        {"JSON of 8191 bytes", "plugin:window|inner_size", 8191,
         run_callback_script(10, json_of_size(8191))},
        {"JSON of 8192 bytes", "plugin:window|inner_size", 8192, ""},
        {"1023 raw bytes", "plugin:window|outer_size", 1023,
         run_callback_script(10, bytes_buffer_value(Bytes(1023, 0xAB)))},
        {"1024 raw bytes", "plugin:window|outer_size", 1024, ""},
    };
    // Staged ids are issued in sequence from 0 across the whole test, so only the staged cases
    // advance this counter.
    std::uint32_t next_staged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        webview->clear_scripts();
        webview->post_message(posted(c.command, {{"size", c.size}}, 10, 11));
        auto scripts = webview->scripts();
        ASSERT_EQ(scripts.size(), 1u);
        if (!c.direct.empty()) {
            EXPECT_EQ(scripts[0], c.direct);
            continue;
        }
        std::uint32_t id = next_staged++;
        // nullopt: a plain reply has no channel index, unlike the staged channel messages below.
        EXPECT_EQ(scripts[0], fetch_staged_script(id, 10, std::nullopt));

        // The page's fetch, over the custom protocol, gets the data once.
        auto fetched = webview->send_request(fetch(std::to_string(id)));
        ASSERT_TRUE(fetched->answered());
        EXPECT_EQ(header(fetched->response(), "Trellis-Response"), "ok");
        // Staged JSON comes back as JSON text and staged bytes as an octet stream, both unchanged.
        if (c.command.ends_with("inner_size")) {
            EXPECT_EQ(header(fetched->response(), "Content-Type"), "application/json");
            EXPECT_EQ(fetched->body_text(), json_of_size(c.size));
        } else {
            EXPECT_EQ(header(fetched->response(), "Content-Type"), "application/octet-stream");
            EXPECT_EQ(fetched->response().body, Bytes(c.size, 0xAB));
        }
        auto again = webview->send_request(fetch(std::to_string(id)));
        EXPECT_EQ(header(again->response(), "Trellis-Response"), "error");
        EXPECT_EQ(again->body_text(), "\"data not found\"");
    }
    // Each fetch removes its entry, so nothing remains staged after the loop.
    EXPECT_EQ(bridge->staging()->size(), 0u);
}

// With customProtocolIpcBlocked, replies are never staged. JSON up to 10240 bytes is inlined as it
// is, while longer JSON is wrapped in JSON.parse('...'). Raw bytes follow the same limit by the
// length of their number array, so 3 bytes stay a plain array. A long string reply is inlined even
// without the option, and rejections go to error id 6.
TEST_F(BridgeRoad, DirectDeliveryWritesLargeJsonAsJsonParseAndIsNeverStaged) {
    const Json blocked = {{"customProtocolIpcBlocked", true}};
    struct Case {
        std::string name;
        std::string message;
        std::string script;
    } cases[] = {
        {"blocked, 10240 bytes",
         posted("plugin:window|inner_size", {{"size", 10240}}, 5, 6, blocked),
         run_callback_script(5, json_of_size(10240))},
        {"blocked, 10241 bytes",
         posted("plugin:window|inner_size", {{"size", 10241}}, 5, 6, blocked),
         run_callback_script(5, "JSON.parse('" + json_of_size(10241) + "')")},
        // 3000 bytes are 12000 bytes of number array.
        {"blocked, 3000 raw bytes",
         posted("plugin:window|outer_size", {{"size", 3000}}, 5, 6, blocked),
         run_callback_script(5, "JSON.parse('" + bytes_json_array(Bytes(3000, 0xAB)) + "')")},
        {"blocked, 3 raw bytes", posted("plugin:window|outer_size", {{"size", 3}}, 5, 6, blocked),
         run_callback_script(5, "[171,171,171]")},
        {"a string is never staged", posted("greet", {{"name", std::string(9000, 'n')}}, 5, 6),
         run_callback_script(5, "\"Hello, " + std::string(9000, 'n') +
                                    "! You've been greeted from C++!\"")},
        {"errors go to the error id", posted("greet", {{"name", 5}}, 5, 6),
         run_callback_script(6, "\"invalid args `name` for command `greet`: invalid type: "
                                "integer `5`, expected a borrowed string\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        webview->clear_scripts();
        webview->post_message(c.message);
        EXPECT_EQ(webview->scripts(), std::vector<std::string>{c.script});
    }
    // Nothing was staged, which confirms direct delivery for every case, including the largest.
    EXPECT_EQ(bridge->staging()->size(), 0u);
}

TEST_F(BridgeRoad, TheFetchCommandOverPostedMessagesAnswersDirectly) {
    // A 20000-byte JSON reply is staged as id 0 first, so the fetch cases have something to fetch.
    webview->post_message(posted("plugin:window|inner_size", {{"size", 20000}}, 10, 11));
    ASSERT_EQ(webview->scripts().at(0), fetch_staged_script(0, 10, std::nullopt));

    // Posted fetches answer by script on callback 20 or error 21 and are not staged again; even
    // the 20000-byte value comes back inline through JSON.parse. `+0` is read as id 0. After that
    // first fetch the entry is gone, and an unknown id reads `data not found`. A missing or
    // negative id reads as a missing header.
    struct Case {
        std::string name;
        Json options;
        std::string script;
    } cases[] = {
        {"staged data, large, still direct",
         {{"headers", {{"Trellis-Channel-Id", "+0"}}}},
         run_callback_script(20, "JSON.parse('" + json_of_size(20000) + "')")},
        {"fetched twice",
         {{"headers", {{"Trellis-Channel-Id", "0"}}}},
         run_callback_script(21, "\"data not found\"")},
        {"never staged",
         {{"headers", {{"Trellis-Channel-Id", "99"}}}},
         run_callback_script(21, "\"data not found\"")},
        {"no header", Json::object(), run_callback_script(21, "\"missing channel id header\"")},
        {"bad header",
         {{"headers", {{"Trellis-Channel-Id", "-1"}}}},
         run_callback_script(21, "\"missing channel id header\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        webview->clear_scripts();
        webview->post_message(
            posted("plugin:__TRELLIS_CHANNEL__|fetch", nullptr, 20, 21, c.options));
        EXPECT_EQ(webview->scripts(), std::vector<std::string>{c.script});
    }
}

TEST_F(BridgeRoad, RespondersAnswerFromOtherThreads) {
    // scale_factor answers from a detached thread, so the test waits instead of checking
    // answered().
    auto pending = webview->send_request(post("plugin%3Awindow%7Cscale_factor"));
    ASSERT_TRUE(pending->wait());
    // The double is written with its decimal point, as the JSON library serialises 2.0.
    EXPECT_EQ(pending->body_text(), "2.0");
    EXPECT_EQ(header(pending->response(), "Trellis-Response"), "ok");

    webview->post_message(posted("plugin:window|scale_factor", Json::object(), 30, 31));
    // The posted reply also arrives from the other thread, as a script.
    ASSERT_TRUE(webview->wait_for_scripts(1));
    EXPECT_EQ(webview->scripts().at(0), run_callback_script(30, "2.0"));
}

// --- Channels ----------------------------------------------------------------------

TEST_F(BridgeRoad, ChannelArgumentsThatDoNotDecodeAreRejected) {
    // Each bad handler value is rejected before any channel exists, with the argument name and
    // command prefixed to the decoder's text. 4294967296, one past the u32 range, is refused like
    // a non-number.
    struct Case {
        Json handler;
        std::string error;
    } cases[] = {
        {5, "invalid channel value `integer`, expected a string in the `__CHANNEL__:ID` format"},
        {"77", "invalid channel string"},
        {"__CHANNEL__:x", "invalid channel ID"},
        {"__CHANNEL__:4294967296", "invalid channel ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler.dump());
        Json body = {{"handler", c.handler}, {"messages", Json::array()}};
        auto pending = webview->send_request(post("plugin%3Aevent%7Clisten", body.dump()));
        ASSERT_TRUE(pending->answered());
        EXPECT_EQ(pending->body_text(),
                  Json("invalid args `handler` for command `listen`: " + c.error).dump());
    }
    EXPECT_TRUE(webview->scripts().empty()) << "no channel was made, so none ends";
}

// Each send gets the next index in send order. The 9000-byte JSON message and the 1024-byte raw
// message are staged as ids 0 and 1 and announced with their index, while the smaller messages are
// inlined. The end is sent once, after the handler's channel is gone, with the index after the
// last message.
TEST_F(BridgeRoad, ChannelMessagesCarryIndexesAndEndOnce) {
    const std::string big_json = json_of_size(9000);
    Json body = {{"handler", "__CHANNEL__:77"},
                 {"messages",
                  {{{"json", {{"a", 1}}}},
                   {{"json", Json::parse(big_json)}},
                   {{"bytes", 3}},
                   {{"bytes", 1024}},
                   {{"json", "last"}}}}};
    auto pending = webview->send_request(post("plugin%3Aevent%7Clisten", body.dump()));
    ASSERT_TRUE(pending->answered());
    // The listen command answers with the id taken from the `__CHANNEL__:77` handler string.
    EXPECT_EQ(pending->body_text(), "77");

    // Raw bytes are inlined as an ArrayBuffer expression and JSON as the value itself; the staging
    // thresholds match those of posted replies.
    EXPECT_EQ(webview->scripts(),
              (std::vector<std::string>{
                  run_callback_script(77, "{message: {\"a\":1}, index: 0}"),
                  fetch_staged_script(0, 77, 1),
                  run_callback_script(77, "{message: new Uint8Array([7,7,7]).buffer, index: 2}"),
                  fetch_staged_script(1, 77, 3),
                  run_callback_script(77, "{message: \"last\", index: 4}"),
                  "window.__TRELLIS_BRIDGE__.runCallback(77, {end: true, index: 5})",
              }));

    // The staged entries are fetched by their staging ids, not by channel index.
    auto first = webview->send_request(fetch("0"));
    EXPECT_EQ(first->body_text(), big_json);
    auto second = webview->send_request(fetch("1"));
    EXPECT_EQ(second->response().body, Bytes(1024, 7));
}

TEST_F(BridgeRoad, ChannelMessagesFromManyThreadsGetDistinctIndexes) {
    std::vector<std::string> expected;
    {
        // A Channel built directly on callback 9. Each thread gets its own copy, and the end
        // message waits until the last copy is destroyed at the block's close.
        Channel channel(webview, bridge->staging(), 9);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([channel] {
                for (int i = 0; i < 25; ++i) {
                    // An ASSERT in the thread lambda ends only that thread's loop on failure.
                    ASSERT_TRUE(channel.send(Json(i)));
                }
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        // The original copy is still alive inside the block, so no end has been sent yet.
        EXPECT_EQ(webview->scripts().size(), 100u);
    }
    std::set<std::string> indexes;
    for (const auto& script : webview->scripts()) {
        auto at = script.find("index: ");
        ASSERT_NE(at, std::string::npos);
        // Takes the text between `index: ` and the closing `})`. For example, `{message: 3, index:
        // 42})` yields `42`.
        indexes.insert(script.substr(at + 7, script.size() - at - 9));
    }
    // No two concurrent sends shared an index.
    EXPECT_EQ(indexes.size(), 101u) << "100 message indexes and the end";
    // The end comes last, after the 100 messages, with index 100.
    EXPECT_EQ(webview->scripts().back(),
              "window.__TRELLIS_BRIDGE__.runCallback(9, {end: true, index: 100})");
}

} // namespace
} // namespace corvane::bridge
