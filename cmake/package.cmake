# The Debian package. In a release build
#   cpack -G DEB
# makes ruota_<version>_<arch>.deb of everything `cmake --install` puts in
# place under /usr, with the Debian files made here: the copyright file in
# Debian's machine-readable format and the changelog. The dependencies come
# from the binary through dpkg-shlibdeps, never written by hand, but for
# those it cannot see: Qt's own catalogues, which the window loads to
# speak Italian in Qt's dialogs and buttons, and Qt's plugin that reads
# WebP and TIFF pictures, which Qt loads by itself.
include(GNUInstallDirs)

set(RUOTA_PACKAGE_MAINTAINER "The Ruota developers <ruota@example.org>" CACHE STRING
  "The package's maintainer, a name and an address")

# Debian names the MIT licence Expat.
if(RUOTA_LICENSE STREQUAL "MIT")
  set(RUOTA_DEBIAN_LICENSE Expat)
else()
  message(FATAL_ERROR "cmake/package.cmake knows no Debian name for the licence ${RUOTA_LICENSE}")
endif()

set(RUOTA_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)

# usr/share/doc/ruota/copyright: the holder and the licence text as LICENSE
# has them, the text indented by one space and its empty lines written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission .*)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(RUOTA_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " RUOTA_LICENSE_TEXT " ${licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${RUOTA_PACKAGING_DIR}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# usr/share/doc/ruota/changelog.gz, its newest entry for this release and
# dated with its day; compressed the way Debian wants it (best, no name or
# time stamp in the header).
execute_process(COMMAND date -u -R -d "${RUOTA_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE RUOTA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${RUOTA_PACKAGING_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${RUOTA_PACKAGING_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${RUOTA_PACKAGING_DIR}/changelog > ${RUOTA_PACKAGING_DIR}/changelog.gz
  DEPENDS ${RUOTA_PACKAGING_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(ruota_changelog ALL DEPENDS ${RUOTA_PACKAGING_DIR}/changelog.gz)

install(FILES ${RUOTA_PACKAGING_DIR}/copyright ${RUOTA_PACKAGING_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ruota)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ruota developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a picture under a slider, or write its turn to a file")
# Debian's extended description: lines under 80 columns, an empty line
# between paragraphs (CPack writes it as " .").
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "One window that turns a picture under a horizontal slider. Every move of\n"
  "the slider redraws the picture turned to that angle, a full turn in 255\n"
  "steps, and the button \"Ruota da solo\" sweeps the slider forwards and\n"
  "back by itself.\n"
  "\n"
  "It turns the pictures it ships with or any picture of one's own (PNG,\n"
  "JPEG, GIF, WebP, HEIC, AVIF, TIFF, SVG, BMP and a few more) at its own\n"
  "size, every colour kept. The picture is drawn by copying palette indices, so every\n"
  "frame is exact.\n"
  "\n"
  "From the window or from the command line, with no display needed, the\n"
  "turn is written as a file: one frame as a GIF or a PNG, the whole sweep\n"
  "or one whole turn that loops seamlessly, either way round, as a looping\n"
  "GIF, a looping WebP (a photo's own colours and alpha, in a fraction of\n"
  "the GIF's size) or one PNG file a frame. A file is written whole or not\n"
  "at all, and never over one of its pictures.\n"
  "\n"
  "The window speaks Italian; the command line speaks Italian or English,\n"
  "as the locale asks.")
# Texts go into the package as they stand, quotes included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RUOTA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the libraries dpkg-shlibdeps finds after this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-image-formats-plugins")
# On a Wayland desktop (Debian's GNOME) Qt runs natively only with its wayland platform.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
