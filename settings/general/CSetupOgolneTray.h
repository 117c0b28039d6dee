#pragma once
// The page on which the user chooses the lower part of the main tray menu: the commands
// still available on the left, the menu's entries in order on the right (separators as
// often as wanted), moved between and within the lists with the buttons or a double click.
// Applying stores the list; Default settings stores the default list at once.
#include "settings/CSetupModalPage.h"

class QListWidget;
class QListWidgetItem;

class CSetupOgolneTray : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 225;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_AVAILABLE = 1291;
    static constexpr int ID_CURRENT = 1045;
    static constexpr int ID_ADD = 1288;
    static constexpr int ID_REMOVE = 1289;
    static constexpr int ID_DEFAULTS = 1293;
    static constexpr int ID_UP = 1290;
    static constexpr int ID_DOWN = 1292;

    explicit CSetupOgolneTray(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;
    QListWidget* AvailableList() const { return m_available; }
    QListWidget* CurrentList() const { return m_current; }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void FillLists();
    void OnAdd();
    void OnRemove();
    void OnMove(int step);
    void OnDefaults();

    QListWidget* m_available = nullptr;
    QListWidget* m_current = nullptr;
};
