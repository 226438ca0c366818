/*
 * Builds the script strings the bridge evaluates in a page. A JSON text becomes either itself or a
 * JSON.parse call on an escaped single-quoted literal. json_parse_form_size chooses the form and
 * computes its exact size, so callers reserve once and append_json_script_value writes without
 * growing the buffer. The reply helpers wrap a value in a runCallback call on the bridge object,
 * and channel messages and their end marker are objects that carry an index. fetch_staged_script
 * chains an invoke of the channel fetch command to runCallback, which hands the fetched response
 * to the page function.
 */
#include "bridge/reply_script.h"

#include <charconv>

#include "bridge/wire_names.h"
#include "permissions/command_gate.h"

namespace corvane::bridge {

namespace {

// The size of the JSON.parse form of `json_text`, or nothing when the text is written as
// it is (see json_script_value).
std::optional<std::size_t> json_parse_form_size(std::string_view json_text,
                                                std::size_t max_literal) {
    // Only objects and arrays longer than kJsonParseAbove bytes take the JSON.parse form. An
    // object of exactly 10240 bytes, a long string or a number stays as written.
    bool structured = json_text.starts_with('{') || json_text.starts_with('[');
    if (!structured || json_text.size() <= kJsonParseAbove) {
        return std::nullopt;
    }
    // Each backslash and single quote gains one backslash, so a 20000-byte object holding three
    // single quotes needs 20003 bytes of literal.
    std::size_t escaped_size = json_text.size();
    for (char c : json_text) {
        escaped_size += (c == '\\' || c == '\'') ? 1 : 0;
    }
    // A literal that would reach max_literal falls back to the plain text, which gives the same
    // value but is slower to read.
    if (escaped_size >= max_literal) {
        return std::nullopt;
    }
    // The 12 bytes of JSON.parse(' and the 2 bytes of ') surround the literal, so 20003 becomes
    // 20017.
    return escaped_size + 14; // JSON.parse('...')
}

// Appends the script text of a JSON text to `out`; the caller reserves the room.
void append_json_script_value(std::string& out, std::string_view json_text, bool parse_form) {
    if (!parse_form) {
        out += json_text;
        return;
    }
    out += "JSON.parse('";
    // Copy the runs between characters that need a backslash in one go.
    std::size_t run = 0;
    for (std::size_t i = 0; i < json_text.size(); ++i) {
        char c = json_text[i];
        if (c == '\\' || c == '\'') {
            out.append(json_text.data() + run, i - run);
            out += '\\';
            // The run restarts at the escaped character itself, so that character is copied after
            // its backslash as the start of the next run.
            run = i;
        }
    }
    // Copies the last run, or the whole text when nothing needed escaping.
    out.append(json_text.data() + run, json_text.size() - run);
    out += "')";
}

// Writes the shared prefix of the bridge object, .runCallback(, the decimal id and a comma;
// callers append the value and the closing parenthesis.
void append_run_callback_start(std::string& out, std::uint32_t id) {
    out += kBridgeObject;
    out += ".runCallback(";
    out += std::to_string(id);
    out += ", ";
}

} // namespace

std::string json_script_value(std::string_view json_text) {
    return json_script_value(json_text, kMaxStringLiteral);
}

std::string json_script_value(std::string_view json_text, std::size_t max_literal) {
    auto parse_form = json_parse_form_size(json_text, max_literal);
    std::string out;
    // Reserves the exact size of either form, as json_parse_form_size computed it.
    out.reserve(parse_form.value_or(json_text.size()));
    append_json_script_value(out, json_text, parse_form.has_value());
    return out;
}

std::string run_callback_json_script(std::uint32_t id, std::string_view json_text) {
    auto parse_form = json_parse_form_size(json_text, kMaxStringLiteral);
    std::string out;
    // The extra 64 bytes are for the runCallback prefix, the decimal id and the closing
    // parenthesis around the value.
    out.reserve(parse_form.value_or(json_text.size()) + 64);
    append_run_callback_start(out, id);
    append_json_script_value(out, json_text, parse_form.has_value());
    out += ')';
    return out;
}

std::string bytes_json_array(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Each byte takes at most three digits and a comma, plus two bytes for the brackets; bytes 255
    // and 0 give [255,0].
    out.reserve(bytes.size() * 4 + 2);
    out += '[';
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        // A uint8_t has at most three decimal digits, so the four-byte buffer always holds the
        // digits that to_chars writes.
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, bytes[i]);
        out.append(digits, end);
    }
    out += ']';
    return out;
}

std::string bytes_buffer_value(std::span<const std::uint8_t> bytes) {
    return "new Uint8Array(" + bytes_json_array(bytes) + ").buffer";
}

std::string run_callback_script(std::uint32_t id, std::string_view value_script) {
    std::string out;
    out.reserve(value_script.size() + 64);
    append_run_callback_start(out, id);
    out += value_script;
    out += ')';
    return out;
}

std::string channel_message_value(std::string_view value_script, std::uint64_t index) {
    std::string out;
    out.reserve(value_script.size() + 40);
    out += "{message: ";
    out += value_script;
    out += ", index: ";
    out += std::to_string(index);
    out += '}';
    return out;
}

std::string channel_end_script(std::uint32_t id, std::uint64_t count) {
    return run_callback_script(id, "{end: true, index: " + std::to_string(count) + "}");
}

std::string fetch_staged_script(std::uint32_t staged_id, std::uint32_t id,
                                std::optional<std::uint64_t> index) {
    // The fetched response is passed as script text naming the arrow function's parameter below.
    // With an index, it arrives wrapped as channel message `index`.
    std::string delivered =
        index ? channel_message_value("response", *index) : std::string("response");
    std::string out = std::string(kBridgeObject) + ".invoke(\"";
    out += permissions::kChannelFetchCommand;
    out += "\", null, {headers: {\"";
    out += kChannelIdHeader;
    // The staged id goes into the channel id header as a decimal string, so 5 is sent as "5".
    out += "\": \"" + std::to_string(staged_id) + "\"}})";
    out += ".then((response) => " + run_callback_script(id, delivered) + ")";
    out += ".catch((error) => console.error(error))";
    return out;
}

std::string console_error_script(std::string_view json_string) {
    return "console.error(" + std::string(json_string) + ")";
}

} // namespace corvane::bridge
