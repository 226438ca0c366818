// Filling the script templates: placeholders @@NAME@@ (capital letters, digits and
// underscores) replaced by script text in one pass.
#pragma once

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

namespace corvane::page_scripts {

// One value for a template: the placeholder's name and the script text written in its place
// (already a literal; the template does no escaping).
struct TemplateValue {
    std::string_view name;
    std::string text;
};

// Replaces every placeholder of `text`. Fails, naming the placeholder, when one has no
// value, or when a value has no placeholder. Values are not scanned again.
std::expected<std::string, std::string>
render_template(std::string_view text, std::initializer_list<TemplateValue> values);

// As render_template for the templates compiled into the client, where a failure is a
// defect of the build: it writes the reason to standard error and aborts.
std::string render_embedded(std::string_view template_name, std::string_view text,
                            std::initializer_list<TemplateValue> values);

} // namespace corvane::page_scripts
