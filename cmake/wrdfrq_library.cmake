# wrdfrq_library(name [SOURCES ...] [EXCLUDE ...] [TEST_ONLY ...] [DEPS ...])
#
# The one way a subsystem library is declared, for the main build and the
# fuzz build alike (both include this file). In src/<folder>/CMakeLists.txt:
#
#   wrdfrq_library(tables DEPS wrdfrq_values wrdfrq_files)
#
# makes the static library wrdfrq_tables of every .cpp in the folder (or of
# SOURCES, less EXCLUDE), with src/ on its include path and DEPS linked
# publicly. TEST_ONLY sources (test doubles) go into wrdfrq_<name>_test_only,
# which links wrdfrq_<name> and is linked only by the tests that name it
# (`DOUBLES <name>` in wrdfrq_test), never by a program.
#
# WRDFRQ_UNITY, when set, compiles the library as unity sources (see the top
# of CMakeLists.txt for the one rule that asks of the code).
get_filename_component(WRDFRQ_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(wrdfrq_library name)
  cmake_parse_arguments(L "" "" "DEPS;SOURCES;EXCLUDE;TEST_ONLY" ${ARGN})
  if(L_SOURCES)
    set(sources ${L_SOURCES})
  else()
    file(GLOB sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(L_EXCLUDE OR L_TEST_ONLY)
    list(REMOVE_ITEM sources ${L_EXCLUDE} ${L_TEST_ONLY})
  endif()
  if(NOT sources)  # a subsystem not yet written still configures
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(wrdfrq_${name} STATIC ${sources})
  if(WRDFRQ_UNITY)
    set_target_properties(wrdfrq_${name} PROPERTIES UNITY_BUILD ON)
  endif()
  target_include_directories(wrdfrq_${name} PUBLIC ${WRDFRQ_SOURCE_ROOT}/src)
  if(L_DEPS)
    target_link_libraries(wrdfrq_${name} PUBLIC ${L_DEPS})
  endif()
  if(L_TEST_ONLY)
    add_library(wrdfrq_${name}_test_only STATIC ${L_TEST_ONLY})
    target_link_libraries(wrdfrq_${name}_test_only PUBLIC wrdfrq_${name})
  endif()
endfunction()
