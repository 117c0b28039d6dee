#pragma once
// The colour dialog of the letter composer's pages: opened fully, starting from the
// current colour when one is set. COLORREF values are 0x00BBGGRR.
#include "platform/WinTypes.h"

class QWidget;

// TRUE with the chosen colour in color; FALSE when the user cancelled.
BOOL ChooseLetterColor(QWidget* parent, bool hasCurrent, COLORREF& color);
