# One library per layer folder: every .cpp of the folder is a source, every *_test.cpp a GoogleTest
# case file of the folder's test executable. Test support (*_testing.cpp) is built by the folder's own
# CMakeLists.txt, and main.cpp, the executable's, by the top-level one.
function(knobflip_component name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "(_test|_testing|/main)\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})

  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      KNOBFLIP_SHARED_DIR="${KNOBFLIP_SHARED_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120)
  endif()
endfunction()
