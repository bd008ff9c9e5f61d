# The release files, made by CPack from the install rules: on Linux (the linux preset) the Debian
# package lumtex_<version>-1_amd64.deb, on Windows (the windows preset) Lumtex-<version>-win64.zip.
# Each platform's files are installed in a component of its own, and each generator packs only that
# one. The version is the project's; scripts/release runs CPack in both build folders.

# The date of this version's release, for the AppStream metainfo, the man page and the changelog.
set(LUMTEX_RELEASE_DATE 2026-12-15)

set(CPACK_PACKAGE_VENDOR "The Lumtex developers")
set(CPACK_PACKAGE_CONTACT "The Lumtex developers <lumtex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small plain-text editor that keeps a file's bytes")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

# Installs FILE (a file of the build folder) compressed as FILE.gz into DESTINATION, in COMPONENT.
# gzip -9n stores no name and no time, so each build makes the same bytes.
function(lumtex_install_gzipped file destination component)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${file}.gz)
  install(FILES ${file}.gz DESTINATION ${destination} COMPONENT ${component})
endfunction()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_COMPONENTS_ALL windows)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)  # Lumtex.exe and README.txt at the top of the zip
elseif(LUMTEX_QT)
  set(CPACK_GENERATOR DEB)
  set(CPACK_COMPONENTS_ALL linux)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION editors)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The extended description, below the summary that CPack puts on its first line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumtex is a single-window plain-text editor that is exact with your bytes: a
file is loaded and saved byte for byte, as Windows-1250 text, and its line
breaks become CR LF. A save writes a new file beside the old one and puts it in
the old one's place only once it is complete, so a failed save never destroys
the file that was there.")
  # The libraries come from the executable (dpkg-shlibdeps). Qt loads its platform plugins at run
  # time, so no library names them: without the X11 one the program cannot open its window on X,
  # XWayland included, which it takes wherever there is an X server. Qt's Wayland plugin is needed
  # only on a Wayland desktop without XWayland, so it is recommended. The face that stands in for
  # the window definition's is Liberation Sans.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

  # Debian's documentation of the package: its copyright and its changelog.
  execute_process(COMMAND date -u -R -d ${LUMTEX_RELEASE_DATE}
                  OUTPUT_VARIABLE LUMTEX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in changelog.Debian @ONLY)
  lumtex_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian share/doc/lumtex linux)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION share/doc/lumtex
          COMPONENT linux)
else()
  return()  # the headless build ships nothing
endif()

include(CPack)
