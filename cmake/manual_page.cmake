# The manual page carries the version of project() and the date of the source
# (SOURCE_DATE_EPOCH, see reproducible.cmake); it is installed compressed, as
# Debian wants it and man reads it.
string(TIMESTAMP QELINI_DATE "%Y-%m-%d" UTC)
configure_file(doc/qelini.1.in qelini.1 @ONLY)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT qelini.1.gz
                     COMMAND ${GZIP_PROGRAM} -9 -n -c qelini.1 > qelini.1.gz
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/qelini.1
                     COMMENT "Compressing the manual page")
  add_custom_target(manual_page ALL DEPENDS qelini.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qelini.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qelini.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
