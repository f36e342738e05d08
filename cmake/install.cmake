# How the game installs: `cmake --install` and the Debian package (CPack) put the program, its
# assets and the desktop's entry, icon and AppStream metainfo in their standard places. The
# installed program finds its assets from its own location (UPDRAFT_INSTALLED_ASSETS, relative
# to the program's folder), so a package relocated as a whole still works.
include(GNUInstallDirs)

set(UPDRAFT_APP_ID "com.updraft.Updraft")
set(UPDRAFT_ASSETS_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/updraft/assets")
file(RELATIVE_PATH UPDRAFT_INSTALLED_ASSETS
     "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${UPDRAFT_ASSETS_INSTALL_DIR}")

function(updraft_install_game program)
  target_compile_definitions(${program} PRIVATE
    UPDRAFT_INSTALLED_ASSETS="${UPDRAFT_INSTALLED_ASSETS}")
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${UPDRAFT_ASSETS_INSTALL_DIR}
          COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/data/${UPDRAFT_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/data/${UPDRAFT_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/updraft.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME ${UPDRAFT_APP_ID}.png COMPONENT game)
  install(FILES ${PROJECT_SOURCE_DIR}/art/icon/updraft.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${UPDRAFT_APP_ID}.svg COMPONENT game)
endfunction()

# The Debian package: only the game (no libraries, tests or tools), dependencies worked out by
# dpkg-shlibdeps from the program itself.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "updraft")
set(CPACK_PACKAGE_VENDOR "Updraft")
set(CPACK_PACKAGE_CONTACT "Updraft developers <updraft@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait arcade game: bounce upward off coins")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a hero who bounces upward off coins, springboards and power-ups through an endless\ncolumn of hand-made segments.")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
include(CPack)
