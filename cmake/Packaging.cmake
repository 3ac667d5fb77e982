# `cpack -G DEB` in a build folder makes the Debian package: the program, the virtual matrix,
# a desktop entry and an icon, depending on Debian's Qt 6 packages.
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrelo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME "vantrelo")
set(CPACK_PACKAGE_VENDOR "Vantrelo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control panel for audio/video matrix switchers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantrelo developers <dev@vantrelo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6serialport6 (>= 6.4), qt6-qpa-plugins, libxcb1, libxcb-keysyms1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Routes the inputs of an audio/video matrix to its outputs on a grid, stores and\nrecalls scenes, runs timed patrols, presses the matrix's front-panel keys remotely\n(also by global hot keys), names channels, defines binary command templates, sends\nEDID commands and watches the serial line. Includes a virtual matrix for trying it\nwithout hardware.")
include(CPack)
