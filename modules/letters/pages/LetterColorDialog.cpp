/*
 * Runs a modal colour dialog and converts between COLORREF and QColor, whose channel orders
 * differ.
 */
#include "modules/letters/pages/LetterColorDialog.h"

#include <QColorDialog>

BOOL ChooseLetterColor(QWidget* parent, bool hasCurrent, COLORREF& color)
{
    QColorDialog dialog(parent);
    dialog.setObjectName(u"LetterColorDialog"_qs);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Without a current colour, the value in color is ignored.
    if (hasCurrent)
        dialog.setCurrentColor(QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    const QColor chosen = dialog.selectedColor();
    // Red 255, green 128, blue 0 gives 0x000080FF.
    color = COLORREF(chosen.red()) | COLORREF(chosen.green()) << 8 | COLORREF(chosen.blue()) << 16;
    return TRUE;
}
