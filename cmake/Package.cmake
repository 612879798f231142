# What a desktop installs besides the program, and `make package`: the Debian package made by CPack.

set(ATTENDRA_PACKAGE_SOURCE ${PROJECT_SOURCE_DIR}/resources/package)
set(ATTENDRA_PACKAGE_OUT ${PROJECT_BINARY_DIR}/package)
set(ATTENDRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/attendra)
set(ATTENDRA_ICON_SIZES 48 128 256)

# The icon theme's PNG sizes, rendered from the logo at build time. The tool is built without
# sanitizers: it only runs during the build.
add_executable(attendra_render_icon ${ATTENDRA_PACKAGE_SOURCE}/RenderIcon.cpp)
target_link_libraries(attendra_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(attendra_render_icon PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
set(logo ${PROJECT_SOURCE_DIR}/resources/pictures/logo.svg)
set(generated_files)
foreach(size ${ATTENDRA_ICON_SIZES})
  set(png ${ATTENDRA_PACKAGE_OUT}/icons/${size}/attendra.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ATTENDRA_PACKAGE_OUT}/icons/${size}
    COMMAND attendra_render_icon ${logo} ${size} ${png}
    DEPENDS attendra_render_icon ${logo} VERBATIM)
  list(APPEND generated_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the changelog go compressed, without a time stamp.
foreach(pair "attendra.1;attendra.1.gz" "changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 gz)
  add_custom_command(OUTPUT ${ATTENDRA_PACKAGE_OUT}/${gz}
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${ATTENDRA_PACKAGE_SOURCE}/${source} ${ATTENDRA_PACKAGE_OUT}/${gz}
    DEPENDS ${ATTENDRA_PACKAGE_SOURCE}/${source} VERBATIM)
  list(APPEND generated_files ${ATTENDRA_PACKAGE_OUT}/${gz})
endforeach()
add_custom_target(attendra_desktop_files ALL DEPENDS ${generated_files})

install(FILES ${ATTENDRA_PACKAGE_OUT}/attendra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ATTENDRA_PACKAGE_SOURCE}/com.norvane.attendra.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ATTENDRA_PACKAGE_SOURCE}/copyright ${ATTENDRA_PACKAGE_OUT}/changelog.gz DESTINATION ${ATTENDRA_DOC_DIR})
install(FILES ${ATTENDRA_PACKAGE_SOURCE}/attendra-autostart.desktop DESTINATION ${ATTENDRA_DOC_DIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME attendra)
set(CPACK_PACKAGE_VENDOR Norvane)
set(CPACK_PACKAGE_CONTACT "Norvane <support@norvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "attendance tracker for real-estate events")
# The synopsis comes from the summary; this is the extended part, lines under 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "At the door an attendee inserts a member smart card into a PC/SC reader,
or the host types a card serial number, member ID, user name or e-mail
address, and Attendra checks the person in or out of the selected event,
online through the Norvane web service or offline for a later sync. It runs
full screen as a kiosk.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, found by dpkg-shlibdeps, and the reader's daemon.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS pcscd)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
