cmake_minimum_required(VERSION 3.25)
# Fails when an #include in src/ reaches up or sideways across the layers, or
# when a file outside src/system/ includes a header of the platform.
# From the bottom: numbers and system (neither uses the other), settings,
# dialogue, then main.cpp, which may use them all.
#   cmake -DSOURCE_DIR=src -P cmake/check_layers.cmake
set(allowed_numbers numbers)
set(allowed_system system)
set(allowed_settings settings system numbers)
set(allowed_dialogue dialogue settings system numbers)
set(allowed_main dialogue settings system numbers)

# The headers of the C++ standard library, the C library's in their C++ form
# (<cstring>, not <string.h>: POSIX extends the .h forms with its own calls).
# Outside src/system/ a header in angle brackets must be one of these: a list
# of the platform's headers could never be complete, this one is.
set(standard_headers
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
    condition_variable coroutine deque exception execution expected filesystem flat_map flat_set format
    forward_list fstream functional future generator initializer_list iomanip ios iosfwd iostream istream
    iterator latch limits list locale map mdspan memory memory_resource mutex new numbers numeric optional
    ostream print queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
    source_location span spanstream sstream stack stacktrace stdexcept stdfloat stop_token streambuf string
    string_view strstream syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
    unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
    cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)

if(NOT DEFINED SOURCE_DIR OR SOURCE_DIR STREQUAL "")
  message(FATAL_ERROR "Say which folder to check: cmake -DSOURCE_DIR=src -P cmake/check_layers.cmake")
endif()
# A relative folder is taken from where cmake runs, as a shell would take it.
cmake_path(ABSOLUTE_PATH SOURCE_DIR BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "There is no folder ${SOURCE_DIR} to check the layers of")
endif()

set(violations "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.hpp")
# A check that found nothing to check would pass whatever the sources hold.
if(NOT sources)
  message(FATAL_ERROR "No .cpp or .hpp file under ${SOURCE_DIR}: nothing was checked")
endif()
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+/" layer "${source}")
  if(layer STREQUAL "")
    set(layer main)
  else()
    string(REGEX REPLACE "/$" "" layer "${layer}")
  endif()
  if(NOT DEFINED allowed_${layer})
    list(APPEND violations "${source}: in no known layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(included "${CMAKE_MATCH_1}")
      if(NOT layer STREQUAL "system" AND NOT included IN_LIST standard_headers)
        list(APPEND violations
             "${source}: #include <${included}>: outside system/ only the C++ standard library's headers are included")
      endif()
      continue()
    endif()
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" included_layer "${included}")
    if(NOT included MATCHES "/" OR NOT included_layer IN_LIST allowed_${layer})
      list(APPEND violations "${source}: #include \"${included}\" reaches outside the layers below ${layer}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
