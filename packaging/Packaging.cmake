# The Debian package (scripts/package): install rules for the game, its data, its desktop entry,
# AppStream metainfo, icons and man page, and CPack's DEB settings. Included when ZEPHYRA_PACKAGE
# is on. Paths follow Debian's layout for games, relative to the install prefix (/usr):
#   games/zephyra                          the executable
#   share/games/zephyra/data               the tables it reads (content::dataDir finds them)
#   share/applications, share/metainfo     desktop entry and AppStream metainfo
#   share/icons/hicolor/NxN/apps           the icon, drawn by our art code at build time
#   share/man/man6/zephyra.6.gz            made from --help by help2man
#   share/doc/zephyra/copyright, changelog.gz
set(ZEPHYRA_APP_ID com.quorvane.zephyra)  # the game's package id (engine/Services.h)
# One name and address for the package's Maintainer field, the copyright file's contact and the
# changelog's sign-off ("Name <address>", as Debian requires); it names the project, not a person.
set(ZEPHYRA_MAINTAINER "Zephyra developers <zephyra@quorvane.com>" CACHE STRING
    "The package's maintainer: Name <address>")
if(NOT ZEPHYRA_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "ZEPHYRA_MAINTAINER must read \"Name <address>\", not \"${ZEPHYRA_MAINTAINER}\"")
endif()
# The day of this version's release: the metainfo's release entry and the changelog's date.
set(ZEPHYRA_RELEASE_DATE 2026-12-25)
set(ZEPHYRA_BINDIR games)
set(ZEPHYRA_DATADIR share/games/zephyra/data)
set(pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

add_executable(zephyra_icon ${pkg_src}/write_icon.cpp)
target_compile_options(zephyra_icon PRIVATE ${ZEPHYRA_WARNINGS})
target_link_libraries(zephyra_icon PRIVATE zephyra_app)

set(icon_files)
foreach(size 64 128 256 512)
  set(png ${pkg_out}/icon-${size}.png)
  add_custom_command(OUTPUT ${png} COMMAND zephyra_icon ${size} ${png} DEPENDS zephyra_icon
                     COMMENT "Drawing the ${size} px icon")
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${ZEPHYRA_APP_ID}.png)
endforeach()

# gzip -n: no name or time stamp inside, so the same build makes the same file.
add_custom_command(
  OUTPUT ${pkg_out}/zephyra.6.gz
  COMMAND ${HELP2MAN} --no-info --section=6 --name "an idle merge game with kites"
          --version-string=${PROJECT_VERSION} --output=${pkg_out}/zephyra.6 $<TARGET_FILE:zephyra>
  COMMAND ${GZIP} -9nf ${pkg_out}/zephyra.6
  DEPENDS zephyra COMMENT "Writing the man page from --help")
add_custom_target(zephyra_package_files ALL DEPENDS ${icon_files} ${pkg_out}/zephyra.6.gz
                                                    ${pkg_out}/changelog.gz)

set(ZEPHYRA_EXEC "${CMAKE_INSTALL_PREFIX}/${ZEPHYRA_BINDIR}/zephyra")
configure_file(${pkg_src}/zephyra.desktop.in ${pkg_out}/${ZEPHYRA_APP_ID}.desktop @ONLY)
configure_file(${pkg_src}/metainfo.xml.in ${pkg_out}/${ZEPHYRA_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg_src}/copyright ${pkg_out}/copyright @ONLY)

# The Debian changelog, made from the version: a package without one is not one Debian takes.
# The version has no Debian revision, so the package is native and the file is changelog.gz.
execute_process(COMMAND date -u -d "${ZEPHYRA_RELEASE_DATE} 00:00:00" -R
                OUTPUT_VARIABLE ZEPHYRA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)
add_custom_command(
  OUTPUT ${pkg_out}/changelog.gz
  COMMAND ${GZIP} -9nkf ${pkg_out}/changelog
  DEPENDS ${pkg_out}/changelog COMMENT "Compressing the Debian changelog")

install(TARGETS zephyra RUNTIME DESTINATION ${ZEPHYRA_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${ZEPHYRA_DATADIR})
install(FILES ${pkg_out}/${ZEPHYRA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pkg_out}/${ZEPHYRA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${pkg_out}/zephyra.6.gz DESTINATION share/man/man6)
install(FILES ${pkg_out}/copyright ${pkg_out}/changelog.gz DESTINATION share/doc/zephyra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephyra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle merge game with kites")
# CPack writes the summary as the first line and this, indented, as the text below it.
# Debian wants each line of it under 80 columns, so the lines are broken here by hand.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Crates drop onto a board on a countdown; open them into kites and drag a kite\n\
onto its twin to merge them into the next level. Every kite earns coins on its\n\
own timer; coins buy more kites and player levels open more of the board.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEPHYRA_MAINTAINER}")
# Depends: the shared libraries the executable links (dpkg-shlibdeps reads them off the binary),
# the font, which the game looks up at run time instead of carrying a copy, and the libraries the
# game opens when it first needs them (FFmpeg's for a video, libcurl for a request, libnotify for
# a notification, GIO to ask what opens a store address, SDL_image for a picture; the binary does
# not name them): the packages that hold the very files this
# build's headers belong to.
set(zephyra_runtime_depends fonts-dejavu-core)
foreach(lib ${FFMPEG_LINK_LIBRARIES} ${CURL_LINK_LIBRARIES} ${NOTIFY_LINK_LIBRARIES}
            ${SDL2_IMAGE_LINK_LIBRARIES})
  # (The lists name the libraries these link too; those come with their packages.)
  get_filename_component(base ${lib} NAME)
  if(NOT base MATCHES "^lib(avformat|avcodec|swscale|avutil|curl|notify|gio-2\\.0|SDL2_image)")
    continue()
  endif()
  get_filename_component(real ${lib} REALPATH)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  if(NOT rc EQUAL 0 OR owner STREQUAL "")
    message(FATAL_ERROR "no Debian package holds ${real}, which the package must depend on")
  endif()
  list(APPEND zephyra_runtime_depends ${owner})
endforeach()
list(REMOVE_DUPLICATES zephyra_runtime_depends)
list(JOIN zephyra_runtime_depends ", " zephyra_runtime_depends)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${zephyra_runtime_depends})
include(CPack)
