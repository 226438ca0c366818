// Accelerator texts such as "CmdOrCtrl+Shift+S": modifiers and one key joined by "+",
// read into the host's key combination.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "host/host.h"

namespace corvane::builtins {

// Modifiers (any case): "Ctrl"/"Control", "CmdOrCtrl"/"CommandOrControl" (Ctrl on this
// desktop), "Shift", "Alt"/"Option", "Super"/"Meta"/"Cmd"/"Command". The key (any case):
// a letter, a digit, "F1".."F24", a named key ("Enter"/"Return", "Escape"/"Esc", "Space",
// "Tab", "Backspace", "Delete"/"Del", "Insert", "Home", "End", "PageUp", "PageDown",
// "Up"/"ArrowUp", "Down"/"ArrowDown", "Left"/"ArrowLeft", "Right"/"ArrowRight", "Plus")
// or one of the characters - = [ ] ; ' , . / \ `. The error names what is wrong.
std::expected<host::MenuAccelerator, std::string> parse_accelerator(std::string_view text);

} // namespace corvane::builtins
