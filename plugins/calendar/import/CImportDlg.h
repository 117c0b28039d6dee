#pragma once
// The calendar's import dialog: a reminders folder of the program's older versions, or an
// iCalendar file, becomes a new layer "ImportedLayer<n>.cal" in the calendar folder. It ends
// with IDOK when the import succeeded; what was skipped or approximated is shown first.
#include "foundation/CResizableDialog.h"

#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;

class CImportDlg : public CResizableDialog {
public:
    enum ImportType { typeOldReminders = 0, typeICalendar = 1 };
    // Layer files tried: ImportedLayer1.cal up to this number.
    static constexpr int kMaxLayerNumber = 4999;

    // Asks for a folder (folder set) or a file to read; empty when cancelled.
    struct PickRequest {
        bool folder = false;
        QString title;
        QString filter;
        QString start;
    };
    using PathPicker = std::function<QString(QWidget* parent, const PickRequest& request)>;

    explicit CImportDlg(QWidget* parent = nullptr);

    // Replaces the system's folder and file pickers (the default) for this dialog.
    void SetPathPicker(PathPicker picker) { m_picker = std::move(picker); }
    static QString PickWithSystemDialog(QWidget* parent, const PickRequest& request);
    // The first "ImportedLayer<n>.cal" of the calendar folder that does not exist; empty
    // when all are taken.
    static QString FreeLayerPath();

    QString m_strSource;
    QString m_strLayerName = QStringLiteral("My New Layer");
    int m_iType = typeOldReminders;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    PathPicker m_picker = &CImportDlg::PickWithSystemDialog;
    QComboBox* m_type = nullptr;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_layerName = nullptr;
};
