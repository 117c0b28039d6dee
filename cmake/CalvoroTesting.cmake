# calvoro_add_test(<name> SOURCES ... [LIBS ...] LABELS ...)
# One test program is one CTest test, so a program can start its servers once for all
# of its cases. Every program runs with its own temporary HOME and XDG folders (testsupport).
function(calvoro_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT CALVORO_BUILD_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} calvoro_testmain GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# Includes every <name>.cmake test declaration in the calling tests/ folder.
macro(calvoro_test_folder)
  if(CALVORO_BUILD_TESTS)
    file(GLOB _calvoro_test_declarations CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
    foreach(_calvoro_declaration ${_calvoro_test_declarations})
      include(${_calvoro_declaration})
    endforeach()
  endif()
endmacro()
