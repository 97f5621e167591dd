# The Debian package of what `cmake --install` puts on the system: the
# programs and their manual pages, under /usr, stripped. Its version is the
# project's; libc and libstdc++ come from dpkg-shlibdeps (the versions the
# programs were linked against), python3 from the Python companion.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrdfrq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "wrdfrq turns a text whose words are separated by blanks (such as
segmented Chinese text) into a ranked word-frequency list on a text console.
wrdfrq-report shows the list as figures and a page of plots.")
set(CPACK_PACKAGE_CONTACT "wrdfrq maintainers <maintainers@wrdfrq.invalid>")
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
include(CPack)
