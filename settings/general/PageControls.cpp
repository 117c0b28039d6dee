#include "settings/general/PageControls.h"

#include "foundation/RegistryAccess.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QCheckBox>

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

int MainKeyInt(LPCWSTR name, int defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
