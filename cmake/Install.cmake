# Where an installed Libraxis puts its files, and its Debian package.
#
# Programs go to bin/, the program's read-only data (translations, the user
# guide, its pictures) to share/libraxis/, found from the program's own place
# (../share/libraxis), so the whole tree can move. The library an installed
# program manages (its settings file, bookshelves and data) lives apart, in
# LIBRAXIS_LIBRARY_HOME, which the program reads from share/libraxis/library-home.
include(GNUInstallDirs)

set(LIBRAXIS_LIBRARY_HOME "/var/lib/libraxis" CACHE PATH
    "The library an installed program uses when LIBRAXIS_HOME is not set")

install(TARGETS libraxis lxstool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The search component: a plug-in of the program, in a directory of its own,
# which the program finds relative to its own place.
set(plugin_dir ${CMAKE_INSTALL_LIBDIR}/libraxis)
install(TARGETS lxsearch lxpdf LIBRARY DESTINATION ${plugin_dir})
install(TARGETS lxstext RUNTIME DESTINATION ${plugin_dir})
file(RELATIVE_PATH plugin_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${plugin_dir})
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/search/SearchHandOver.cpp TARGET_DIRECTORY libraxis_search
  PROPERTIES COMPILE_DEFINITIONS LIBRAXIS_PLUGIN_DIRECTORY="${plugin_from_bin}")
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/indexing/DocumentText.cpp
  ${PROJECT_SOURCE_DIR}/src/indexing/TextExtraction.cpp TARGET_DIRECTORY libraxis_indexing
  PROPERTIES COMPILE_DEFINITIONS LIBRAXIS_PLUGIN_DIRECTORY="${plugin_from_bin}")

set(data_dir ${CMAKE_INSTALL_DATADIR}/libraxis)
file(GLOB translations ${PROJECT_SOURCE_DIR}/resources/translations/*.txt)
install(FILES ${translations} DESTINATION ${data_dir}/translations)
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md DESTINATION ${data_dir}/guide)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${data_dir}/guide)
file(WRITE ${CMAKE_BINARY_DIR}/install/library-home "${LIBRAXIS_LIBRARY_HOME}\n")
install(FILES ${CMAKE_BINARY_DIR}/install/library-home DESTINATION ${data_dir})

# Desktop integration: the menu entry, its icon, the metainfo, the file types.
set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/libraxis.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/io.github.libraxis.Libraxis.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/libraxis-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME libraxis.xml)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/libraxis.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/images/libraxis-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME libraxis.png)
endforeach()

# Man pages and the bash completion, written by the programs themselves from
# the manual their --help prints.
set(generated ${CMAKE_BINARY_DIR}/generated)
add_custom_command(OUTPUT ${generated}/libraxis.1.gz ${generated}/lxstool.1.gz ${generated}/lxstool.bash
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
  COMMAND $<TARGET_FILE:libraxis> --man > ${generated}/libraxis.1
  COMMAND $<TARGET_FILE:lxstool> --man > ${generated}/lxstool.1
  COMMAND gzip -9nf ${generated}/libraxis.1 ${generated}/lxstool.1
  COMMAND $<TARGET_FILE:lxstool> --bash-completion > ${generated}/lxstool.bash
  DEPENDS libraxis lxstool
  COMMENT "Writing the man pages and the bash completion")
add_custom_target(manuals ALL DEPENDS ${generated}/libraxis.1.gz ${generated}/lxstool.1.gz ${generated}/lxstool.bash)
install(FILES ${generated}/libraxis.1.gz ${generated}/lxstool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/lxstool.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME lxstool)

# Debian's own files of a package: its copyright and changelog.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/libraxis)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc_dir})
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${generated}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${generated}/changelog.gz)
install(FILES ${generated}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libraxis)
set(CPACK_PACKAGE_VENDOR "The Libraxis developers")
set(CPACK_PACKAGE_CONTACT "The Libraxis developers <developers@libraxis.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "documentation library manager for an organisation's product documents")
set(CPACK_PACKAGE_DESCRIPTION "Libraxis keeps product documentation (PDF, HTML, text and help files, and
programs) in bookshelves of groups and entries, filtered by category tabs and
security levels, and opens each entry in its viewer from a CD, a local
directory or a compressed package archive. Administrators install release
media and update packages; users keep favorites, comments and notes.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6sql6-odbc")

set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
