/*
 * Parses accelerator text by splitting it on '+' and trimming spaces from each part. Every part
 * but the last is read as a modifier with apply_modifier, and the last as the key with key_name.
 * Modifiers set flags on one host::MenuAccelerator, and the key is stored in its canonical
 * spelling, so "ctrl+s" and "Ctrl+S" give the same result. Every rejection returns a message
 * instead of throwing.
 */
#include "builtins/menu/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace corvane::builtins {
namespace {

// Casting through unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Sets the modifier named `token` on `out`; false when `token` names none.
bool apply_modifier(std::string_view token, host::MenuAccelerator& out) {
    const std::string name = lower(token);
    // All four Ctrl spellings set the same flag. Repeats such as "Ctrl+Ctrl+S" just set a flag
    // that is already set.
    if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol") {
        out.ctrl = true;
    } else if (name == "shift") {
        out.shift = true;
    } else if (name == "alt" || name == "option") {
        out.alt = true;
    } else if (name == "super" || name == "meta" || name == "cmd" || name == "command") {
        out.super = true;
    } else {
        return false;
    }
    return true;
}

// The canonical name of the key `token`, or nothing.
std::optional<std::string> key_name(std::string_view token) {
    // For a single character, letters are upper-cased ("s" gives "S"), digits and the listed
    // punctuation are kept as they are, and anything else is rejected.
    if (token.size() == 1) {
        const char c = token[0];
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            std::string_view("-=[];',./\\`").find(c) != std::string_view::npos) {
            return std::string(1, c);
        }
        return std::nullopt;
    }
    const std::string name = lower(token);
    // Function keys are "f" plus one or two digits; size 1 cannot reach here. "f12" gives "F12".
    // "f0" and "f25" fall outside the range, and "f01" is rejected by the leading-zero check.
    if (name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; })) {
        int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 24 && name[1] != '0') {
            return "F" + std::to_string(n);
        }
        return std::nullopt;
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNamed = {{
        {"enter", "Enter"},         {"return", "Enter"},      {"escape", "Escape"},
        {"esc", "Escape"},          {"space", "Space"},       {"tab", "Tab"},
        {"backspace", "Backspace"}, {"delete", "Delete"},     {"del", "Delete"},
        {"insert", "Insert"},       {"home", "Home"},         {"end", "End"},
        {"pageup", "PageUp"},       {"pagedown", "PageDown"}, {"up", "Up"},
        {"arrowup", "Up"},          {"down", "Down"},         {"arrowdown", "Down"},
        {"left", "Left"},           {"arrowleft", "Left"},    {"right", "Right"},
        {"arrowright", "Right"},
    }};
    for (const auto& [alias, canonical] : kNamed) {
        if (name == alias) {
            return std::string(canonical);
        }
    }
    // '+' is the separator, so the plus key can only be named "Plus". "Ctrl++" splits into empty
    // parts and fails.
    if (name == "plus") {
        return std::string("+");
    }
    return std::nullopt;
}

} // namespace

std::expected<host::MenuAccelerator, std::string> parse_accelerator(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (true) {
        // Each '+' ends one part. The part after the last '+', or the whole text when there is
        // none, is always pushed, so tokens is never empty and back() below is defined.
        std::size_t plus = text.find('+', start);
        std::string_view token = text.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        // Spaces around the parts are allowed: "Ctrl + S".
        while (!token.empty() && token.front() == ' ') {
            token.remove_prefix(1);
        }
        while (!token.empty() && token.back() == ' ') {
            token.remove_suffix(1);
        }
        tokens.push_back(token);
        if (plus == std::string_view::npos) {
            break;
        }
        start = plus + 1;
    }
    host::MenuAccelerator out;
    // Every part but the last must be a non-empty modifier.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].empty()) {
            return std::unexpected(std::string("an empty part"));
        }
        if (!apply_modifier(tokens[i], out)) {
            return std::unexpected("unknown modifier `" + std::string(tokens[i]) + "`");
        }
    }
    std::string_view last = tokens.back();
    // Empty text or a trailing '+' leaves the last part empty.
    if (last.empty()) {
        return std::unexpected(std::string("no key"));
    }
    // probe is a throwaway, so testing whether the last part is a modifier leaves out unchanged.
    // "Ctrl+Shift" fails here.
    if (host::MenuAccelerator probe; apply_modifier(last, probe)) {
        return std::unexpected(std::string("no key after the modifiers"));
    }
    auto key = key_name(last);
    if (!key) {
        return std::unexpected("unknown key `" + std::string(last) + "`");
    }
    out.key = std::move(*key);
    return out;
}

} // namespace corvane::builtins
