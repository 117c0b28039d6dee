#pragma once
// A colour button: it shows the chosen colour, and its drop-down offers the automatic
// colour, a palette and a "more" entry with the desktop's colour dialog. Choosing one
// ends the selection (ColourChosen).
#include "platform/WinTypes.h"

#include <QToolButton>

class CColourPicker : public QToolButton {
    Q_OBJECT
public:
    static constexpr COLORREF AUTOMATIC = 0x000000;

    explicit CColourPicker(QWidget* parent = nullptr);
    void SetDefaultText(const QString& text);
    void SetCustomText(const QString& text);
    void SetColour(COLORREF colour);
    COLORREF GetColour() const { return m_colour; }
    // Chooses the colour as the user does: shown, then announced.
    void Choose(COLORREF colour);

signals:
    void ColourChosen(COLORREF colour);

private:
    void BuildMenu();
    void ChooseMore();

    COLORREF m_colour = AUTOMATIC;
    QString m_defaultText = QStringLiteral("Automatic");
    QString m_customText = QStringLiteral("More colours...");
};
