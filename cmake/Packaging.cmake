# Install rules and the Debian package (cpack -G DEB in the build folder):
#
#   quira-statement_<version>_amd64.deb
#     /usr/lib/<multiarch>/quira/libquira_statement.so   the plug-in a host dlopens
#     /usr/bin/statement-print                            the statement without a window
#     /usr/share/quira-statement/sql/server/              the server catalogue (install.sql)
#     /usr/share/quira-statement/deliver-statements       split by agent, one mail each
#     /usr/share/doc/quira-statement/                     administrator docs
#     /usr/share/doc/quira-statement/examples/            systemd units of the delivery
#     /usr/share/man/man1/statement-print.1.gz            generated from --help (help2man)
#
# Dependencies come from the binaries (dpkg-shlibdeps), never from a hand-kept list.
# A Debian product installs under /usr, where GNUInstallDirs picks the multiarch folder.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(QUIRA_PACKAGE_NAME quira-statement)
set(QUIRA_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUIRA_PACKAGE_NAME})
# The plug-in is no public library (no SONAME, no headers): it lives in a folder of its own
# under the multiarch library folder, where hosts are told to look.
set(QUIRA_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/quira)

install(TARGETS quira_plugin LIBRARY DESTINATION ${QUIRA_PLUGIN_INSTALL_DIR})
install(TARGETS statement-print RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sql/server/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${QUIRA_PACKAGE_NAME}/sql/server
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/delivery/deliver-statements
  DESTINATION ${CMAKE_INSTALL_DATADIR}/${QUIRA_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${QUIRA_PACKAGE_DOC_DIR})
install(FILES
    ${PROJECT_SOURCE_DIR}/packaging/delivery/quira-statement-delivery.service
    ${PROJECT_SOURCE_DIR}/packaging/delivery/quira-statement-delivery.timer
    ${PROJECT_SOURCE_DIR}/packaging/delivery/quira-statement-failure@.service
  DESTINATION ${QUIRA_PACKAGE_DOC_DIR}/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${QUIRA_PACKAGE_DOC_DIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Debian wants the changelog and the man page gzip'ed without a time stamp (-n), so the same
# sources give the same package.
find_program(QUIRA_GZIP gzip REQUIRED)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND ${QUIRA_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)

# The man page: statement-print --help is the one description of its options.
find_program(QUIRA_HELP2MAN help2man)
set(manpage ${CMAKE_CURRENT_BINARY_DIR}/packaging/statement-print.1.gz)
if(QUIRA_HELP2MAN)
  add_custom_command(OUTPUT ${manpage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      ${QUIRA_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
      --name=write\ the\ sales\ result\ statement\ as\ PDF,\ XLSX\ or\ CSV
      --include=${PROJECT_SOURCE_DIR}/packaging/statement-print.h2m
      --output=${CMAKE_CURRENT_BINARY_DIR}/packaging/statement-print.1 $<TARGET_FILE:statement-print>
    COMMAND ${QUIRA_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/packaging/statement-print.1
    DEPENDS statement-print ${PROJECT_SOURCE_DIR}/packaging/statement-print.h2m VERBATIM)
  add_custom_target(quira_package_files ALL DEPENDS ${changelog} ${manpage})
  install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: the package has no man page (scripts/setup installs it)")
  add_custom_target(quira_package_files ALL DEPENDS ${changelog})
endif()
install(FILES ${changelog} DESTINATION ${QUIRA_PACKAGE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUIRA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quira")
set(CPACK_PACKAGE_CONTACT "Quira statement team <statement@quira.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sales result statement plug-in for the Quira ERP")
# CPack writes the summary as the synopsis and indents each line of this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A shared library that an ERP host loads to show the sales result statement
window, the statement-print command that writes the same statement as PDF, XLSX
or CSV without a window (one file per agent, customer or line when asked), the
PostgreSQL catalogue the statement relies on, and example units that deliver
statements on a schedule.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Directories 0755 whatever the umask of the machine that packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
