# stb_image_resize2.h: the resampling library behind the module's resizer.
# scripts/install-deps.sh (through scripts/fetch-stb-resize2.sh) puts it in
# <repository>/build/deps/include/stb unless the system has it in
# /usr/include/stb. Sets VANTORIX_STB_INCLUDE_DIR (the folder holding the
# header) and VANTORIX_STB_RESIZE2_VERSION.
set(VANTORIX_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/deps" CACHE PATH
    "Folder in which scripts/fetch-stb-resize2.sh puts the dependencies it supplies")

# A folder found before but emptied since is searched again.
if(VANTORIX_STB_INCLUDE_DIR AND NOT EXISTS "${VANTORIX_STB_INCLUDE_DIR}/stb_image_resize2.h")
  unset(VANTORIX_STB_INCLUDE_DIR CACHE)
endif()
find_path(VANTORIX_STB_INCLUDE_DIR stb_image_resize2.h
  PATHS "${VANTORIX_DEPS_DIR}/include/stb" /usr/include/stb
  NO_DEFAULT_PATH
  DOC "Folder holding stb_image_resize2.h")
if(NOT VANTORIX_STB_INCLUDE_DIR)
  message(FATAL_ERROR
    "stb_image_resize2.h was found neither in ${VANTORIX_DEPS_DIR}/include/stb nor in /usr/include/stb. "
    "Run scripts/install-deps.sh (as root; it fetches the header), then configure again.")
endif()

file(STRINGS "${VANTORIX_STB_INCLUDE_DIR}/stb_image_resize2.h" _vantorix_stb_first_line LIMIT_COUNT 1)
string(REGEX MATCH "v[0-9]+\\.[0-9]+" VANTORIX_STB_RESIZE2_VERSION "${_vantorix_stb_first_line}")
message(STATUS "stb_image_resize2 ${VANTORIX_STB_RESIZE2_VERSION}: ${VANTORIX_STB_INCLUDE_DIR}")

# Marks a source file that compiles the library's implementation. The library
# copies filter coefficients with 8-byte integer stores at 4-byte aligned
# addresses (harmless on x86-64, where those stores need no alignment, but
# undefined behaviour that UndefinedBehaviorSanitizer reports and stops on):
# sanitizer builds leave that one check out for such files. Call it in the
# folder that adds the file to a target.
function(vantorix_stb_implementation_source source)
  if(VANTORIX_SANITIZE MATCHES "undefined")
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=alignment)
  endif()
endfunction()
