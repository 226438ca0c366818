// The small HTTP request and response model that travels between a web view's
// custom-protocol handler and the bridge. Header names compare case-insensitively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::host {

// Ordered header list; lookups ignore ASCII case in names. Values are raw bytes.
class HeaderMap {
public:
    void set(std::string name, std::string value);    // replaces every entry of that name
    void append(std::string name, std::string value); // keeps earlier entries
    std::optional<std::string_view> get(std::string_view name) const; // first entry
    bool contains(std::string_view name) const { return get(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

struct HttpRequest {
    std::string method;
    std::string uri; // absolute request URI, e.g. "ipc://localhost/greet"
    HeaderMap headers;
    std::vector<std::uint8_t> body;
};

struct HttpResponse {
    int status = 200;
    HeaderMap headers;
    std::vector<std::uint8_t> body;
};

} // namespace corvane::host
