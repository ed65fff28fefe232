# kov_glob_sources(<var> <dir>...): the C++ sources and headers of the given
# folders (not recursive). New files are picked up on the next build.
function(kov_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# kov_add_gtest(<name> SOURCES ... LIBS ... [PROPERTIES ...]): one GoogleTest
# executable whose tests CTest discovers, with the given test properties.
# Tests run from the application folder's parent so that relative paths never
# point into the source tree.
function(kov_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE KOV_APP_DIR="${KOV_APP_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# The environment of every test that starts the browser engine. The tests
# never rely on the engine's sandbox (as root it cannot run, and containers
# often lack what it needs), and the test display has no GPU. The product
# itself never turns the sandbox off: scripts/run does, visibly, as root.
set(KOV_BROWSER_TEST_ENVIRONMENT
  "QTWEBENGINE_DISABLE_SANDBOX=1"
  "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")

# Tests that show windows each ask CTest for one X display of the pool that
# scripts/test starts (the resource "displays"), and run through
# tests/on-display, which points the program at that display and at a home of
# its own for it. Focus, pop-ups with their grabs and the pointer belong to a
# whole X server, so a display serves one test at a time; tests on different
# displays run side by side. ctest run by hand without the pool's resource
# file ignores the request: run such tests one at a time there.
set(KOV_DISPLAY_TEST_PROPERTIES RESOURCE_GROUPS displays:1)
function(kov_run_on_display target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/on-display)
endfunction()

# kov_run_alone(<test>...): these tests of this folder run with no other test
# beside them. They measure a pace against the wall clock, or look at a
# window a fixed time after it started, which a machine busy with other
# tests' work disturbs.
function(kov_run_alone)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/kov_run_alone.cmake)
  set(lines "")
  foreach(test IN LISTS ARGN)
    string(APPEND lines "set_tests_properties([=[${test}]=] PROPERTIES RUN_SERIAL ON)\n")
  endforeach()
  file(WRITE ${file} "${lines}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# kov_without_leak_check(<test>...): in the sanitizer build these tests of
# this folder run without the leak check. They draw with OpenGL in their own
# process, and Mesa's driver keeps allocations past the end that would drown
# every report (the control's drawing tests are left out of that build).
function(kov_without_leak_check)
  if(NOT KOV_SANITIZE)
    return()
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/kov_without_leak_check.cmake)
  set(lines "")
  foreach(test IN LISTS ARGN)
    string(APPEND lines "set_tests_properties([=[${test}]=] PROPERTIES ENVIRONMENT "
                        "\"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1\")\n")
  endforeach()
  file(WRITE ${file} "${lines}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
