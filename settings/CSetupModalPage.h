#pragma once
// The base of every settings page. A page describes its state as one text made of the
// check states and texts of chosen controls (found by their ids, the object names) plus
// whatever extra state it adds, keeps that text as a snapshot when it opens and after every
// successful Apply, and compares: the Apply button is enabled only while the two differ,
// Enter in the settings window applies through it, and leaving a changed page asks whether
// to save first.
//
// Every command of a page's controls (a click, an edit, a choice) posts WM_SETTINGS_CHANGED
// to the page, so the comparison runs after the command has taken effect. The Apply button
// runs OnApply; only when that reports the settings saved does the posted message take the
// new snapshot, so a failed save leaves Apply enabled and the change still counts as unsaved.
#include "foundation/CResizableDialog.h"
#include "platform/WindowHandle.h"

#include <QString>

class QPushButton;

class CSetupModalPage : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr UINT WM_SETTINGS_CHANGED = WM_USER + 70;

    // templateId names the page's layout; 0 for a page that only wraps another window.
    explicit CSetupModalPage(UINT templateId, QWidget* parent = nullptr);
    CSetupModalPage();
    ~CSetupModalPage() override;

    UINT TemplateId() const { return m_templateId; }
    HWND GetSafeHwnd() const { return m_window.Handle(); }

    // Enter in the settings window: TRUE when the page took it (the window stays open).
    virtual BOOL ApplyOnOk() = 0;
    // State that no single tracked control shows (list contents, colours, order of items).
    virtual QString GetExtraState() const;

    QString GetStateString() const;
    void TakeSnapshot();
    BOOL IsModified() const;
    void RestorePreviousSnapshot();
    // Enables the control applyId while the page is modified and disables it otherwise.
    void UpdateApplyButton(int applyId);

    // The page is about to be replaced by another: when it holds unsaved changes, asks
    // whether to save them and, on Yes, applies. Not called when the whole settings window
    // closes, which drops unapplied changes.
    void AskToSaveBeforeLeaving();

    // The control with that id, or null.
    QWidget* GetDlgItem(int id) const;

    static QString IntToText(int value);
    static void AppendInt(QString& text, int value);

protected:
    // Sets the controls whose check state and whose text count; the tables are the page's
    // static data.
    void SetTrackedControls(const int* checks, int checkCount, const int* texts, int textCount);
    // The Apply button's id (0 for a page without one).
    void SetApplyButton(int applyId) { m_applyId = applyId; }
    int ApplyButtonId() const { return m_applyId; }
    // Writes the page's settings; FALSE (after telling the user in the page's words) when
    // they could not all be saved.
    virtual BOOL OnApply();
    // The usual ApplyOnOk of a page with an Apply button: posts the Apply command while the
    // button is enabled and takes the key.
    BOOL PostApplyCommand();
    // The page's caption strip (control 1073 unless given) in the larger bold caption font.
    QWidget* AddPageCaption(const QString& textRef, const QString& id = QStringLiteral("1073"));
    // The page's Apply button ("Apply changes", the id SetApplyButton gave), disabled until
    // the page changes.
    QPushButton* AddApplyButton();
    // OnApply's ending: tells the user when the settings could not all be written.
    BOOL ReportSaved(bool saved);
    // A command of one of the page's controls.
    virtual void OnCommand(int id);

    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectCommands();
    void OnApplyButton();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId = 0;
    const int* m_pTrackedChecks = nullptr;
    int m_nTrackedChecks = 0;
    const int* m_pTrackedTexts = nullptr;
    int m_nTrackedTexts = 0;
    int m_applyId = 0;
    bool m_commandsConnected = false;
    QString m_strSnapshot;
    QString m_strPrevSnapshot;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};
