// This program's compiled-in permission data: the eleven catalogues and the one
// capability, `main-capability`, that the gate resolves at start-up.
#pragma once

#include "permissions/capability.h"
#include "permissions/permission_catalog.h"

namespace corvane::permissions {

// `core` (the umbrella, a default set only), the nine `core:` catalogues and `opener`.
CatalogMap compiled_catalogs();

// Window `main`, pages of the application's own origin, `core:default` and
// `opener:default`.
Capability main_capability();

} // namespace corvane::permissions
