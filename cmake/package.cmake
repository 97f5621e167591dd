# The Debian package of what `cmake --install` puts on the system: the
# programs and their manual pages, under /usr, stripped, with what Debian
# asks of a package besides (the copyright file, the changelog). Its version is the
# project's; libc, libstdc++ and libxlsxwriter (the report's workbooks) come
# from dpkg-shlibdeps (the versions the programs were linked against),
# python3 from the Python companion.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrdfrq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ranked word-frequency lists of segmented text, with figures")
set(CPACK_PACKAGE_DESCRIPTION "wrdfrq turns a text whose words are separated by blanks, such as
segmented Chinese text, into a ranked word-frequency list on a text console,
keeping its intermediate tables and indexes as files beside the text.
wrdfrq-segment cuts raw Chinese text into words (with jieba) or into single
characters for wrdfrq to count. wrdfrq-report turns the list into figures
(types, tokens, type-token ratio, Zipf's law fitted), a page of plots and
tables, tab-separated exports with a workbook beside each for spreadsheets,
and the keywords of the list against a reference list.")

# The maintainer named in the package and its changelog. By default the
# one Debian's own tools would take (DEBFULLNAME and DEBEMAIL), else git's
# user.name and user.email of the tree, else the user at this host.
set(default_maintainer "")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  find_program(GIT_COMMAND git)
  if(GIT_COMMAND)
    execute_process(COMMAND ${GIT_COMMAND} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_COMMAND} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_name AND git_email)
      set(default_maintainer "${git_name} <${git_email}>")
    endif()
  endif()
endif()
if(NOT default_maintainer)
  cmake_host_system_information(RESULT host QUERY FQDN)
  set(default_maintainer "$ENV{USER} <$ENV{USER}@${host}>")
endif()
set(WRDFRQ_MAINTAINER "${default_maintainer}" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${WRDFRQ_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The segmenter is a Python script that uses jieba when it is there, and
# OpenCC's command for --traditional.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/segment)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS python3)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS python3-jieba)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS opencc)
endif()
# Compressed manual pages, the changelog and the copyright file, added to
# what is staged (cmake/debian/finish_package.cmake).
set(CPACK_WRDFRQ_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/finish_package.cmake)
include(CPack)
