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
