# What `cmake --install` and `cpack -G DEB` put where: the programs in bin/, the
# bundled configuration with its games and themes in share/qarn/, the manual pages in
# share/man/man6/, the README and the guides in share/doc/qarn/.

# The installed configuration is the bundled one with the records kept, since an
# installed qarn finds a place for them in the player's data directory.
set(QARN_INSTALLED_CONFIG ${CMAKE_BINARY_DIR}/installed/qarnrc)
file(READ ${CMAKE_SOURCE_DIR}/qarnrc qarn_bundled_config)
file(WRITE ${QARN_INSTALLED_CONFIG} "${qarn_bundled_config}"
     "\n# An installed qarn keeps scores and statistics in the player's data directory.\n"
     "scores 1\nstats 1\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/qarnrc)

install(TARGETS qarn qarn-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QARN_INSTALLED_CONFIG} DESTINATION ${QARN_DATA_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/games ${CMAKE_SOURCE_DIR}/themes
        DESTINATION ${QARN_DATA_DIR})
# The manual pages name the installed places in their string definitions: the pages
# in docs/ name those of /usr/local, the installed ones those of this build.
set(qarn_page_places "Qd=${CMAKE_INSTALL_FULL_DATADIR}/qarn" "Qb=${CMAKE_INSTALL_FULL_BINDIR}"
    "Qo=${CMAKE_INSTALL_FULL_DOCDIR}")
foreach(page qarn.6 qarn-solve.6)
  file(READ ${CMAKE_SOURCE_DIR}/docs/${page} qarn_page)
  foreach(place ${qarn_page_places})
    string(REGEX MATCH "^[^=]*" name "${place}")
    string(REGEX REPLACE "^[^=]*=" "" value "${place}")
    string(REGEX REPLACE "\n\\.ds ${name} [^\n]*" "\n.ds ${name} ${value}" qarn_page "${qarn_page}")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/installed/${page} "${qarn_page}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page})
  install(FILES ${CMAKE_BINARY_DIR}/installed/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.md")

# The Debian package installs under the prefix the program was built for, so the
# system configuration it looks for is the one the package brings.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qarn)
set(CPACK_PACKAGE_VENDOR qarn)
set(CPACK_PACKAGE_CONTACT "qarn maintainers <qarn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Solitaire card games in a text terminal")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links, as dpkg-shlibdeps finds them where it is installed.
find_program(QARN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QARN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6, libtinfo6")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# A Debian package uses the system's shared C++ runtime, which gets its security
# updates: cpack refuses to package programs that have it built in.
if(QARN_STATIC_RUNTIME_IN_USE)
  set(QARN_CPACK_CONFIG ${CMAKE_BINARY_DIR}/installed/cpack_config.cmake)
  file(WRITE ${QARN_CPACK_CONFIG}
       "cmake_policy(SET CMP0054 NEW)\n"
       "if(CPACK_GENERATOR STREQUAL \"DEB\")\n"
       "  message(FATAL_ERROR \"The Debian package uses the shared C++ runtime: configure \"\n"
       "    \"this build with -DQARN_STATIC_CXX_RUNTIME=OFF and build it again.\")\n"
       "endif()\n")
  set(CPACK_PROJECT_CONFIG_FILE ${QARN_CPACK_CONFIG})
endif()
include(CPack)
