#pragma once
// The second page of an account's "More settings": the two colours in which the
// account's new-mail count is drawn on the tray icon, and the one switch, shared by all
// accounts, that makes the tray icon count new mail instead of all mail. "Test" shows the
// icon in the tray for a few seconds, counting, while the window stays usable.
#include "platform/WinTypes.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QSystemTrayIcon;
class QTimer;

class CSetupEmailMoreColors : public QWidget {
    Q_OBJECT
public:
    static constexpr int ID_BACKGROUND_CHANGE = 1346;
    static constexpr int ID_BACKGROUND_SWATCH = 1348;
    static constexpr int ID_TEXT_CHANGE = 1350;
    static constexpr int ID_TEXT_SWATCH = 1354;
    static constexpr int ID_SHOW_ONLY_NEW = 1351;
    static constexpr int ID_MORE_INFO = 1317;
    static constexpr int ID_TEST = 1060;

    explicit CSetupEmailMoreColors(QWidget* parent = nullptr);
    ~CSetupEmailMoreColors() override;

    void ShowValues();
    void StoreValues();
    // The colours as the two colour dialogs hold them now (the swatches show these).
    COLORREF ChosenBackground() const { return m_chosenBackground; }
    COLORREF ChosenText() const { return m_chosenText; }
    // The test counts on the icon every kTestStepMs and removes it kTestEndMs after the last.
    static constexpr int kTestStepMs = 2000;
    static constexpr int kTestEndMs = 2500;
    bool IsTestRunning() const;

    COLORREF crBackground = 0;
    COLORREF crText = 0xC8C8C8;
    BOOL bShowOnlyNew = 1;

private:
    void PaintSwatches();
    void ChangeColour(COLORREF& colour);
    void OnShowOnlyNew();
    void OnTest();
    void OnTestStep();

    COLORREF m_chosenBackground = 0;
    COLORREF m_chosenText = 0;
    QWidget* m_backgroundSwatch = nullptr;
    QWidget* m_textSwatch = nullptr;
    QCheckBox* m_showOnlyNew = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_testIcon;
    QTimer* m_testTimer = nullptr;
    int m_testSecond = 0;
    int m_testStep = 0;
};
