#pragma once
// The suite's own message box: a notice or a Yes/No question with the icon of its kind or
// an animated picture, an optional link, an optional countdown that presses a button at
// zero, and an optional "don't show again" check box whose registry value (written at
// once when clicked) answers the box without showing it next time. It grows to fit its
// text, up to 600 pixels of text width and the height of the work area.
#include "foundation/CResizableDialog.h"
#include "foundation/RegistryAccess.h"

#include <QString>

#include <cstdint>

class CHyperLink;
class QCheckBox;
class QLabel;
class QMovie;
class QPushButton;
class QScrollArea;
class QTimer;

class CMessageBox : public CResizableDialog {
    Q_OBJECT
public:
    // Kinds: the icon of an error, question, warning or information; any other value the
    // application's icon; KIND_PICTURE an animated picture (SetPicture).
    static constexpr int KIND_ERROR = 16;
    static constexpr int KIND_QUESTION = 32;
    static constexpr int KIND_WARNING = 48;
    static constexpr int KIND_INFORMATION = 64;
    static constexpr int KIND_PICTURE = -1;
    // Buttons: one OK button, or Yes and No.
    static constexpr int BUTTONS_OK = 0;
    static constexpr int BUTTONS_YESNO = 4;
    // Where the suite keeps the answers of its boxes, under HKEY_CURRENT_USER.
    static constexpr LPCWSTR CONFIRMATIONS_KEY = CALVORO_MAIN_KEY u"\\Confirmations";

    explicit CMessageBox(QWidget* parent = nullptr);

    // A null caption means the application's name. The check box, when it has a text,
    // shows disabled and is bound to nothing.
    void SetMessage(const QString& text, const QString& caption, int kind, int buttons,
                    const QString& checkText);
    // The check box is bound to valueName under subKey of HKEY_CURRENT_USER (the
    // Confirmations key, as a rule "DONT_SHOW_" and the box's name).
    void SetMessageWithCheck(const QString& subKey, const QString& valueName, const QString& text,
                             const QString& caption, int kind, int buttons, const QString& checkText);
    // The stored value means "show" instead of "don't show".
    void SetInvertedCheck(BOOL inverted);
    void SetCenteredText();
    // With more than one second, a countdown on the button that will be pressed at zero:
    // OK (Yes) when okAtZero, else Cancel (No).
    void SetAutoClose(int seconds, BOOL okAtZero);
    // An animated picture from a module's resources (":/<dllName>/<resType>/<resId>", made
    // available by loading the module from the installation folder); sets KIND_PICTURE.
    void SetPicture(UINT resId, const QString& resType, const QString& dllName);
    void SetLink(const QString& text, const QString& target);

    // IDOK for OK or Yes, IDCANCEL for No, Cancel or closing. A stored answer gives IDOK
    // at once without showing anything.
    int DoModal() override;
    // Whether the stored answer keeps the box from showing.
    bool IsSuppressed() const;

protected:
    void OnInitDialog() override;
    void showEvent(QShowEvent* event) override;
    // One second of the countdown.
    void OnTimer();

private:
    void BuildControls();
    void ShowKindIcon();
    bool ShowPicture();
    void FitToText();
    void KeepInsideWorkArea();
    void OnCheckClicked(bool checked);
    QPushButton* CountdownButton() const;
    QString CountdownBaseText() const;

    QString m_text;
    QString m_caption;
    int m_kind = KIND_INFORMATION;
    int m_buttons = BUTTONS_OK;
    QString m_checkText;
    QString m_subKey;
    QString m_valueName;
    bool m_inverted = false;
    bool m_centered = false;
    int m_secondsLeft = 0;
    // When the countdown ends, on the clock's tick time.
    int64_t m_closeAtMs = 0;
    bool m_okAtZero = true;
    UINT m_pictureId = 0;
    QString m_pictureType;
    QString m_pictureModule;
    QString m_linkText;
    QString m_linkTarget;

    QLabel* m_icon = nullptr;
    QLabel* m_textLabel = nullptr;
    QScrollArea* m_textArea = nullptr;
    QWidget* m_linkRow = nullptr;
    CHyperLink* m_link = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_countdown = nullptr;
    QMovie* m_movie = nullptr;
};
