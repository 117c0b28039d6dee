#pragma once
// The search of the local folders: texts in From, To, Subject and the body, attachments,
// size and date bounds, over one folder, a group of folders or all of them. Header texts
// are tested on the folder indexes; body texts come from each folder's search-text cache,
// which grows the first time a message's text is needed and is saved with the index.
// The search runs on the window thread and lets window events run after every row, so
// Stop stays usable; results found so far stay listed and grown caches are saved.
#include "foundation/CComboHistory.h"
#include "foundation/CResizableDialog.h"
#include "mail/store/CCachedEmail.h"
#include "mail/store/FolderSearch.h"
#include "mailui/CUserDefMailFolders.h"
#include "mailui/folders/FolderListRows.h"

#include <array>
#include <memory>
#include <vector>

class CEmailFolderCache;
class CListCtrlExtra;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

class CEmailFindDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int HISTORY_ENTRIES = 10;
    static constexpr int SIZE_VALUE_MIN = 1;
    static constexpr int SIZE_VALUE_MAX = 999999999;
    // Result columns.
    enum { COL_FOLDER, COL_FROM, COL_SUBJECT, COL_SIZE, COL_ATTACHMENTS, COL_DATE };

    // An empty folder text takes the last choice ("_FIND_FOLDER", "_FIND_ISUSER"), and
    // without one all folders; a given text comes with its own user-folder flag.
    CEmailFindDlg(const QString& folderText, bool userFolder, QWidget* parent = nullptr);
    ~CEmailFindDlg() override;

    // Whether the search saved any folder's caches (the opener then reloads its folder).
    bool CachesSaved() const { return m_cachesSaved; }
    bool IsSearching() const { return m_searching; }
    QString FolderText() const;
    bool UserFolderFlag() const { return m_userFolder; }
    // Sets the folder as the chooser would.
    void SetFolderChoice(const QString& text, bool userFolder);
    const std::vector<CCachedEmail>& Results() const { return m_results; }
    CListCtrlExtra* ResultList() const { return m_list; }
    // What a result column compares: found rows by one field.
    struct ResultSort {
        const std::vector<CCachedEmail>* results = nullptr;
        FolderSortField field = FolderSortField::Size;
    };

    // The criteria the controls hold now.
    FolderSearchCriteria Criteria() const;
    // The folder-column text of a folder identifier ("CV_sent" gives "sent", a user
    // folder its name).
    static QString FolderColumnText(const QString& folder);

    void OnFindNow();
    void OnStop();
    void OnNewSearch();
    void OpenSelectedResult();

signals:
    // After each examined row, for the window's own progress and for scripts.
    void RowExamined(int examined, int total);

protected:
    void OnInitDialog() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ChooseFolder();
    void SetSearching(bool searching);
    void AddResults(const CEmailFolderCache& index, const QList<int>& found);
    void AutoSizeResults();
    void SetAdvancedCollapsed(bool collapsed);

    QLineEdit* m_searchIn = nullptr;
    std::array<QComboBox*, 4> m_texts{};
    std::array<std::unique_ptr<CComboHistory>, 4> m_histories;
    QCheckBox* m_afterCheck = nullptr;
    QDateTimeEdit* m_after = nullptr;
    QCheckBox* m_beforeCheck = nullptr;
    QDateTimeEdit* m_before = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QCheckBox* m_attachments = nullptr;
    QCheckBox* m_sizeCheck = nullptr;
    QSpinBox* m_size = nullptr;
    QRadioButton* m_kb = nullptr;
    QRadioButton* m_mb = nullptr;
    QToolButton* m_advancedHeader = nullptr;
    QWidget* m_advanced = nullptr;
    CListCtrlExtra* m_list = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_findNow = nullptr;
    QPushButton* m_newSearch = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_close = nullptr;

    QString m_presetText;
    bool m_userFolder = false;
    bool m_stop = false;
    bool m_searching = false;
    bool m_cachesSaved = false;
    std::vector<CCachedEmail> m_results;
    std::array<ResultSort, 2> m_resultSorts{};
    CUserDefMailFolders m_folders;
};
