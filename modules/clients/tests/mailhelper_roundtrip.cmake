calvoro_add_test(mailhelper_roundtrip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeaderEncoderRoundTripTest.cpp
  LIBS moduleclients foundation platform Qt6::Core
  LABELS mailhelper-1)
if(TARGET mailhelper_roundtrip)
  target_compile_definitions(mailhelper_roundtrip PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(mailhelper_roundtrip Postrel)
endif()
