# The installation: `cmake --install <build> --prefix <prefix>` lays out
#   <prefix>/lib/answer/          the program's folder, the one the in-program update replaces:
#       answer                    the start the desktop uses (the installer first after a dead update)
#       Answer LocalPageViewer Moxiren OrvixVideoPlayer
#       lib/                      the program's two libraries (a build with ANSWER_SHARED_CORE only)
#       plugins/                  the web view, PDF, sound and microphone plugins, the PDF page helper
#       updater/Updater           the update installer
#   <prefix>/bin/answer           a link to the start above
#   <prefix>/share/applications/answer.desktop, <prefix>/share/icons/hicolor/.../answer.{svg,png}
# Pictures, sounds and our texts are compiled into the programs; Qt's own texts come from Debian's
# qttranslations5-l10n. Every program finds what it loads relative to its own file ($ORIGIN), so the
# folder runs wherever it is moved. A release (scripts/release.sh) builds with ANSWER_SHARED_CORE
# off: the program is then one self-contained file.
include(GNUInstallDirs)
# Not CMAKE_INSTALL_LIBDIR, which is lib/x86_64-linux-gnu under /usr on Debian: the folder is ours.
set(ANSWER_INSTALL_DIR lib/answer)

install(TARGETS Answer LocalPageViewer Moxiren OrvixVideoPlayer RUNTIME DESTINATION ${ANSWER_INSTALL_DIR})
install(TARGETS Updater RUNTIME DESTINATION ${ANSWER_INSTALL_DIR}/updater)
install(TARGETS answer_webview answer_pdfview answer_sound answer_audioin LIBRARY DESTINATION ${ANSWER_INSTALL_DIR}/plugins)
install(TARGETS answer_pdfpages RUNTIME DESTINATION ${ANSWER_INSTALL_DIR}/plugins)
if(ANSWER_SHARED_CORE)
    install(TARGETS answer_core answer_platform LIBRARY DESTINATION ${ANSWER_INSTALL_DIR}/lib)
endif()
# The build's run paths point into the build folder; the installed programs look beside themselves.
set_target_properties(Answer PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
set_target_properties(answer_core PROPERTIES INSTALL_RPATH "$ORIGIN")

# The installed version, which the update check compares with what the platform announces (codes
# only: a release's code must be above the last one's).
math(EXPR ANSWER_VERSION_CODE_DEFAULT
     "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
set(ANSWER_VERSION_CODE ${ANSWER_VERSION_CODE_DEFAULT} CACHE STRING "The release's version code")
set(ANSWER_VERSION_NAME ${PROJECT_VERSION} CACHE STRING "The release's version name")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/version.ini
     "[answer]\nversion_code=${ANSWER_VERSION_CODE}\nversion_name=${ANSWER_VERSION_NAME}\n")
install(FILES ${CMAKE_BINARY_DIR}/packaging/version.ini DESTINATION ${ANSWER_INSTALL_DIR})

install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/answer.sh DESTINATION ${ANSWER_INSTALL_DIR} RENAME answer)
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${ANSWER_INSTALL_DIR}/answer
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/answer\" SYMBOLIC)")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/answer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/artwork/images/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME answer.svg)
set(ANSWER_ICON_PNG ${CMAKE_BINARY_DIR}/packaging/answer.png)
add_custom_command(OUTPUT ${ANSWER_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${ANSWER_RSVG_CONVERT} -w 256 -h 256 -o ${ANSWER_ICON_PNG} ${CMAKE_SOURCE_DIR}/resources/artwork/images/logo.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/artwork/images/logo.svg
    COMMENT "Rendering the desktop icon")
add_custom_target(answer_icon ALL DEPENDS ${ANSWER_ICON_PNG})
install(FILES ${ANSWER_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The Debian package of the same installation (cpack -G DEB in the build folder; scripts/release.sh).
# Its version follows the release's, so that apt takes a new release for an upgrade.
include(${CMAKE_SOURCE_DIR}/packaging/debianversion.cmake)
answer_debian_version(${ANSWER_VERSION_CODE} "${ANSWER_VERSION_NAME}" ANSWER_DEBIAN_VERSION)
set(CPACK_PACKAGE_NAME answer)
set(CPACK_PACKAGE_VERSION ${ANSWER_DEBIAN_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${ANSWER_DEBIAN_VERSION})
set(CPACK_PACKAGE_CONTACT "The Answer team <answer@school.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classroom interaction and student response for the teacher's PC")
# The synopsis above is the first line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A side panel for the classroom's PC: quick questions and class
tests answered on the students' answer cards through their base station
(Bluetooth or the network), attendance, votes, elections, roll call, group
contests, badges and class pets, a noise meter, courseware and documents, a
class board between lessons, and the teacher's phone as a remote control.
Class data comes from the school's platform.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time without linking it: the list beside the packaging rule.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/runtime-depends.txt ANSWER_RUNTIME_DEPENDS REGEX "^[^#]")
list(JOIN ANSWER_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_STRIP_FILES ON)

# Installed as the package, the school's settings are a configuration file in /etc/answer (the
# program reads them there when it runs from /usr/lib/answer): dpkg keeps them on upgrade, asks
# when both sides changed them, and removes them on purge. A folder installation never gets them.
set(ANSWER_PACKAGE_FILES ${CMAKE_BINARY_DIR}/packaging/package)
file(WRITE ${ANSWER_PACKAGE_FILES}/conffiles "/etc/answer/server.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ANSWER_PACKAGE_FILES}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/server.ini DESTINATION /etc/answer COMPONENT package EXCLUDE_FROM_ALL)
# What Debian asks of every package: the copyright, the changelog (gzipped), the manual page.
string(TIMESTAMP ANSWER_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${ANSWER_PACKAGE_FILES}/changelog @ONLY)
add_custom_command(OUTPUT ${ANSWER_PACKAGE_FILES}/changelog.gz ${ANSWER_PACKAGE_FILES}/answer.1.gz
    COMMAND gzip -9nc ${ANSWER_PACKAGE_FILES}/changelog > ${ANSWER_PACKAGE_FILES}/changelog.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/answer.1 > ${ANSWER_PACKAGE_FILES}/answer.1.gz
    DEPENDS ${ANSWER_PACKAGE_FILES}/changelog ${CMAKE_SOURCE_DIR}/packaging/answer.1
    COMMENT "Compressing the package's changelog and manual page")
add_custom_target(answer_package_docs ALL DEPENDS ${ANSWER_PACKAGE_FILES}/changelog.gz ${ANSWER_PACKAGE_FILES}/answer.1.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${ANSWER_PACKAGE_FILES}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/answer COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${ANSWER_PACKAGE_FILES}/answer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT package EXCLUDE_FROM_ALL)
# One package of both the installation and the package's own files above.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified package)
include(CPack)
