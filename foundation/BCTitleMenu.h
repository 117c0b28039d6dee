#pragma once
// A managed menu with a coloured title row at the top: a horizontal gradient from the
// active caption colour to the button face (or the user's "_COLOR_LEFT", "_COLOR_RIGHT"
// and "_COLOR_TEXT" when "_COLOR_USE_CUSTOM" is set), the title bold and centred on it.
#include "foundation/BCManagedMenu.h"

#include <QFont>

class BCTitleMenu : public BCManagedMenu {
public:
    BCTitleMenu(const QString& valueName, const QString& subKey, int minimumVisible, int days,
                QWidget* parent = nullptr);

    // Stores the title and inserts the title row (command 0, disabled) at the top.
    void SetTitle(const QString& title);
    QString Title() const { return m_title; }

    COLORREF LeftColour() const { return m_left; }
    COLORREF RightColour() const { return m_right; }
    COLORREF TextColour() const { return m_text; }

private:
    void DrawTitle(QPainter& painter, const QRect& item) const;

    QString m_title;
    QFont m_titleFont;
    COLORREF m_left;
    COLORREF m_right;
    COLORREF m_text;
};
