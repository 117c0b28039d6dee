#pragma once
// "Message sent": the recipients of the message just sent that the address book does not
// know yet, each with a ticked check box, and the standing choice of what to do after a
// send (ask, add all, never add). OK adds the ticked ones.
#include "foundation/CResizableDialog.h"

#include <QStringList>

#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;

class CEmailAddToBook : public CResizableDialog {
    Q_OBJECT
public:
    // "AFTER_SEND_AB": 0 ask, 1 add all without asking, 2 never add and never ask.
    enum Choice { ASK = 0, ADD_ALL = 1, DO_NOT_ADD = 2 };

    // recipients: display name and address, alternating.
    CEmailAddToBook(const QStringList& recipients, QWidget* parent = nullptr);

    const std::vector<QCheckBox*>& RecipientBoxes() const { return m_boxes; }
    QPushButton* OkButton() const { return m_ok; }
    QRadioButton* ChoiceButton(int choice) const { return m_choices[size_t(choice)]; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnCommand();

    QStringList m_recipients;
    int m_choice;
    std::vector<QCheckBox*> m_boxes;
    std::vector<QRadioButton*> m_choices;
    QWidget* m_boxArea = nullptr;
    QPushButton* m_ok = nullptr;
};

// After a send: offers, adds or ignores the recipients the address book does not know,
// as "AFTER_SEND_AB" says.
void ShowAddToBookAfterSend(const QStringList& recipients, QWidget* parent);
