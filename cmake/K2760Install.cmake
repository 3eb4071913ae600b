# What `cmake --install` (and the packages) put where, in three components:
#   Program      the program, libk2760.so.N, desktop entry, icons, man page, help pages, default
#                sounds, the dial-up peer file and chat script (as the package's postinst
#                installs them), the udev rule
#   Development  k2760.h, the libk2760.so link and k2760.pc, for programs of one's own
#   Demo         k2760-sim and k2760-sim-pppd with their man page: the simulated card
# The paths follow GNUInstallDirs (included by the top-level CMakeLists.txt).

# The library's ABI is fixed (see DESIGN.md); its soname changes only if that ever breaks.
set(K2760_SOVERSION 0)
set_target_properties(k2760 PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${K2760_SOVERSION})

install(TARGETS k2760
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Program
        NAMELINK_COMPONENT Development)
install(FILES ${CMAKE_SOURCE_DIR}/modemlib/include/k2760.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
file(RELATIVE_PATH K2760_PC_PREFIX_FROM_PCDIR "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${CMAKE_SOURCE_DIR}/cmake/k2760.pc.in ${CMAKE_BINARY_DIR}/k2760.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/k2760.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

install(TARGETS k2760-sim k2760-sim-pppd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Demo)

# Man pages go in compressed, as Debian's policy wants them.
set(K2760_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(K2760_MAN_PAGES)
foreach(page k2760 k2760-sim)
  set(compressed ${K2760_MAN_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${K2760_MAN_DIR}
                     COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\""
                             ${CMAKE_SOURCE_DIR}/data/man/${page}.1 ${compressed}
                     DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}.1
                     VERBATIM)
  list(APPEND K2760_MAN_PAGES ${compressed})
endforeach()
add_custom_target(k2760_man_pages ALL DEPENDS ${K2760_MAN_PAGES})
install(FILES ${K2760_MAN_DIR}/k2760-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Demo)

if(NOT TARGET k2760_program)
  return()
endif()

install(TARGETS k2760_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Program)
install(FILES ${K2760_MAN_DIR}/k2760.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Program)
install(FILES ${CMAKE_SOURCE_DIR}/data/k2760.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Program)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT Program FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_SOURCE_DIR}/app/resources/icons/svg/k2760.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Program)

# The program carries its help pages and default sounds inside; these copies are for reading and
# for listening to outside it.
file(GLOB K2760_HELP_PAGES ${CMAKE_SOURCE_DIR}/app/resources/help/*.html)
install(FILES ${K2760_HELP_PAGES} ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Program)
file(GLOB K2760_SOUNDS ${CMAKE_SOURCE_DIR}/app/resources/wav/*.wav)
install(FILES ${K2760_SOUNDS} DESTINATION ${CMAKE_INSTALL_DATADIR}/k2760/sounds COMPONENT Program)

# The dial-up root step's two files, made by the same script as `make dialup-setup`; the
# package's postinst copies them to /etc (see data/debian).
set(K2760_DIALUP_STAGE ${CMAKE_BINARY_DIR}/dialup)
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/install-dialup.sh ${K2760_DIALUP_STAGE}
                OUTPUT_QUIET RESULT_VARIABLE dialup_result)
if(NOT dialup_result EQUAL 0)
  message(FATAL_ERROR "scripts/install-dialup.sh could not lay out the dial-up files")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/scripts/install-dialup.sh)
install(DIRECTORY ${K2760_DIALUP_STAGE}/etc/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/k2760/dialup COMPONENT Program)

# udev reads rules from <prefix>/lib/udev/rules.d only for the prefix /usr (the package); from
# another prefix the rule is to be copied to /etc/udev/rules.d by hand.
install(FILES ${CMAKE_SOURCE_DIR}/data/udev/70-k2760.rules
        DESTINATION lib/udev/rules.d COMPONENT Program)
