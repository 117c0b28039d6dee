# The reference parser is used by this benchmark only.
pkg_check_modules(GMIME IMPORTED_TARGET gmime-3.0)
if(GMIME_FOUND)
  add_executable(bench_mime_vs_gmime ${CMAKE_CURRENT_LIST_DIR}/MimeVsGmime.cpp)
  target_link_libraries(bench_mime_vs_gmime PRIVATE mailhelper_logic PkgConfig::GMIME)
endif()
