/*
 * Reads JSON through the library's event interface into a ValueBuilder, and writes it back through
 * a TextWriter, with both returning errors as values. ValueBuilder keeps a stack of open
 * containers and a slot pointer for the latest object key, so each value lands at the root, at the
 * end of the open array, or in that slot. write_json reserves a std::string or byte vector from
 * plain_size's estimate, and TextWriter then walks the value recursively into it, stopping at the
 * first string that is not UTF-8.
 */
#include "bridge/json_text.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "bridge/wire_text.h"

namespace corvane::bridge {
namespace {

// Objects with more members than this get a key index while they are read, so that a
// body with many keys is not read in quadratic time (the ordered object type looks keys
// up one by one).
constexpr std::size_t kIndexObjectsFrom = 16;

// Builds the value from the reader's events, refusing to nest deeper than kMaxJsonDepth.
class ValueBuilder {
public:
    explicit ValueBuilder(Json& root) : m_root(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    // The float's source text is dropped, and only the parsed double is kept.
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
        return put(Json(value));
    }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*size*/) { return open(Json::object()); }
    bool start_array(std::size_t /*size*/) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Finds the key among the open object's members, by linear scan or through the index once one
    // exists, and points m_slot at its value. A repeated key reuses the first member's slot, so
    // {"a":1,"b":2,"a":3} reads as {"a":3,"b":2}.
    bool key(Json::string_t& name) {
        Level& level = m_stack.back();
        auto& members = level.value->get_ref<Json::object_t&>();
        // The object is addressed as the vector of key-value pairs it is built on, so members keep
        // insertion order and can be reached by position.
        auto& items = static_cast<std::vector<Json::object_t::value_type>&>(members);
        std::optional<std::size_t> found;
        if (level.index) {
            if (auto it = level.index->find(name); it != level.index->end()) {
                found = it->second;
            }
        } else {
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (items[i].first == name) {
                    found = i;
                    break;
                }
            }
        }
        if (found) {
            m_slot = &items[*found].second;
            return true;
        }
        // An existing index must record the new key's position, which the append below makes
        // items.size(), before the append.
        if (level.index) {
            level.index->emplace(name, items.size());
        }
        items.emplace_back(std::move(name), Json());
        // m_slot is set after the append, since emplace_back may reallocate and move the earlier
        // members.
        m_slot = &items.back().second;
        // With kIndexObjectsFrom at 16, the index is built once, when the 16th distinct key
        // arrives, and covers all 16. Later keys go through the index branches above.
        if (!level.index && items.size() >= kIndexObjectsFrom) {
            level.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < items.size(); ++i) {
                level.index->emplace(items[i].first, i);
            }
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Json::exception& error) {
        // Only the first message is kept, so a message already stored, such as open's depth error,
        // is not replaced.
        if (m_error.empty()) {
            m_error = error.what();
        }
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    struct Level {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    // Places a value where the reader is: the root, the next array element, or the slot of
    // the last key. Returns where it went.
    Json* place(Json&& value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json* parent = m_stack.back().value;
        if (parent->is_array()) {
            auto& elements = parent->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    bool put(Json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(Json&& container) {
        // The stack holds the open containers, so with kMaxJsonDepth at 128 the 128th nested
        // bracket still opens and the 129th is refused, which makes sax_parse fail with this
        // message.
        if (m_stack.size() >= kMaxJsonDepth) {
            m_error =
                "nesting depth exceeds the limit of " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        // The container is placed first and its address is kept, so its members or elements are
        // added through that address until the matching close.
        m_stack.push_back(Level{place(std::move(container)), nullptr});
        return true;
    }

    bool close() {
        // After the pop, the parent is where the next value goes, and inside an object the next
        // key event sets m_slot afresh.
        m_stack.pop_back();
        return true;
    }

    Json& m_root;
    std::vector<Level> m_stack;
    Json* m_slot = nullptr;
    std::string m_error;
};

template <typename Iterator>
std::expected<Json, std::string> parse_range(Iterator first, Iterator last) {
    Json value;
    ValueBuilder builder(value);
    // strict makes the reader reject anything after the one value, such as "1 2".
    bool ok = Json::sax_parse(first, last, &builder, Json::input_format_t::json,
                              /*strict=*/true);
    if (!ok) {
        return std::unexpected(builder.error().empty() ? std::string("invalid JSON")
                                                       : builder.error());
    }
    return value;
}

} // namespace

std::expected<Json, std::string> parse_json_text(std::string_view text) {
    return parse_range(text.begin(), text.end());
}

std::expected<Json, std::string> parse_json_text(std::span<const std::uint8_t> bytes) {
    return parse_range(bytes.begin(), bytes.end());
}

namespace {

// Writes JSON text the way the library's compact dump does (same escapes, same number
// forms), but copies runs of plain characters in one go: replies of megabytes of strings
// are written several times faster.
template <class Buffer> class TextWriter {
public:
    explicit TextWriter(Buffer& out) : m_out(out) {}

    // Recurses once per nesting level, which kMaxJsonDepth bounds for parsed input, and the first
    // failure aborts the whole write.
    bool write(const Json& value) {
        switch (value.type()) {
        case Json::value_t::object: {
            put('{');
            bool first = true;
            for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
                if (!first) {
                    put(',');
                }
                first = false;
                if (!write_string(key)) {
                    return false;
                }
                put(':');
                if (!write(member)) {
                    return false;
                }
            }
            put('}');
            return true;
        }
        case Json::value_t::array: {
            put('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) {
                    put(',');
                }
                first = false;
                if (!write(element)) {
                    return false;
                }
            }
            put(']');
            return true;
        }
        case Json::value_t::string:
            return write_string(value.get_ref<const std::string&>());
        default:
            // Numbers, booleans and null: short texts the library writes best.
            put(value.dump());
            return true;
        }
    }

    const std::string& error() const { return m_error; }

private:
    // Plain bytes are gathered into a run that is copied out only when an escape or the end is
    // reached. For the text a, newline, b, it writes "a", then \n, then "b", then the closing
    // quote.
    bool write_string(std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        put('"');
        std::size_t run = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            auto c = static_cast<unsigned char>(text[i]);
            // Printable ASCII other than quote and backslash, 0x7F included, stays in the run
            // unescaped.
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++i;
                continue;
            }
            // Multi-byte UTF-8 is copied as it is, not escaped. utf8_sequence_length gives the
            // number of bytes to skip, and zero is treated as invalid.
            if (c >= 0x80) {
                std::size_t length = utf8_sequence_length(text, i);
                if (length == 0) {
                    static constexpr char kUpperHex[] = "0123456789ABCDEF";
                    // For example, a 0xFF byte at index 5 that starts no valid sequence gives
                    // "invalid UTF-8 byte at index 5: 0xFF".
                    m_error = "invalid UTF-8 byte at index " + std::to_string(i) + ": 0x";
                    m_error += kUpperHex[c >> 4];
                    m_error += kUpperHex[c & 15];
                    return false;
                }
                i += length;
                continue;
            }
            put(text.substr(run, i - run));
            switch (c) {
            case '"':
                put("\\\"");
                break;
            case '\\':
                put("\\\\");
                break;
            case '\b':
                put("\\b");
                break;
            case '\f':
                put("\\f");
                break;
            case '\n':
                put("\\n");
                break;
            case '\r':
                put("\\r");
                break;
            case '\t':
                put("\\t");
                break;
            default:
                put("\\u00");
                put(kHex[c >> 4]);
                put(kHex[c & 15]);
            }
            run = ++i;
        }
        // Flushes the trailing run, which is empty when the text ended in an escaped character.
        put(text.substr(run));
        put('"');
        return true;
    }

    void put(char c) { m_out.push_back(static_cast<typename Buffer::value_type>(c)); }
    void put(std::string_view text) {
        const auto* bytes = reinterpret_cast<const typename Buffer::value_type*>(text.data());
        m_out.insert(m_out.end(), bytes, bytes + text.size());
    }

    Buffer& m_out;
    std::string m_error;
};

// The length of the text of `value` when nothing in it needs escaping, with numbers
// counted generously: enough to write most replies without growing the buffer, which for
// large replies costs more than the writing itself.
std::size_t plain_size(const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        // The estimate counts two brackets plus one per member for commas, one more than needed,
        // and each member adds its key, two quotes and a colon. For {"a":1} it gives 2 + 1 + (1 +
        // 3 + 24) = 31, against the 7 bytes written.
        std::size_t size = 2 + value.size();
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            size += key.size() + 3 + plain_size(member);
        }
        return size;
    }
    case Json::value_t::array: {
        std::size_t size = 2 + value.size();
        for (const auto& element : value) {
            size += plain_size(element);
        }
        return size;
    }
    case Json::value_t::string:
        // Escapes would lengthen the text, and the estimate leaves them out.
        return value.get_ref<const std::string&>().size() + 2;
    default:
        return 24;
    }
}

template <class Buffer> std::expected<Buffer, std::string> write_json(const Json& value) {
    Buffer out;
    out.reserve(plain_size(value));
    TextWriter<Buffer> writer(out);
    if (!writer.write(value)) {
        return std::unexpected(writer.error());
    }
    return out;
}

} // namespace

std::expected<std::string, std::string> dump_json_text(const Json& value) {
    return write_json<std::string>(value);
}

std::expected<std::vector<std::uint8_t>, std::string> dump_json_bytes(const Json& value) {
    return write_json<std::vector<std::uint8_t>>(value);
}

} // namespace corvane::bridge
