# Build helpers shared by every folder.

# Warnings for all project code; CI builds with DH_WERROR=ON.
option(DH_WERROR "Treat compiler warnings as errors" OFF)
function(dh_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(DH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# dh_library(NAME dir-relative sources are globbed from the folder itself; tests/ and
# anything under a sub-folder listed in EXCLUDE are left out.
#   dh_library(<name> [SOURCES_DIRS d1 d2 ...] DEPS <targets...>)
function(dh_library name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCE_DIRS)
    set(ARG_SOURCE_DIRS .)
  endif()
  set(sources)
  foreach(d IN LISTS ARG_SOURCE_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    # A folder whose sources are still to come: keep the target so dependants configure.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// no sources yet\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  dh_warnings(${name})
endfunction()

# dh_tests(<name> DIR <folder> DEPS <targets...>): one GoogleTest binary from every
# *.cpp in the folder, each test registered with CTest.
function(dh_tests name)
  if(NOT DH_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} dh_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  dh_warnings(${name})
  include(GoogleTest)
  # One ENVIRONMENT entry per variable: a list there would be split into properties.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "DH_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "DH_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
endfunction()
