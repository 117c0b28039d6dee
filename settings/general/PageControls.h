#pragma once
// What the general settings pages make their controls with: check boxes and icon buttons
// named by their control ids (the page base finds them by those), and the integer reading
// of a main-key value.
#include "platform/WinTypes.h"

class CTrackLookButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// textRef is a language-line reference ("$320 Run application...").
QCheckBox* NewCheckBox(QWidget* parent, int id, const char* textRef);
// A check box whose long text wraps to the page's width: the box (named by id, without a
// text of its own) and beside it the text, which ticks the box when clicked. Gives the row.
QWidget* NewWrappingCheckBox(QWidget* parent, int id, const char* textRef);
// A button with the main program's icon iconId, cut to width by height.
CTrackLookButton* NewIconButton(QWidget* parent, int id, const char* textRef, UINT iconId, int width, int height);
QPushButton* NewButton(QWidget* parent, int id, const char* textRef);
QRadioButton* NewRadioButton(QWidget* parent, int id, const char* textRef);
// A label with its id (0 for none).
QLabel* NewLabel(QWidget* parent, int id, const char* textRef);
// With digitsOnly the field takes nothing but the digits 0-9.
QLineEdit* NewLineEdit(QWidget* parent, int id, bool digitsOnly = false);
// The main-key value as a number; defaultValue when it is missing.
int MainKeyInt(LPCWSTR name, int defaultValue);
