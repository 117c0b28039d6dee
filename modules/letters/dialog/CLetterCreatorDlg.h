#pragma once
// The letter composer: the six template pages on the left, a live preview of the template
// on the right, a splitter between them, and Open (with its recent files), Save (with
// Save As), Apply and Cancel above the preview. It opens on the template already applied
// to the message, opens and saves template files, and on Apply writes the template into
// the message's document.
#include "foundation/CResizableDialog.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "modules/letters/dialog/MruList.h"
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/pages/CHTMLDocHostUIHandler.h"

#include <QTimer>

class CHtmlEditCtrl2;
class CLetterCreatorPage;
class CResizableSheetNonModal;
class CSplitterControl;
class CTrackLookButton;
class CTrackSelectButton;
class QMenu;

class CLetterCreatorDlg : public CResizableDialog {
    Q_OBJECT
    // For those who hold the dialog only as a widget (the module's callers).
    Q_PROPERTY(bool ready READ IsReady NOTIFY Ready)
public:
    enum Command {
        ID_OPEN = 32782, ID_SAVE = 1045, ID_SAVE_ITEM = 32783, ID_SAVE_AS = 32784, ID_SAVE_MENU = 1037,
        ID_RECENT_FILES = 1038, ID_PREVIEW = 1002, ID_SPLITTER = 2462,
    };
    static constexpr int kDefaultSplitterOffset = 27;
    // Where the splitter's left edge sits in the template and the x range it may take.
    static constexpr int kSplitterPlace = 363;
    static constexpr int kSplitterMinimum = 350;
    static constexpr int kSplitterMaximum = 700;
    static constexpr int kRecentFiles = 10;

    // message is the document of the mail being written, or null; workingFolder the folder
    // of the dialog's working files and of pictures a template brings.
    CLetterCreatorDlg(IHTMLDocument2* message, const QString& workingFolder, QWidget* parent = nullptr);
    ~CLetterCreatorDlg() override;

    // The folder with a trailing '/'.
    static QString NormaliseFolder(const QString& folder);

    QList<CLetterCreatorPage*> Pages() const { return m_pages; }
    LetterTemplate& Template() { return m_template; }
    CResizableSheetNonModal* Sheet() const { return m_sheet; }
    CHtmlEditCtrl2* Preview() const { return m_preview; }
    CSplitterControl* Splitter() const { return m_splitter; }
    CTrackLookButton* ApplyButton() const { return m_apply; }
    IHTMLDocument2* PreviewDocument() const { return m_previewDocument.Get(); }
    // The preview has loaded and the pages hold their settings.
    bool IsReady() const { return m_ready; }
    QString CurrentFile() const { return m_currentFile; }
    const MruList& RecentFiles() const { return m_recentFiles; }
    int SplitterOffset() const { return m_splitterOffset; }

    // The commands as their buttons and menus run them.
    void OnCommand(int id);
    // Loads a template file into the pages and the preview.
    void LoadFile(const QString& path);
    // Writes the current file; FALSE when there is none or writing failed (reported).
    BOOL WriteCurrentFile();
    // The splitter dragged by delta pixels.
    void MoveSplitter(int delta);
    bool IsModified() const;
    // The menus as they drop down (built translated; shown by their commands).
    QMenu* BuildSaveMenu();
    QMenu* BuildRecentMenu();

signals:
    void Ready();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void done(int result) override;

private:
    void BuildControls();
    void LoadPreview();
    void PollPreview();
    void SetCaption();
    // Asks for a template file name; empty when cancelled.
    QString AskSavePath(const QString& proposed);
    // Messages 433/434 (with 444 for a refused access); error is the system's errno.
    void ShowCreateError(const QString& path, DWORD code, int error);
    void OnSaveCommand();
    void OnSaveAs();
    // Asks for a name (proposed, or none) and writes the template there.
    void SaveToChosenFile(const QString& proposed);
    void OnOpen();
    void ShowMenuUnder(QMenu* menu, QWidget* button);

    HtmlPtr<IHTMLDocument2> m_message;
    HtmlPtr<IHTMLDocument2> m_previewDocument;
    QString m_workingFolder;
    LetterTemplate m_template;
    QList<CLetterCreatorPage*> m_pages;
    CResizableSheetNonModal* m_sheet = nullptr;
    CHtmlEditCtrl2* m_preview = nullptr;
    CSplitterControl* m_splitter = nullptr;
    CTrackSelectButton* m_open = nullptr;
    CTrackSelectButton* m_save = nullptr;
    CTrackLookButton* m_apply = nullptr;
    CTrackLookButton* m_cancel = nullptr;
    QString m_currentFile;
    MruList m_recentFiles;
    CHTMLDocHostUIHandler m_previewUi;
    QTimer m_previewTimer;
    QTimer m_snapshotTimer;
    int m_splitterOffset = 0;
    bool m_ready = false;
};
