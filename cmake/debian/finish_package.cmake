# Run by cpack once the package's files are staged, before it packs them:
# what Debian asks of a package and `cmake --install` does not put in place.
# The manual pages compressed, the changelog (compressed) and the
# machine-readable copyright file, whose licence text is LICENSE's.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})

# gzip -9n, as Debian compresses: no name or time stamp in the file, so the
# same input gives the same bytes.
function(compress file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed: ${status}")
  endif()
endfunction()

file(GLOB pages ${root}/share/man/man*/*.[1-9])
foreach(page ${pages})
  compress(${page})
endforeach()

file(MAKE_DIRECTORY ${doc})
set(PROJECT_VERSION ${CPACK_PACKAGE_VERSION})
set(WRDFRQ_MAINTAINER ${CPACK_PACKAGE_CONTACT})
configure_file(${CPACK_WRDFRQ_SOURCE_DIR}/cmake/debian/changelog.in ${doc}/changelog @ONLY)
compress(${doc}/changelog)

# The licence as a copyright paragraph: its text after the copyright line,
# each line indented by one blank and an empty line written " .".
file(READ ${CPACK_WRDFRQ_SOURCE_DIR}/cmake/debian/copyright.head copyright)
file(READ ${CPACK_WRDFRQ_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${doc}/copyright "${copyright} ${licence}\n")
