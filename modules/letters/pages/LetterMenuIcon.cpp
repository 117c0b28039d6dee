/*
 * Maps a menu command id to a small icon, either a standard picture of the application style or a
 * text mark painted by DrawnMark. Style and colours are read at the call, so an icon made earlier
 * does not follow a later change of theme. A caller must have a QApplication running, since style,
 * font and palette come from it.
 */
#include "modules/letters/pages/LetterMenuIcon.h"

#include "modules/letters/pages/CHTMLDocHostUIHandler.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
constexpr int kSaveCommand = 32783;
constexpr int kSaveAsCommand = 32784;

// The marks below fill these fields by position, so their order matters: {u"S", false, false,
// false, true} sets only strike. The text pointer is not owned and must stay valid while the mark
// is drawn, as a literal does.
struct Mark {
    const char16_t* text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

QIcon DrawnMark(const Mark& mark)
{
    QPixmap picture(16, 15);
    // A new pixmap holds undefined pixels; without the fill they would show around the mark.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QApplication::font();
    // A pixel size keeps the mark within the 15-pixel height whatever the application font's own
    // size is.
    font.setPixelSize(12);
    font.setBold(mark.bold);
    font.setItalic(mark.italic);
    font.setUnderline(mark.underline);
    font.setStrikeOut(mark.strike);
    painter.setFont(font);
    painter.setPen(QApplication::palette().color(QPalette::Text));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromUtf16(mark.text));
    return QIcon(picture);
}
} // namespace

QIcon LetterMenuIcon(int command)
{
    using Handler = CHTMLDocHostUIHandler;
    const QStyle* style = QApplication::style();
    switch (command) {
    case Handler::ID_UNDO: return style->standardIcon(QStyle::SP_ArrowBack);
    case Handler::ID_REDO: return style->standardIcon(QStyle::SP_ArrowForward);
    case Handler::ID_PICTURE: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case kSaveCommand: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case kSaveAsCommand: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case kRecentFileIcon: return style->standardIcon(QStyle::SP_FileIcon);
    case Handler::ID_CUT: return DrawnMark({u"\u2702"});
    case Handler::ID_COPY: return DrawnMark({u"\u2750"});
    case Handler::ID_PASTE: return DrawnMark({u"\u21A7"});
    case Handler::ID_SELECT_ALL: return DrawnMark({u"\u25A3"});
    case Handler::ID_HYPERLINK: return DrawnMark({u"@", false, false, true});
    case Handler::ID_LINE: return DrawnMark({u"\u2014", true});
    case Handler::ID_BOLD: return DrawnMark({u"B", true});
    case Handler::ID_ITALIC: return DrawnMark({u"I", false, true});
    case Handler::ID_UNDERLINE: return DrawnMark({u"U", false, false, true});
    case Handler::ID_STRIKE: return DrawnMark({u"S", false, false, false, true});
    // An italic T struck through, which sets it apart from the upright struck S of ID_STRIKE.
    case Handler::ID_REMOVE_FORMAT: return DrawnMark({u"T", false, true, false, true});
    case Handler::ID_INDENT: return DrawnMark({u"\u21E5"});
    case Handler::ID_OUTDENT: return DrawnMark({u"\u21E4"});
    case Handler::ID_SUPERSCRIPT: return DrawnMark({u"x\u00B2"});
    case Handler::ID_SUBSCRIPT: return DrawnMark({u"x\u2082"});
    case Handler::ID_PARAGRAPH: return DrawnMark({u"\u00B6"});
    case Handler::ID_LINE_BREAK: return DrawnMark({u"\u21B5"});
    // An unknown id yields a null icon, so the menu entry simply has no picture.
    default: return QIcon();
    }
}
