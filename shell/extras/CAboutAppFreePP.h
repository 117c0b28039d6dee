#pragma once
// The "About" page of the main window: the program's picture (bitmap 109 of the picture
// library "resources.dll" beside the program), the build, the language file's credit line,
// and buttons to mail the maker, tell a friend and open the product's web page.
#include "foundation/controls/CResizablePage.h"

#include <QFont>
#include <QImage>

class CGradientStatic;
class OwnerDrawButton;
class QLabel;

class CAboutAppFreePP : public CResizablePage {
    Q_OBJECT
public:
    static constexpr int PICTURE_WIDTH = 346;
    static constexpr int PICTURE_HEIGHT = 172;
    static constexpr int PICTURE_ID = 109;

    // The program's title and large fonts.
    CAboutAppFreePP(const QFont& titleFont, const QFont& largeFont, QWidget* parent = nullptr);

    // The picture as the button shows it in rect: black around it, shifted one pixel right
    // and down while pressed, squeezed into a rectangle lower than the picture from its top,
    // and a 3-D edge whose colours swap while pressed.
    static void DrawPicture(QPainter& painter, const QRect& rect, const QImage& picture, bool pressed);
    // "\n\n\nUNICODE version  |  Build:  " and the build date ("Dec 08 2026").
    static QString BuildText();

    bool HasPicture() const { return !m_picture.isNull(); }

private:
    void OnInitDialog();
    void LoadPicture();
    void OnMailMaker();
    void OnTellFriend();
    void OnVisitWebPage();

    QFont m_titleFont;
    QFont m_largeFont;
    CGradientStatic* m_title;
    OwnerDrawButton* m_pictureButton;
    QLabel* m_noPicture;
    QLabel* m_credit;
    QLabel* m_build;
    QImage m_picture;
};
