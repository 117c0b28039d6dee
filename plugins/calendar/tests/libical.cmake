# Recurrence against libical, the reference for RFC 5545 rules (linked by this test only).
pkg_check_modules(LIBICAL IMPORTED_TARGET libical)
if(LIBICAL_FOUND)
  calvoro_add_test(cal_libical_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibicalDifferentialTest.cpp
    LIBS calendar_model PkgConfig::LIBICAL
    LABELS cal-model)
endif()
