# The store of layers, safe saves, drop-in merges, display settings, colours and fonts.
calendar_tests(LABEL cal-layers LIBS calendar_store controls calvoro_dialogtests
  TESTS cal_layer_store:LayerStoreTest cal_display:DisplaySettingsTest cal_layer_save:LayerSaveTest)
