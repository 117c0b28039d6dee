#pragma once
// "Did you know...": the program's tips from language lines 846-875 in random order without
// repeats, each with an optional link ("text|link"), a count of the tips not yet seen in
// this cycle and the "Show tips on startup" switch ("Dont_show_tips_on_startup"). The link
// row below the buttons is shown only for a tip that has a link: the window grows or shrinks
// by its height. When the character announces other events, it points at the window.
#include "platform/WinTypes.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <memory>

class CMsAgent;
class QCheckBox;
class QLabel;
class QPushButton;

class CTip : public QDialog {
    Q_OBJECT
public:
    static constexpr int TIP_LINES = 30;
    static constexpr int LINK_ROW_HEIGHT = 33;
    static constexpr int LINK_LIMIT = 999;
    static constexpr int AGENT_DELAY_MS = 500;

    explicit CTip(QWidget* parent = nullptr);
    ~CTip() override;

    int DoModal();
    void OnNextTip();
    void OnShowOnStartup();
    void OnLink();

    QString CurrentTip() const;
    const QString& CurrentLink() const { return m_link; }
    int AvailableTips() const { return m_available; }
    bool IsExpanded() const { return m_expanded; }

private:
    void OnInitDialog();
    void ResetTips();
    void SetExpanded(bool expanded);
    void OnAgentTimer();

    QLabel* m_heading;
    QLabel* m_tipText;
    QLabel* m_counter;
    QPushButton* m_next;
    QPushButton* m_linkButton;
    QCheckBox* m_showOnStartup;
    QFont m_headingFont;
    QFont m_textFont;
    QString m_link;
    int m_shown = 0;
    bool m_expanded = false;
    int m_available = 0;
    std::array<bool, TIP_LINES> m_used{};
    std::unique_ptr<CMsAgent> m_agent;
};
