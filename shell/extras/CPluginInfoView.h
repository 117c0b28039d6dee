#pragma once
// A small browser window that shows a file or a web page: plug-in information, a crash
// report before it is sent, filter help. A file that is not an HTML document is shown as
// text, so its content can never become markup; nothing in it runs scripts. The window
// keeps its placement in "POS_HTML_preview".
#include "foundation/CResizableDialog.h"

#include <QIcon>

class CWebBrowser2;

class CPluginInfoView : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int BROWSER_ID = 1165;

    // fileOrUrl: a local path or an http(s) address. A null icon gives the program's icon.
    CPluginInfoView(const QString& fileOrUrl, const QString& caption, const QIcon& icon, QWidget* parent = nullptr);

    CWebBrowser2* Browser() const { return m_browser; }

protected:
    void OnInitDialog() override;

private:
    void Navigate();

    QString m_target;
    CWebBrowser2* m_browser;
};
