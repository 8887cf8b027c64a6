# Debian's documentation folder (share/doc/qelini/...): the copyright, the
# changelog and the answer files; and the Debian package itself, made by
# cpack -G DEB in the build tree (the package preset configures a
# dynamically linked, hardened build for it).
if(GZIP_PROGRAM)
  configure_file(packaging/changelog.in changelog @ONLY)
  add_custom_command(OUTPUT changelog.gz
                     COMMAND ${GZIP_PROGRAM} -9 -n -c changelog > changelog.gz
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  add_custom_target(changelog ALL DEPENDS changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/normal.answers examples/expert.answers examples/tournament.answers examples/custom.answers
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME qelini)
set(CPACK_PACKAGE_VENDOR "The qelini developers")
set(CPACK_PACKAGE_CONTACT "The qelini developers <qelini-dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console dialogue that creates the qel.ini settings file of the Qel add-on")
# The Debian description: the summary line, then this text, indented by CPack.
set(CPACK_PACKAGE_DESCRIPTION
    "qelini asks one question per setting of the Qel lag-compensation add-on for
multiplayer game servers and writes the answers to qel.ini in the current
directory. Answers can be typed or piped in from a script.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
