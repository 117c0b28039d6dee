calvoro_add_test(mailhelper_mime
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeCorpusTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AnsiTextTest.cpp
  LIBS mailhelper_logic
  LABELS mailhelper-2)
calvoro_add_test(mailhelper_mime_fidelity
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MimeFidelityTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PythonEmailReader.cpp
  LIBS mailhelper_logic Qt6::Core
  LABELS mime-fidelity)
