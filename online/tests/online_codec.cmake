# The field text, the envelope and the frames of the online protocol.
calvoro_add_test(online_codec_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FieldBufferTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FrameEnvelopeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramesTest.cpp
  LIBS online_logic ZLIB::ZLIB
  LABELS online-protocol)
