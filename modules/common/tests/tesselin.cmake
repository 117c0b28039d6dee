calvoro_add_test(tesselin_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TesselinTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../ZipCodec.cpp
  LIBS foundation platform ZLIB::ZLIB Qt6::Core
  LABELS com)
target_compile_definitions(tesselin_test PRIVATE
  TESSELIN_MODULE="$<TARGET_FILE:Tesselin>" NOT_A_MODULE="$<TARGET_FILE:platform>")
add_dependencies(tesselin_test Tesselin)
