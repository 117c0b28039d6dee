#pragma once
// The live-update program: one run in one mode chosen by the command line, held to one
// running instance per user. "instalation_parse_files" merges the full list that the
// installation brought into the installed list; "verify" checks the sizes the full list
// gives against the servers; a leading non-zero number is the hidden background check,
// anything else the wizard. The background check and the wizard work on the three lists
// kept here: the full list, the installed list and the update list chosen from them.
#include "upgrade/CUpdateData.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;

namespace LiveUpdate {

class CUpdateApp {
public:
    enum class Mode { InstallationMerge, Verify, Background, Wizard };

    static constexpr const char* kInstanceLockName = "CV-LIVEUPD-034FA840-B10D-11D3-BC36-006067234423";
    static constexpr int kInstanceAttempts = 5;
    static constexpr int kInstanceRetryMs = 1500;

    // runWizard shows the wizard for the background check and the wizard mode; without
    // it those modes end after their list work.
    explicit CUpdateApp(std::function<void(CUpdateApp&)> runWizard = {});
    ~CUpdateApp();
    CUpdateApp(const CUpdateApp&) = delete;
    CUpdateApp& operator=(const CUpdateApp&) = delete;

    // The program's only application object.
    static CUpdateApp* Instance();
    static Mode ModeOf(const QString& argument);

    // Runs the mode of the command line's argument; the program ends afterwards.
    void InitInstance(const QString& argument);

    // Reads the lists anew and chooses the update list from them.
    void BuildUpdateList();
    // Merges the full list of the install folder ("Live_update.dat2") into its installed
    // list ("Live_update.dat"): files of the installation package only.
    static BOOL MergeInstalledList(const QString& installFolder);
    // Asks the servers for every listed file's size and shows each difference, then
    // "Verify done!".
    void VerifyDownloadSizes();
    // Stages the update list's files in order, each name shown on nameLine while it is
    // fetched; each staged file is recorded in the installed list. The first failure marks
    // its entry and ends the run: FALSE.
    BOOL StageUpdateList(QLabel* statusLine, QProgressBar* progressBar, QLabel* nameLine);

    CUpdateDataArray& FullList() { return m_fullList; }
    CUpdateDataArray& InstalledList() { return m_installedList; }
    CUpdateDataArray& UpdateList() { return m_updateList; }
    bool IsBackground() const;
    const QFont& TitleFont() const { return m_titleFont; }

private:
    void EmptyStagingFolder();
    void LoadLanguage();
    // The page captions' font: the face of language line 878 at this pixel height and
    // weight, with faces covering Central European letters behind it.
    void CreateTitleFont(int height, int weight);
    void RunBackgroundCheck();
    void RunWizardMode();
    bool IsOffered(const CUpdateData& entry, const QString& languageFile) const;
    void RecordInstalled(const CUpdateData& entry);

    std::function<void(CUpdateApp&)> m_runWizard;
    CUpdateDataArray m_fullList;
    CUpdateDataArray m_installedList;
    CUpdateDataArray m_updateList;
    // The highest installed version of each installed file name.
    QHash<QString, LONG> m_highestInstalled;
    QFont m_titleFont;
};

} // namespace LiveUpdate
