#pragma once
// One page of the first-run wizard: a short text and one large button that opens the
// matching settings. When the page becomes current it sets the wizard's buttons.
#include <QWizardPage>

class CTrackLookButton;

class ConfWizardPage : public QWizardPage {
    Q_OBJECT
public:
    // The wizard's buttons, as a set of these.
    static constexpr int PSWIZB_BACK = 1;
    static constexpr int PSWIZB_NEXT = 2;
    static constexpr int PSWIZB_FINISH = 4;
    static constexpr int BUTTON_ID = 1482;

    int WizardButtons() const { return m_wizardButtons; }
    // What the page sets when it becomes current (the wizard calls it after its own update).
    void OnSetActive();
    CTrackLookButton* Button() const { return m_button; }

protected:
    // text, buttonText: language references ("$98 ..."); the icon of the main program.
    ConfWizardPage(const QString& text, const QString& buttonText, unsigned iconId, int iconWidth, int iconHeight,
                   int wizardButtons, QWidget* parent);

    virtual void OnButton() = 0;

private:
    CTrackLookButton* m_button;
    int m_wizardButtons;
};
