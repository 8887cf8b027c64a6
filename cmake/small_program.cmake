# A run lasts a few milliseconds, and most of it is the start: the kernel
# maps in every page of code and data the run touches, each fault costing
# microseconds. So the program is built small. The build type without one
# given is MinSizeRel (-Os), each function and object in a section of its
# own so that the linker drops what nothing calls, and a static PIE keeps
# its start-up relocations packed (DT_RELR) where the C library can apply
# them. Measured on a preset run over an existing qel.ini: 57 page faults a
# run with -O3 and none of this, 50 with it (bench/README.md).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QELINI_FUZZ)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  # Link-time optimization in the builds for use (Release, MinSizeRel): the
  # compiler sees the four layers whole, and what a run executes comes out
  # shorter and closer together. A package build keeps its own choice.
  include(CheckIPOSupported)
  check_ipo_supported(RESULT qelini_link_time_optimization OUTPUT qelini_ipo_output LANGUAGES CXX)
  if(qelini_link_time_optimization)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_MINSIZEREL ON)
  endif()
  # The C library of the build machine relocates a static PIE itself; one
  # that cannot read packed relocations would crash at its first
  # instruction, so they are used only where a program so linked runs.
  if(QELINI_STATIC AND NOT CMAKE_CROSSCOMPILING)
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    check_cxx_source_runs("static const char* const name = \"qelini\"; int main() { return name[0] == 'q' ? 0 : 1; }"
                          QELINI_PACKED_RELOCATIONS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_FLAGS)
    if(QELINI_PACKED_RELOCATIONS)
      list(APPEND qelini_static_link -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endif()
