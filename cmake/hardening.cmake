# Every Linux build is hardened the way Debian hardens its own packages, the
# portable one too: position-independent (a static PIE when linked
# statically), a strong stack protector and stack-clash probes, read-only
# relocations bound at start-up, and _FORTIFY_SOURCE where the optimizer
# makes it work. -fcf-protection is left out: the start files of the C
# library are linked without the property, so the linked program would not
# have it. The fuzz targets carry the sanitizers' instrumentation instead.
# qelini_static_link is how the program links statically (QELINI_STATIC).
set(qelini_static_link -static)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QELINI_FUZZ)
  # -fPIE for every object; each program links as a PIE, and the static
  # one's -static-pie, which comes after, takes the place of -pie.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(-pie)
  set(qelini_static_link -static-pie)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  # A build that brings its own (a package build) keeps its own level.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
