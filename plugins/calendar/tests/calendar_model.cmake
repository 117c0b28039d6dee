# The record, its recurrence and alarms, and the layer file format.
calendar_tests(LABEL cal-model LIBS calendar_model
  TESTS cal_recurrence:RecurrenceTest cal_alarms:AlarmAndTextTest cal_layer_file:LayerFileTest)
