# The same source gives the same bytes wherever and whenever it is built.
#
# Paths: the source folder (and the build folder, when it lies outside it) is
# written as a relative path into debug information and file names, so the
# build ID does not depend on where the tree was unpacked.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_dir_in_source)
if(NOT binary_dir_in_source)
  add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()

# Dates: SOURCE_DATE_EPOCH when the builder gives it; else the time of the
# last commit; else, in a Debian source package, the date of the newest
# entry of debian/changelog; else, in a source tarball made by git archive,
# the time it gives every file: the commit's. string(TIMESTAMP) reads it from
# the environment.
function(qelini_changelog_epoch changelog result)
  file(STRINGS ${changelog} trailers REGEX "^ -- .*  ")
  list(GET trailers 0 newest)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT newest MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: no date in its newest entry's trailer line: ${newest}")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  set(clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  set(offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  # Days since 1970-01-01 of a proleptic Gregorian date, the year counted
  # from March so that the leap day comes last.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR march_month "(${month} + 10) % 12")
  math(EXPR day_of_year "(153 * ${march_month} + 2) / 5 + ${day} - 1")
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${day_of_year} - 719468")
  math(EXPR epoch "${days} * 86400 + ${clock} - ${offset}")
  set(${result} ${epoch} PARENT_SCOPE)
endfunction()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(commit_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_epoch})
  elseif(EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog)
    qelini_changelog_epoch(${PROJECT_SOURCE_DIR}/debian/changelog changelog_epoch)
    set(ENV{SOURCE_DATE_EPOCH} ${changelog_epoch})
  else()
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt tarball_epoch "%s" UTC)
    set(ENV{SOURCE_DATE_EPOCH} ${tarball_epoch})
  endif()
endif()
