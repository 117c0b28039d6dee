#pragma once
// The options sheet's page of common misspellings: pairs of an incorrect and a correct
// word in a list whose last row, "(New)", takes a new pair as soon as one is typed. The
// file is read when the page is first shown and written back only when it was.
#include "foundation/controls/CResizablePage.h"

#include <QList>
#include <QPair>
#include <QString>

class QLineEdit;
class QTableWidget;
class SpellCharClasses;

class CPrPgeSpellOptions_Common : public CResizablePage {
    Q_OBJECT
public:
    CPrPgeSpellOptions_Common(const QString& caption, QString path, const SpellCharClasses& page,
                              QWidget* parent = nullptr);

    BOOL OnSetActive() override;

    // The edits into the selected row (the "(New)" row when none is selected).
    virtual void UpdateSelectedRow();
    // The selected row into the edits.
    virtual void ShowSelectedRow();
    virtual void AddRow(const QString& incorrect, const QString& correct);
    // Reads the file into sorted rows and the "(New)" row; an unreadable file gives only that.
    virtual void LoadList();
    // Writes the rows but "(New)" as "incorrect=correct" lines under a temporary name that
    // then replaces the file; failures are ignored.
    void SaveList(const QString& path) const;

    bool IsInitialised() const { return m_bInitialised; }
    // Every row in list order, "(New)" included.
    QList<QPair<QString, QString>> Pairs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DeleteSelectedRow();
    int SelectedRow() const;

    QString m_path;
    const SpellCharClasses& m_page;
    QLineEdit* m_incorrect;
    QLineEdit* m_correct;
    QTableWidget* m_list;
    bool m_bInitialised = false;
    bool m_bRefresh = true;
};
