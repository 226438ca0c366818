// What the client says about its own package: name, version, authors, description and
// package name.
#pragma once

#include <string>

#include "config/semver.h"

namespace corvane::config {

struct PackageDescription {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

} // namespace corvane::config
