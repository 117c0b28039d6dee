#pragma once
// The forwarding details of a filter or a general rule: split the message into parts, keep
// its formatting, or forward only excerpts around a text. The general rules forward whole
// messages only, so their mode switches the excerpt part off.
#include "foundation/CResizableDialog.h"

#include <QString>

class CSpamFilter;
class QCheckBox;
class QLabel;
class QLineEdit;
class RangeCheckedSpinBox;

class CAddNewFilterMore : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPartsMin = 1;
    static constexpr int kMaxPartsMax = 50;
    static constexpr int kExcerptMin = 5;
    static constexpr int kExcerptMax = 9999;
    static constexpr int kDefaultExcerpt = 100;

    explicit CAddNewFilterMore(QWidget* parent = nullptr);

    void SetGeneralRuleMode(bool on) { m_generalRuleMode = on; }
    void LoadFrom(const CSpamFilter& filter);
    void StoreTo(CSpamFilter& filter) const;

    BOOL bForwardWholeSplit = 0;
    int nMaxParts = 0;
    BOOL bKeepFormatting = 0;
    int nExcerptAfter = 0;
    int nExcerptBefore = 0;
    BOOL bExcerptCaseSensitive = 0;
    BOOL bForwardExcerpt = 0;
    QString sExcerptText;
    BOOL bForwardAllOccurrences = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateEnabling();

    bool m_generalRuleMode = false;
    QCheckBox* m_split;
    RangeCheckedSpinBox* m_parts;
    QLabel* m_partsLabel;
    QLabel* m_partsAfter;
    QCheckBox* m_keepFormatting;
    RangeCheckedSpinBox* m_after;
    RangeCheckedSpinBox* m_before;
    QLabel* m_beforeLabel;
    QLabel* m_afterLabel;
    QCheckBox* m_excerptCase;
    QCheckBox* m_excerpt;
    QLineEdit* m_excerptText;
    QCheckBox* m_allOccurrences;
};
