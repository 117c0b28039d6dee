/*
 * Builds the controls of the settings pages and names them with their control ids in decimal, so
 * that pages can find them again with findChild. A control belongs to the parent it is given, so
 * Qt deletes the two together and the pages can keep plain pointers. Texts are passed on as UTF-8
 * language-line references and are not translated here. MainKeyInt stands apart and reads a number
 * from the main key.
 */
#include "settings/general/PageControls.h"

#include "foundation/RegistryAccess.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {
// The text of a wrapping check box: a click on it is a click on the box.
class CheckBoxText : public QLabel {
public:
    CheckBoxText(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent), m_box(box)
    {
        setWordWrap(true);
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // click() rather than setChecked() makes the box emit clicked as if it had been hit
        // itself, so whatever handles the box's clicks also runs for its text.
        if (m_box->isEnabled())
            m_box->click();
    }

private:
    QCheckBox* m_box;
};
} // namespace

QWidget* NewWrappingCheckBox(QWidget* parent, int id, const char* textRef)
{
    auto* row = new QWidget(parent);
    auto* box = new QCheckBox(row);
    box->setObjectName(QString::number(id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addWidget(new CheckBoxText(QString::fromUtf8(textRef), box, row), 1);
    // The id is on the box inside, not on the row: put the row into the layout and get the box
    // with row->findChild<QCheckBox*>().
    return row;
}

QCheckBox* NewCheckBox(QWidget* parent, int id, const char* textRef)
{
    auto* check = new QCheckBox(QString::fromUtf8(textRef), parent);
    check->setObjectName(QString::number(id));
    return check;
}

CTrackLookButton* NewIconButton(QWidget* parent, int id, const char* textRef, UINT iconId, int width, int height)
{
    auto* button = new CTrackLookButton(QString::fromUtf8(textRef), parent);
    button->setObjectName(QString::number(id));
    button->SetIcon(iconId, width, height);
    return button;
}

QPushButton* NewButton(QWidget* parent, int id, const char* textRef)
{
    auto* button = new QPushButton(QString::fromUtf8(textRef), parent);
    button->setObjectName(QString::number(id));
    // Otherwise Enter in a text field of a dialog could press this button.
    button->setAutoDefault(false);
    return button;
}

QRadioButton* NewRadioButton(QWidget* parent, int id, const char* textRef)
{
    auto* radio = new QRadioButton(QString::fromUtf8(textRef), parent);
    radio->setObjectName(QString::number(id));
    return radio;
}

QLabel* NewLabel(QWidget* parent, int id, const char* textRef)
{
    auto* label = new QLabel(QString::fromUtf8(textRef), parent);
    if (id != 0)
        label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    return label;
}

QLineEdit* NewLineEdit(QWidget* parent, int id, bool digitsOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // The pattern also accepts an empty field and digits without limit, so whoever reads the text
    // must still check the number and its range.
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

int MainKeyInt(LPCWSTR name, int defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
