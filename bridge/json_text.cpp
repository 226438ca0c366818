#include "bridge/json_text.h"

#include <memory>
#include <unordered_map>
#include <vector>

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
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
        return put(Json(value));
    }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*size*/) { return open(Json::object()); }
    bool start_array(std::size_t /*size*/) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        Level& level = m_stack.back();
        auto& members = level.value->get_ref<Json::object_t&>();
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
        if (level.index) {
            level.index->emplace(name, items.size());
        }
        items.emplace_back(std::move(name), Json());
        m_slot = &items.back().second;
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
        if (m_stack.size() >= kMaxJsonDepth) {
            m_error = "nesting depth exceeds the limit of " + std::to_string(kMaxJsonDepth) +
                      " levels";
            return false;
        }
        m_stack.push_back(Level{place(std::move(container)), nullptr});
        return true;
    }

    bool close() {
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

std::expected<std::string, std::string> dump_json_text(const Json& value) {
    try {
        return value.dump();
    } catch (const Json::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

} // namespace corvane::bridge
