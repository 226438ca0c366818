/*
 * Fills the @@NAME@@ placeholders of a script template in a single left-to-right pass over the
 * template text. Each value is looked up by name and its text copied in. A flag per value records
 * its use, so that an unused value can be reported after the pass. render_embedded wraps this for
 * built-in templates and aborts instead of returning the error.
 */
#include "bridge/scripts/script_template.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace corvane::page_scripts {

namespace {

constexpr std::string_view kMark = "@@";

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::expected<std::string, std::string>
render_template(std::string_view text, std::initializer_list<TemplateValue> values) {
    std::vector<bool> used(values.size(), false);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        // Any @@ in the template starts a placeholder, so template text can hold @@ only around a
        // name.
        const auto open = text.find(kMark, pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        const auto name_start = open + kMark.size();
        auto name_end = name_start;
        while (name_end < text.size() && is_name_char(text[name_end])) {
            ++name_end;
        }
        // Lowercase names and a missing closing mark both fail here; @@x@@ reports the offset of
        // its first @@.
        if (name_end == name_start || text.substr(name_end, kMark.size()) != kMark) {
            return std::unexpected("unterminated placeholder at offset " + std::to_string(open));
        }
        const auto name = text.substr(name_start, name_end - name_start);
        // When two values share a name, the first is always found, and the second is then reported
        // as having no placeholder.
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const TemplateValue& v) { return v.name == name; });
        if (found == values.end()) {
            return std::unexpected("no value for placeholder " + std::string(name));
        }
        used[static_cast<std::size_t>(found - values.begin())] = true;
        out.append(text.substr(pos, open - pos));
        out.append(found->text);
        // Scanning resumes in the template after the closing mark, never in the inserted text, so
        // a value containing @@ stays as it is; a@@X@@b with X set to 1 gives a1b.
        pos = name_end + kMark.size();
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            return std::unexpected("no placeholder for value " +
                                   std::string((values.begin() + i)->name));
        }
    }
    return out;
}

std::string render_embedded(std::string_view template_name, std::string_view text,
                            std::initializer_list<TemplateValue> values) {
    auto rendered = render_template(text, values);
    if (!rendered) {
        std::fprintf(stderr, "page scripts: the template %.*s does not render: %s\n",
                     static_cast<int>(template_name.size()), template_name.data(),
                     rendered.error().c_str());
        std::abort();
    }
    return std::move(*rendered);
}

} // namespace corvane::page_scripts
