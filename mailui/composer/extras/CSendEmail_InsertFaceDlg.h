#pragma once
// "Select emoticon to insert:": a page of every picture of the emoticon folders, the most
// used first; a click on one chooses it, counts one more use of it and closes with OK.
#include "foundation/CResizableDialog.h"
#include "mailui/composer/extras/EmoticonIndex.h"

#include <QUrl>

class CWebBrowser2;

class CSendEmail_InsertFaceDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CSendEmail_InsertFaceDlg(QWidget* parent = nullptr);
    ~CSendEmail_InsertFaceDlg() override;

    // The chosen picture's path.
    QString GetSelectedEmoticon() const { return m_strSelected; }
    // Its file address, which names the file whole also when its name is no UTF-8 text:
    // the form to put into a page.
    QUrl GetSelectedEmoticonUrl() const { return m_selectedUrl; }

    // The page file in "Temp Files" while the dialog is open; removed when it closes.
    QString IndexPath() const { return m_strIndexPath; }
    CWebBrowser2* Browser() const { return m_browser; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void WriteIndexPage();
    void OnLinkClicked(const QUrl& url);
    void RemoveIndexPage();

    CWebBrowser2* m_browser;
    EmoticonIndex m_index;
    QString m_strIndexPath;
    QString m_strSelected;
    QUrl m_selectedUrl;
};
