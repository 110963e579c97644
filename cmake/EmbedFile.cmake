# embed_file(TARGET SYMBOL FILE HEADER): compiles FILE's bytes into TARGET as
#   extern const std::span<const unsigned char> SYMBOL;   (namespace embedded)
# declared in the generated header "embedded/HEADER", which TARGET's users can include.
function(embed_file target symbol file header)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(source "${generated}/embedded_${symbol}.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(CONFIGURE OUTPUT "${generated}/embedded/${header}" CONTENT
"// Generated from ${file}; do not edit.
#pragma once

#include <span>

namespace embedded {
extern const std::span<const unsigned char> ${symbol};
}  // namespace embedded
" @ONLY)
  file(CONFIGURE OUTPUT "${source}" CONTENT
"#include \"embedded/${header}\"

namespace embedded {
namespace {
const unsigned char kBytes[] = {${bytes}};
}  // namespace
const std::span<const unsigned char> ${symbol}(kBytes, sizeof kBytes);
}  // namespace embedded
" @ONLY)
  target_sources(${target} PRIVATE "${source}")
  target_include_directories(${target} PUBLIC "${generated}")
endfunction()
