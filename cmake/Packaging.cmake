# `cpack -G DEB` in a build folder makes the Debian package: the program, the virtual matrix,
# their manual pages, a desktop entry and an icon, the copyright file and the changelog.
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrelo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The version is project()'s; the changelog's newest entry must name the same one, or the
# package would carry a changelog of another release.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _newest LIMIT_COUNT 1)
string(REGEX MATCH "^vantrelo \\(([^)]*)\\)" _match "${_newest}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the newest entry is for \"${CMAKE_MATCH_1}\", not "
                      "for ${PROJECT_VERSION}, the version in project()")
endif()

set(_pkgdoc ${CMAKE_INSTALL_DATADIR}/doc/vantrelo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${_pkgdoc})

# Debian wants the changelog and the manual pages compressed, without a time stamp in the
# gzip header (-n) so that two builds give the same bytes.
find_program(GZIP_EXECUTABLE gzip)
find_program(HELP2MAN_EXECUTABLE help2man)
if(GZIP_EXECUTABLE)
  set(_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${GZIP_EXECUTABLE} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(vantrelo_changelog ALL DEPENDS ${_changelog})
  install(FILES ${_changelog} DESTINATION ${_pkgdoc})
endif()

# vantrelo_manpage(<target> <one-line summary>): <target>.1 made from its --help and --version
# (in a sanitizer build without the leak report at exit, which would fail help2man).
function(vantrelo_manpage target summary)
  set(_page ${CMAKE_CURRENT_BINARY_DIR}/packaging/${target}.1)
  add_custom_command(OUTPUT ${_page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${HELP2MAN_EXECUTABLE} --no-info --section=1 --name=${summary}
            --output=${_page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP_EXECUTABLE} -9nf ${_page}
    DEPENDS ${target}
    VERBATIM)
  add_custom_target(${target}_manpage ALL DEPENDS ${_page}.gz)
  install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

if(HELP2MAN_EXECUTABLE AND GZIP_EXECUTABLE AND TARGET vantrelo)
  vantrelo_manpage(vantrelo "control panel for audio/video matrix switchers")
  if(TARGET vantrelo-vmatrix)
    vantrelo_manpage(vantrelo-vmatrix "virtual audio/video matrix for trying Vantrelo")
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(STATUS "help2man or gzip not found: the package is built without manual pages")
endif()

set(CPACK_PACKAGE_NAME "vantrelo")
set(CPACK_PACKAGE_VENDOR "Vantrelo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for audio/video matrix switchers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantrelo developers <dev@vantrelo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the executables link come from dpkg-shlibdeps. What they load at run time is
# named here: the platform plugins, Qt's own texts in Chinese and a font that shows them
# (without one every caption is a box). Debian's qt6-translations-l10n is taken rather than
# a copy of qtbase_zh_CN.qm in the package: it matches the installed Qt and is updated with it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Routes the inputs of an audio/video matrix to its outputs on a grid, stores\nand recalls scenes, runs timed patrols, presses the matrix's front-panel keys\nremotely (also by global hot keys), names channels, defines binary command\ntemplates, sends EDID commands and watches the serial line. Includes a\nvirtual matrix for trying it without hardware.")
include(CPack)
