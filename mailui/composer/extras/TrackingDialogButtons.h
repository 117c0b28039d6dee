#pragma once
// The button row of the tracking dialogs: OK (1), Cancel (2) and "CVOnline service"
// (1436), which opens the online service's control panel.
class QDialog;
class QWidget;

QWidget* MakeTrackingButtons(QDialog* dialog);
