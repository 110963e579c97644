# embed_file(TARGET SYMBOL FILE): compiles FILE's bytes into TARGET as
#   extern const std::span<const unsigned char> SYMBOL;   (namespace embedded)
function(embed_file target symbol file)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(CONFIGURE OUTPUT "${source}" CONTENT
"#include <span>
namespace embedded {
namespace {
const unsigned char kBytes[] = {${bytes}};
}  // namespace
extern const std::span<const unsigned char> ${symbol}(kBytes, sizeof kBytes);
}  // namespace embedded
" @ONLY)
  target_sources(${target} PRIVATE "${source}")
endfunction()
