#include "modules/letters/pagebase/CFoliosetApp.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"

namespace {
constexpr int kApplicationNameLine = 1881;
QString g_name;
} // namespace

void CFoliosetApp::InitInstance()
{
    CLang& lang = Lang();
    if (lang.GetCount() == 0) {
        QString path;
        if (ReadRegString(u"szLanguagePath", path, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
            lang.Load(path.replace(u'\\', u'/'));
    }
    g_name = lang.GetText(kApplicationNameLine);
}

QString CFoliosetApp::Name()
{
    return g_name;
}

CLang& CFoliosetApp::Lang()
{
    static CLang lang;
    return lang;
}

QString CFoliosetApp::Text(int line)
{
    return Lang().GetText(line);
}

QString CFoliosetApp::Text(int line, const QString& english)
{
    const QString text = Lang().GetText(line);
    return text.isEmpty() ? english : text;
}

BOOL CFoliosetApp::TranslateWindow(QWidget* window)
{
    return TranslateWindowTexts(window, [](int line) { return Lang().GetText(line); });
}
