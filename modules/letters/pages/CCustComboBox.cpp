/*
 * Lists the system's font families through Fontconfig and draws each in its own face. RequestFill
 * only posts an event; event() recognises it when the event loop delivers it and calls Fill, which
 * rebuilds the list, restores the previous choice by name and emits Filled. Until then a lookup by
 * name works on the old list, which is empty at first.
 */
#include "modules/letters/pages/CCustComboBox.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <memory>

namespace {
// Qt leaves the types from QEvent::User, 1000, up to 65535 to applications; 0x47B is 1147, which
// gives type 2147.
const QEvent::Type kFillEvent = QEvent::Type(QEvent::User + CCustComboBox::WM_FILL_FONTS);

// Draws each face name in its own face.
class FaceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class is not called, so the background, the highlight and the text all have to be
    // drawn here. The text starts 2 pixels in from the left edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        QFont font(index.data().toString());
        font.setPointSize(CCustComboBox::kItemPointSize);
        painter->setFont(font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    }
};

bool IsOutlineFormat(const QByteArray& format)
{
    // TrueType and OpenType (with TrueType or CFF outlines) faces.
    return format == "TrueType" || format == "CFF";
}
} // namespace

CCustComboBox::CCustComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new FaceDelegate(this));
}

void CCustComboBox::RequestFill()
{
    m_plain = false;
    // The event queue takes ownership of the event and deletes it, so it has to be allocated with
    // new.
    QCoreApplication::postEvent(this, new QEvent(kFillEvent));
}

bool CCustComboBox::event(QEvent* event)
{
    if (event->type() == kFillEvent) {
        Fill();
        return true;
    }
    return QComboBox::event(event);
}

QStringList CCustComboBox::ScalableFaces()
{
    QStringList faces;
    FcConfig* config = FcConfigGetCurrent();
    // The pattern, object set and font set belong to this function and are released by
    // Fontconfig's own destroy functions on every return; the current configuration is not ours to
    // destroy.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr), &FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(FcFontList(config, pattern.get(), objects.get()),
                                                                &FcFontSetDestroy);
    if (!set)
        return faces;
    for (int i = 0; i < set->nfont; ++i) {
        // Both strings point into the font set and live as long as it does; fromUtf8 makes the
        // copy that is returned.
        FcChar8* format = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch
            || FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        if (!IsOutlineFormat(QByteArray(reinterpret_cast<const char*>(format))))
            continue;
        const QString face = QString::fromUtf8(reinterpret_cast<const char*>(family));
        // One family can come back more than once, for example in both formats; the first spelling
        // found is kept.
        if (!faces.contains(face, Qt::CaseInsensitive))
            faces << face;
    }
    faces.sort(Qt::CaseInsensitive);
    return faces;
}

void CCustComboBox::Fill()
{
    // clear() also drops the current text, so it is saved beforehand.
    const QString selected = currentText();
    clear();
    addItems(ScalableFaces());
    m_filled = true;
    if (!selected.isEmpty())
        SelectFontByName(selected);
    emit Filled();
}

// setCurrentIndex does not emit activated, so handlers waiting for the user's choice do not run.
int CCustComboBox::SelectFontByName(const QString& name)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

// With no selection face is left untouched, so a caller can keep its previous value.
int CCustComboBox::GetSelectedFont(QString& face) const
{
    const int index = currentIndex();
    if (index >= 0)
        face = itemText(index);
    return index;
}
