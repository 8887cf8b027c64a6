# cmake -DMANIFEST=BUILD_DIR/install_manifest.txt -P remove_installed.cmake
# Removes every file cmake --install wrote, then the folders of the program's
# own (share/doc/qelini and below) that are left empty. Folders that other
# programs share, such as bin, are left in place.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is missing: nothing was installed from this build folder")
endif()
file(STRINGS "${MANIFEST}" installed)
set(own_folders)
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  cmake_path(GET file PARENT_PATH folder)
  while(folder MATCHES "/doc/qelini(/|$)")
    list(APPEND own_folders "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES own_folders)
# Deepest first, so that a folder is empty by the time it is reached.
list(SORT own_folders ORDER DESCENDING)
foreach(folder IN LISTS own_folders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
