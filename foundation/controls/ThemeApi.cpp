#include "foundation/controls/ThemeApi.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

struct ThemeData {
    QPointer<QWidget> widget;
    bool toolbar = false;
};

namespace {
bool g_themed = true;

QStyle::State StyleState(int state)
{
    QStyle::State flags = QStyle::State_Enabled;
    switch (state) {
    case ThemeApi::STATE_HOT:
        flags |= QStyle::State_MouseOver | QStyle::State_Raised;
        break;
    case ThemeApi::STATE_PRESSED:
        flags |= QStyle::State_Sunken | QStyle::State_MouseOver;
        break;
    case ThemeApi::STATE_DISABLED:
        flags &= ~QStyle::State_Enabled;
        break;
    case ThemeApi::STATE_CHECKED:
        flags |= QStyle::State_On;
        break;
    default:
        break;
    }
    return flags;
}
} // namespace

BOOL ThemeApi::IsAppThemed()
{
    return g_themed && QApplication::style() != nullptr;
}

void ThemeApi::SetAppThemed(BOOL themed)
{
    g_themed = themed != FALSE;
}

HTHEME ThemeApi::OpenThemeData(QWidget* widget, const QString& className)
{
    if (!IsAppThemed() || widget == nullptr)
        return nullptr;
    if (className.compare(QLatin1String("TOOLBAR"), Qt::CaseInsensitive) == 0)
        return new ThemeData{widget, true};
    if (className.compare(QLatin1String("BUTTON"), Qt::CaseInsensitive) == 0)
        return new ThemeData{widget, false};
    return nullptr;
}

HRESULT ThemeApi::CloseThemeData(HTHEME theme)
{
    if (theme == nullptr)
        return E_FAIL;
    delete theme;
    return S_OK;
}

HRESULT ThemeApi::DrawThemeBackground(HTHEME theme, QPainter& painter, int part, int state, const QRect& rect)
{
    if (theme == nullptr || theme->widget.isNull())
        return E_FAIL;
    QWidget* widget = theme->widget;
    QStyle* style = widget->style();
    if (theme->toolbar && (part == TP_SEPARATOR || part == TP_SEPARATORVERT)) {
        QStyleOption option;
        option.initFrom(widget);
        option.rect = rect;
        // A vertical separator part stands between buttons laid out in a row.
        option.state = StyleState(state);
        if (part == TP_SEPARATOR)
            option.state |= QStyle::State_Horizontal;
        else
            option.state &= ~QStyle::State_Horizontal;
        style->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, widget);
        return S_OK;
    }
    if (theme->toolbar && part == TP_BUTTON) {
        QStyleOptionToolButton option;
        option.initFrom(widget);
        option.rect = rect;
        option.state = StyleState(state) | QStyle::State_AutoRaise;
        // A toolbar button shows its panel only when hot, pressed or checked.
        if (state != STATE_NORMAL && state != STATE_DISABLED)
            style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, widget);
        return S_OK;
    }
    if (!theme->toolbar && part == BP_PUSHBUTTON) {
        QStyleOptionButton option;
        option.initFrom(widget);
        option.rect = rect;
        option.state = StyleState(state);
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
        return S_OK;
    }
    return E_FAIL;
}
