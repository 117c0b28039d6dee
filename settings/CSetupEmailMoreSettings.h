#pragma once
// An account's "More settings": a modal sheet of three pages (ports and sound, tray-icon
// colours, SMTP authentication), or the SMTP authentication page alone for a caller that
// only needs an SMTP login. The pages' values outlive each run; every run shows them
// anew. A page the user leaves for another keeps what it shows, as does OK for every page
// that was shown; Cancel drops only the page shown at that moment.
#include "foundation/CResizableDialog.h"
#include "settings/CSetupEmailMoreColors.h"
#include "settings/CSetupEmailMorePassword.h"
#include "settings/CSetupEmailMoreSounds.h"

class EmailAccountSettings;
class QTabWidget;

class CSetupEmailMoreSettings : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int PAGE_BASIC = 0;
    static constexpr int PAGE_COLORS = 1;

    CSetupEmailMoreSettings();

    // Ports, TLS switches, cache flag, SMTP login switches and user name; unless import,
    // also the sound, download switch, colours, SMTP password and CRAM-MD5 switch.
    void LoadFromAccount(const EmailAccountSettings& account, BOOL bImport);
    void SetSmtpOnly() { m_bSmtpOnly = 1; }
    BOOL IsSmtpOnly() const { return m_bSmtpOnly; }

    // Shows the values and opens on m_nStartPage; DoModal does this before it runs.
    void PrepareRun();
    int DoModal() override;

    QTabWidget* Tabs() const { return m_tabs; }

    int m_nStartPage = PAGE_BASIC;
    CSetupEmailMoreSounds m_basic;
    CSetupEmailMoreColors m_colors;
    CSetupEmailMorePassword m_password;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnTabChanged(int tab);
    QWidget* PageAt(int tab) const;
    BOOL StorePage(QWidget* page);

    BOOL m_bSmtpOnly = 0;
    QTabWidget* m_tabs = nullptr;
    int m_nCurrentTab = -1;
    bool m_shown[3] = {};
};
