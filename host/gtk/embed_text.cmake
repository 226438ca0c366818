# Writes OUTPUT, a C++ source defining `std::string_view NAMESPACE::FUNCTION()` that
# returns the bytes of INPUT. Used at build time so scripts stay real files.
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace ${NAMESPACE} {\n"
  "namespace { constexpr char kText[] = {${bytes} '\\0'}; }\n"
  "std::string_view ${FUNCTION}() { return {kText, sizeof(kText) - 1}; }\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
