# Installation and the Debian package.
#
# `cmake --install` puts the program in bin/, its desktop entry in share/applications/, its icons
# (exported from the program's own icon at build time, 16 to 256 pixels and an SVG) under
# share/icons/hicolor/, the sample region, the manual pages (made by help2man from the commands'
# --help, packaging/CMakeLists.txt), the user guide, the copyright and
# the changelog in share/; `cpack` (from the build directory) makes a .deb of the same files.
# The installed program runs in the user's work folder ~/Bonarix, which its first start makes
# from the sample; bin/bonarix-make-workfolder makes other work folders (see docs/guide.md).
include(GNUInstallDirs)

option(BONARIX_TOUR "Build the tour that takes the user guide's screenshots" ON)

add_subdirectory(${CMAKE_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)
if(BONARIX_TOUR)
  add_subdirectory(${CMAKE_SOURCE_DIR}/docs/tour ${CMAKE_BINARY_DIR}/docs/tour)
endif()

install(TARGETS bonarix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The companion tools, once they are part of the build.
foreach(tool bonarix-check bonarix-export bonarix-db)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/make-workfolder
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME bonarix-make-workfolder)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/bonarix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS BONARIX_ICON_SIZES)
  install(FILES ${BONARIX_ICON_DIR}/bonarix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME bonarix.png)
endforeach()
install(FILES ${BONARIX_ICON_DIR}/bonarix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${BONARIX_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 FILES_MATCHING PATTERN "*.1.gz")
# The sample region: the start of a new work folder (make-workfolder copies it from here).
install(FILES ${CMAKE_SOURCE_DIR}/sample/BONARIX.RUV
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bonarix/sample)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sample/pacific ${CMAKE_SOURCE_DIR}/sample/atlantic
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bonarix/sample)
set(BONARIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/bonarix)
install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.md ${CMAKE_SOURCE_DIR}/packaging/copyright ${BONARIX_CHANGELOG_GZ}
        DESTINATION ${BONARIX_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${BONARIX_DOC_DIR}
        FILES_MATCHING PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bonarix)
set(CPACK_PACKAGE_VENDOR "Bonarix")
# The project has no mail address of its own yet; example.org says so rather than pretending.
set(CPACK_PACKAGE_CONTACT "Bonarix maintainers <bonarix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Capture fish-bone identifications, one bag at a time")
set(CPACK_PACKAGE_DESCRIPTION
  "The desktop form with which an archaeozoological laboratory records
fish-bone identifications: stratigraphic context, number of bones, bone and
taxon per bag, appended to the region's database through working copies that
replace the real files only when the work is accepted, or on a PostgreSQL
server shared by the lab's workstations. With the companion tools
bonarix-check, bonarix-export and bonarix-db.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The platform plugins and the dialog font are loaded at run time, so no library scan finds
# them; the Qt libraries come from the scan where dpkg-shlibdeps is at hand, else by name.
find_program(BONARIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(BONARIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6, libqt6gui6, libqt6core6, libqt6printsupport6, libqrencode4, libcups2, libsqlite3-0, libstdc++6, libc6, qt6-qpa-plugins, fonts-liberation")
endif()
# bonarix-export and bonarix-db open libpq only when they reach a server, so no library scan finds it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5")
include(CPack)
