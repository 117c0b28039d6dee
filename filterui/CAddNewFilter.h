#pragma once
// The editor of one mail filter: the string, where it is looked for, case, and what
// happens to a message that holds it, with the forwarding, reply and time-limit details
// and the general rating rules one click away. It works on the program's working rule
// g_editFilter; g_bNewFilter makes it start from the choices of the last new filter.
#include "filterui/CAddNewFilterMore.h"
#include "filterui/CFilterAutoResponseDialog.h"
#include "filterui/CFilterTimeLimit.h"
#include "foundation/CResizableDialog.h"
#include "mail/filters/CSpamFilter.h"

#include <QString>

#include <map>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

extern CSpamFilter g_editFilter;
extern BOOL g_bNewFilter;

class CAddNewFilter : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kShortString = 6;

    explicit CAddNewFilter(QWidget* parent = nullptr);

    // The chosen values and the details' dialogs copied into the filter (its use count and
    // last use stay).
    void StoreResultsTo(CSpamFilter& filter) const;

    // The message the filter is made from; header and body hold its bytes one per
    // character of the system code page.
    QString sPresetSubject;
    QString sPresetFrom;
    QString sPresetHeader;
    QString sPresetBody;

    int nRatingResult = 0;
    int nMatchResult = CSpamFilter::MatchFrom;
    int nActionResult = CSpamFilter::ActionIgnore;
    BOOL bCaseResult = 0;
    QString sTextResult;

    CAddNewFilterMore m_more;
    CFilterAutoResponseDialog m_response;
    CFilterTimeLimit m_timeLimit;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void FillDevices();
    void SelectAction(int action);
    void SelectMatch(int match);
    void OnActionChosen();
    void OnMatchClicked(int match);
    void OnTextEdited();
    void ShowPreview(int match);
    QString PreviewText(int match) const;
    void OpenGeneralRules();

    QLineEdit* m_text;
    QCheckBox* m_case;
    QButtonGroup* m_matches;
    QButtonGroup* m_actions;
    QComboBox* m_device;
    QComboBox* m_rating;
    QPushButton* m_ok;
    QPushButton* m_forwardDetails;
    QPushButton* m_replyDetails;
    QPushButton* m_ratingRules;
    std::map<int, QPushButton*> m_previews;
};
