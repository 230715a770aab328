# Desktop integration on Linux (menu entry, icons, file types) and the Debian package.
if(UNIX AND NOT APPLE)
  set(velna_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
  install(FILES ${velna_linux}/velna.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${velna_linux}/velna-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME velna.xml)
  install(FILES ${velna_linux}/icons/velna.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${velna_linux}/icons/velna-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME velna.png)
  endforeach()

  # cpack -G DEB (in the build folder) makes velna_<version>_amd64.deb. The libraries come
  # from dpkg-shlibdeps; the Qt platform plugins and the Japanese fonts are loaded at run time
  # and are named here. Debian's own triggers refresh the menu, icon and file-type caches.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME velna)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "Velna developers")
  set(CPACK_PACKAGE_CONTACT "Velna developers <velna@example.org>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three-view distribution maps of plant records in Japan")
  set(CPACK_PACKAGE_DESCRIPTION
      "Velna reads plant occurrence records of Japan (grid-square codes or latitude and\n\
longitude, with elevation) and draws one sheet with a horizontal map and two elevation\n\
profiles, exported as enhanced metafiles, SVG, PDF or PNG.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, fonts-ipafont-mincho")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
