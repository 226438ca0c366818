// The hosted web application's origin this executable was built for. The definition is
// one small translation unit per executable, so the test executable can link the same
// libraries with a loopback origin.
#pragma once

#include <string_view>

namespace corvane::config {

std::string_view frontend_url();

} // namespace corvane::config
