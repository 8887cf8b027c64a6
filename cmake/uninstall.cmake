# cmake --build BUILD_DIR --target uninstall removes what the last
# cmake --install of BUILD_DIR installed (its install_manifest.txt), and the
# program's own documentation folder once it is empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P
          ${CMAKE_CURRENT_LIST_DIR}/remove_installed.cmake
  COMMENT "Removing the files listed in install_manifest.txt"
  VERBATIM)
