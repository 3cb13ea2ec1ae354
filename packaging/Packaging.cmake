# cmake --install and cpack. Programs and shipped files are installed by the folders that build them.

install(FILES packaging/moxal.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES packaging/moxal.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moxal)
set(CPACK_PACKAGE_CONTACT "The Moxal maintainers")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is loaded or started at run time, which the linked libraries do not show (libqt6svg6 reads the icon).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, fonts-liberation, xdg-utils")
include(CPack)
