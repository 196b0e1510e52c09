# Install rules and the Debian package: Debian's layout for games (the program in /usr/games, its
# assets in /usr/share/games/topple), a menu entry, icons, store metadata and the manual page.
# CPack's DEB generator makes the package from any configured tree, so CI packages the tree it
# has already built and tested instead of building the game a second time.

# Installing takes what the tree has built and builds nothing: packaging the CI tree must not
# rebuild it under the tests that are running from it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TOPPLE_APP_ID org.topple.Topple)
set(TOPPLE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(TOPPLE_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
# No home page exists yet: this placeholder is what the package and its store page name until one does.
set(TOPPLE_HOMEPAGE "https://topple.example.org/")

install(TARGETS topple RUNTIME DESTINATION games)
install(DIRECTORY assets/ DESTINATION share/games/topple)
install(FILES ${TOPPLE_PACKAGING}/${TOPPLE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${TOPPLE_PACKAGING}/${TOPPLE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size ${TOPPLE_ICON_SIZES})
  install(FILES ${TOPPLE_PACKAGING}/icons/${size}x${size}/${TOPPLE_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TOPPLE_PACKAGING}/icons/scalable/${TOPPLE_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)

# Debian wants the manual page and the changelog compressed with neither name nor time stamp.
set(TOPPLE_COMPRESSED)
foreach(file topple.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9nc ${TOPPLE_PACKAGING}/${file} > ${CMAKE_BINARY_DIR}/packaging/${file}.gz
    DEPENDS ${TOPPLE_PACKAGING}/${file} VERBATIM)
  list(APPEND TOPPLE_COMPRESSED ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
endforeach()
add_custom_target(topple_package_files ALL DEPENDS ${TOPPLE_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/topple.6.gz DESTINATION share/man/man6)
install(FILES ${TOPPLE_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/topple)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME topple)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Topple developers <maintainers@topple.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOPPLE_HOMEPAGE}")
# The libraries come from dpkg-shlibdeps; what it cannot see is named here: the interface font is
# read from fonts-dejavu-core, and a GL driver is needed for the window (not for headless runs).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "physics game: knock buildings down with a cannon
A cannon fires heavy balls at one to four buildings. A struck building breaks
where it was hit, the loosened pieces fall under rigid-body physics, and a
stage is won once enough of the pieces lie on the ground. 400 stages, up to
three stars for few shots, replays of every play, and two small extra games.")
include(CPack)

# The package itself under test: made from this tree, then unpacked and played (tests/package).
if(NOT TOPPLE_SANITIZE AND NOT TOPPLE_TSAN)
  add_test(NAME PackageBuild COMMAND ${CMAKE_SOURCE_DIR}/scripts/package --tree ${CMAKE_BINARY_DIR})
  set_tests_properties(PackageBuild PROPERTIES FIXTURES_SETUP debian_package TIMEOUT 600)
  add_test(NAME PackageCheck COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check-package ${CMAKE_BINARY_DIR}/package)
  set_tests_properties(PackageCheck PROPERTIES FIXTURES_REQUIRED debian_package TIMEOUT 600)
endif()
