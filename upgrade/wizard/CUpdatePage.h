#pragma once
// The wizard's second page: the files offered with their titles, versions and sizes. Next
// fetches them one after the other into the staging folder with the run's progress and an
// Abort button; the first file that fails ends the run and carries the error icon, and
// Next tries the whole list again. A background run presses Next by itself and ends the
// wizard after a failure. A right click or a double click on a file tells what is new in it.
#include "upgrade/wizard/CLiveUpdatePage.h"

class QProgressBar;

namespace LiveUpdate {

class CListCtrlUpdate;

class CUpdatePage : public CLiveUpdatePage {
    Q_OBJECT
public:
    static constexpr int ID_LIST = 1000;
    static constexpr int ID_PROGRESS = 1002;
    static constexpr int ID_STATUS = 1003;
    static constexpr int ID_NEXT_TEXT = 1005;
    static constexpr int ID_FILE_NAME = 1006;
    static constexpr int ID_ABORT = 1007;
    // Commands of the list's menus.
    enum : UINT { ID_MORE_INFO = 1, ID_DEFAULT_COLUMNS = 2, ID_AUTO_SIZE_COLUMNS = 3 };
    static constexpr DWORD MORE_INFO_OPTIONS = 0x1840;
    static constexpr int MORE_INFO_TIMEOUT_MS = 30000;

    explicit CUpdatePage(CUpdateApp& app, QWidget* parent = nullptr);

    BOOL OnSetActive() override;
    int OnWizardNext() override;

    // Rebuilds the rows from the update list.
    void FillList();
    // The tray menu's Exit: the run stops and the wizard is cancelled.
    void PostAbortAndCancel();
    // The list's menus and its balloon, by the point in the list's viewport.
    void OnListRightClick(const QPoint& point);
    void ShowMoreInfo(int row, const QPoint& globalPoint);
    void OnColumnCommand(UINT command);

    CListCtrlUpdate* List() const { return m_list; }
    QLabel* NextText() const { return m_nextText; }
    QLabel* FileName() const { return m_fileName; }
    QLabel* StatusLine() const { return m_status; }
    QProgressBar* Progress() const { return m_progress; }
    CTrackLookButton* AbortButton() const { return m_abort; }
    // The information balloon on the screen, while it is.
    QWidget* Balloon() const { return m_balloon; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnReady();
    void FitColumns();
    void SetEnlarged(bool enlarged);
    // The pictures of the rows: the error icon, then each entry's installed file's icon.
    void BuildImages();
    static int CompareDownloadSize(LPARAM item1, LPARAM item2, LPARAM sortRecord);

    CListCtrlUpdate* m_list;
    QLabel* m_nextText;
    QLabel* m_fileName;
    QLabel* m_status;
    QProgressBar* m_progress;
    CTrackLookButton* m_abort;
    std::vector<int> m_images;
    bool m_enlarged = false;
    bool m_readyPosted = false;
    QPointer<QWidget> m_balloon;
};

} // namespace LiveUpdate
