// Whether a command call comes from the application's own origin (Local) or from any
// other page (Remote, carrying that page's address).
#pragma once

#include <string>
#include <variant>

namespace corvane {

struct LocalOrigin {
    bool operator==(const LocalOrigin&) const = default;
};

struct RemoteOrigin {
    std::string url;
    bool operator==(const RemoteOrigin&) const = default;
};

using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

inline bool is_local(const CallOrigin& origin) {
    return std::holds_alternative<LocalOrigin>(origin);
}

} // namespace corvane
