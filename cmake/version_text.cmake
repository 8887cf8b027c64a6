# The copyright and licence lines of --version, from LICENSE: its copyright
# line as it stands, and the licence named by its first line.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(GET license_lines 0 license_title)
list(FILTER license_lines INCLUDE REGEX "^Copyright ")
if(NOT license_title MATCHES "^([A-Za-z0-9.-]+) License$" OR NOT license_lines)
  message(FATAL_ERROR "LICENSE: expected a first line 'NAME License' and a 'Copyright ...' line")
endif()
set(QELINI_LICENSE ${CMAKE_MATCH_1})
list(GET license_lines 0 QELINI_COPYRIGHT)
