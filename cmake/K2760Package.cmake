# Debian packages by CPack (`make package`), one per install component:
#   k2760         Program: installable alone with apt (the library's runtime is in it)
#   libk2760-dev  Development: header, link and pkg-config file for programs of one's own
#   k2760-sim     Demo: the simulated card and dialler, for trying the program without a card
# The program's library dependencies come from dpkg-shlibdeps; what it needs beyond them is
# declared here.
# Packaging builds nothing: `make package` builds first, and the package test makes packages of
# the built tree while another build may be running in it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME k2760)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "k2760")
set(CPACK_PACKAGE_CONTACT "k2760 maintainers <k2760@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Program Development Demo)
if(NOT TARGET k2760_program)
  set(CPACK_COMPONENTS_ALL Development Demo)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own library is in the same package: dpkg-shlibdeps finds it in the package tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${CMAKE_INSTALL_LIBDIR})
# Each package's description: its first line is the summary (left to the component descriptions,
# CPack's own summary is not set). libk2760.so.0 gets a shlibs entry for other packages' builds.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(K2760_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME k2760)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION comm)
# The Chinese texts need a font that has them; pppd goes online with a real card; the simulated
# card lets one try the program without one.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "ppp")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "k2760-sim")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/data/debian/postinst;${CMAKE_SOURCE_DIR}/data/debian/postrm")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "Manager of the K2760 CDMA wireless card
In one small window: going online by dial-up with a traffic meter, usage warnings and
connection records; short messages; voice calls; contacts on the computer, the UIM card or
the card; PIN, call forwarding, sounds and warnings. Opens tel: and sms: links, shows
desktop notifications, and can start in the tray at login. Includes the card's command
library libk2760.so and the udev rule that gives the card's ttys to group dialout.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libk2760-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "k2760 (= ${K2760_DEB_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Command library of the K2760 CDMA wireless card: development files
The C header k2760.h (every export with its ordinal), the libk2760.so link and the
pkg-config file k2760.pc.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME k2760-sim)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_DEMO_PACKAGE_ENHANCES "k2760")
set(CPACK_COMPONENT_DEMO_DESCRIPTION "Simulated K2760 wireless card
k2760-sim behaves like the K2760 card on a pseudo-terminal and k2760-sim-pppd like pppd
dialling it: `k2760 --simulate` runs the program against them, without a card.")

include(CPack)
