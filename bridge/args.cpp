/*
 * Turns the body of a command call into typed arguments and builds the error text for each
 * failure. Every reader goes through lookup, which refuses a bytes body and finds the key in a
 * JSON object; the reader then checks the value's JSON type and converts it. Each failure is a
 * string of the form invalid args `key` for command `cmd`: inner. Here inner is a missing-key
 * note, or an invalid type or invalid value sentence built with describe_value.
 */
#include "bridge/args.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace corvane::bridge {
namespace {

// A floating-point number as the decoding messages write it: the shortest text that
// reads back the same, always with a decimal point.
std::string format_float(double value) {
    // NaN and the infinities have no fixed-point form, so they get fixed words.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buf[400];
    // Fixed notation with no precision gives the shortest digits that read back the same; if the
    // conversion fails, the text is empty.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, ec == std::errc{} ? end : buf);
    // Whole values print without a point, so 2.0 becomes 2 and then 2.0 again here.
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Returns a pointer into the call's body, valid while the call lives, or null when an optional key
// is absent.
ArgResult<const Json*> lookup(const CommandCall& call, std::string_view key, bool required) {
    // A bytes body has no keys, so it is refused even when the key is optional.
    if (std::holds_alternative<Bytes>(call.body)) {
        return std::unexpected(invalid_args(
            key, call.command,
            "command " + call.command + " expected a value for key " + std::string(key) +
                " but the IPC call used a bytes payload"));
    }
    const Json& body = std::get<Json>(call.body);
    // A body that is not an object, such as an array or null, is treated as lacking every key.
    if (body.is_object()) {
        auto it = body.find(key);
        if (it != body.end()) {
            return &*it;
        }
    }
    if (required) {
        return std::unexpected(invalid_args(key, call.command,
                                            "command " + call.command + " missing required key " +
                                                std::string(key)));
    }
    // A key that is present with a JSON null still yields a non-null pointer to that null; only
    // absence gives nullptr.
    return nullptr;
}

} // namespace

// For key label, command close and inner missing x, the text is: invalid args `label` for command
// `close`: missing x.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner) {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += command;
    out += "`: ";
    out += inner;
    return out;
}

std::string describe_value(const Json& value) {
    switch (value.type()) {
    case Json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
        return "floating point `" + format_float(value.get<double>()) + "`";
    case Json::value_t::string:
        // Strings are shown as dumped JSON, quoted and escaped, so a"b appears as string "a\"b".
        return "string " + Json(value.get<std::string>()).dump();
    case Json::value_t::null:
    // Null and the parser's discarded marker both read as unit value.
    case Json::value_t::discarded:
        return "unit value";
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    case Json::value_t::binary:
        return "byte array";
    }
    return "unit value";
}

std::string invalid_type(const Json& value, std::string_view what) {
    return "invalid type: " + describe_value(value) + ", expected " + std::string(what);
}

ArgResult<const Json*> require_value(const CommandCall& call, std::string_view key) {
    return lookup(call, key, true);
}

ArgResult<const Json*> optional_value(const CommandCall& call, std::string_view key) {
    return lookup(call, key, false);
}

ArgResult<std::string> require_string(const CommandCall& call, std::string_view key,
                                      std::string_view expected) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!(*value)->is_string()) {
        return std::unexpected(invalid_args(key, call.command, invalid_type(**value, expected)));
    }
    return (*value)->get<std::string>();
}

ArgResult<std::optional<std::string>> optional_string(const CommandCall& call,
                                                      std::string_view key) {
    auto value = optional_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    // An absent key and an explicit null both give an empty optional; any other non-string is an
    // error.
    if (*value == nullptr || (*value)->is_null()) {
        return std::optional<std::string>();
    }
    if (!(*value)->is_string()) {
        return std::unexpected(invalid_args(key, call.command, invalid_type(**value, "a string")));
    }
    return std::optional<std::string>((*value)->get<std::string>());
}

// element_expected words the error for the first non-string element, and the whole list is
// rejected there.
ArgResult<std::vector<std::string>> require_string_list(const CommandCall& call,
                                                        std::string_view key,
                                                        std::string_view element_expected) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!(*value)->is_array()) {
        return std::unexpected(
            invalid_args(key, call.command, invalid_type(**value, "a sequence")));
    }
    std::vector<std::string> out;
    out.reserve((*value)->size());
    for (const Json& element : **value) {
        if (!element.is_string()) {
            return std::unexpected(
                invalid_args(key, call.command, invalid_type(element, element_expected)));
        }
        out.push_back(element.get<std::string>());
    }
    return out;
}

ArgResult<std::uint32_t> require_u32(const CommandCall& call, std::string_view key) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    const Json& v = **value;
    // is_number_integer is also true for unsigned values, so any integer enters here and floats
    // fall to the type error below.
    if (v.is_number_unsigned() || v.is_number_integer()) {
        // A value built in code rather than parsed may be a signed integer of any sign.
        bool in_range =
            v.is_number_unsigned()
                ? v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                : v.get<std::int64_t>() >= 0 &&
                      v.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
        if (in_range) {
            // Reading as uint64 is exact here because the value is known to lie between 0 and
            // 4294967295.
            return static_cast<std::uint32_t>(v.get<std::uint64_t>());
        }
        // An out-of-range integer is an invalid value, not an invalid type: -1 gives invalid
        // value: integer `-1`, expected u32.
        return std::unexpected(invalid_args(
            key, call.command,
            "invalid value: " + describe_value(v) + ", expected u32"));
    }
    // A float such as 1.5 gives invalid type: floating point `1.5`, expected u32.
    return std::unexpected(invalid_args(key, call.command, invalid_type(v, "u32")));
}

ArgResult<double> require_f64(const CommandCall& call, std::string_view key) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    // Any JSON number is accepted, so an integer 3 is read as 3.0.
    if (!(*value)->is_number()) {
        return std::unexpected(invalid_args(key, call.command, invalid_type(**value, "f64")));
    }
    return (*value)->get<double>();
}

ArgResult<bool> require_bool(const CommandCall& call, std::string_view key) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!(*value)->is_boolean()) {
        return std::unexpected(invalid_args(key, call.command, invalid_type(**value, "a boolean")));
    }
    return (*value)->get<bool>();
}

// Bytes arrive as a JSON array of integers from 0 to 255, checked in order; the first bad item
// ends the read.
ArgResult<Bytes> require_bytes(const CommandCall& call, std::string_view key) {
    auto value = require_value(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    const Json& v = **value;
    if (!v.is_array()) {
        return std::unexpected(invalid_args(key, call.command, invalid_type(v, "a sequence")));
    }
    Bytes bytes;
    bytes.reserve(v.size());
    for (const Json& item : v) {
        const bool in_range = item.is_number_unsigned()  ? item.get<std::uint64_t>() <= 0xFF
                              : item.is_number_integer() ? item.get<std::int64_t>() >= 0 &&
                                                               item.get<std::int64_t>() <= 0xFF
                                                         : false;
        if (in_range) {
            bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
        } else if (item.is_number_integer()) {
            return std::unexpected(invalid_args(
                key, call.command, "invalid value: " + describe_value(item) + ", expected u8"));
        } else {
            return std::unexpected(invalid_args(key, call.command, invalid_type(item, "u8")));
        }
    }
    return bytes;
}

} // namespace corvane::bridge
