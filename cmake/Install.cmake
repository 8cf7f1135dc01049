# Installs the game like a Linux application and packages it as a .deb:
#   <prefix>/bin/hoprally               the program, with the game's own libraries linked in
#   <prefix>/share/hoprally/assets/     scenes, templates, catalogues, texts, settings
#   <prefix>/share/applications/, share/icons/hicolor/, share/metainfo/
# The program looks for share/hoprally/assets beside itself before the source tree's.
include(GNUInstallDirs)

set(hop_app_id io.hoprally.HopRally)

install(TARGETS hoprally RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoprally/assets)
install(FILES ${HOP_CLIP_PACK} DESTINATION ${CMAKE_INSTALL_DATADIR}/hoprally/assets/anim)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${hop_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${hop_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(px IN ITEMS 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hoprally-${px}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps
          RENAME ${hop_app_id}.png)
endforeach()

set(CPACK_PACKAGE_NAME hoprally)
set(CPACK_PACKAGE_VENDOR "The Hop Rally developers")
set(CPACK_PACKAGE_CONTACT "The Hop Rally developers <developers@hoprally.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ragdoll action game: tap, jump and stumble through short maps")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime libraries come from what the program links (dpkg-shlibdeps); the fonts are read
# and SDL, SDL_ttf and libnotify are loaded at run time, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, libsdl2-2.0-0, libsdl2-ttf-2.0-0, libnotify4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
include(CPack)
