#pragma once
// Upgrade's wizard with its three pages and its configuration dialog, for one run of the
// program; Run shows it (hidden in a background run) until it ends.
#include "upgrade/wizard/CConfigureDialog.h"
#include "upgrade/wizard/CWizard.h"

#include <memory>

namespace LiveUpdate {

class CFinishPage;
class CUpdateApp;
class CUpdatePage;
class CWelcomePage;

class UpdateWizard {
public:
    explicit UpdateWizard(CUpdateApp& app);
    ~UpdateWizard();

    // ID_WIZFINISH or IDCANCEL.
    int Run();
    // The program's wizard run, as the application object asks for it.
    static void RunFor(CUpdateApp& app);

    CWizard& Sheet() { return *m_sheet; }
    CConfigureDialog& Configuration() { return m_configuration; }
    CWelcomePage* Welcome() const { return m_welcome; }
    CUpdatePage* Update() const { return m_update; }
    CFinishPage* Finish() const { return m_finish; }

private:
    CConfigureDialog m_configuration;
    std::unique_ptr<CWizard> m_sheet;
    CWelcomePage* m_welcome;
    CUpdatePage* m_update;
    CFinishPage* m_finish;
};

} // namespace LiveUpdate
