#pragma once
// The wizard's last page, reached when every offered file is staged: it writes the staged
// list and tells what was fetched, in a background run as a balloon at the tray icon (the
// wizard finishes when it is closed), otherwise as an HTML page shown on the page.
#include "upgrade/wizard/CLiveUpdatePage.h"

#include <QTimer>

class CWebBrowser2;
class QFrame;

namespace LiveUpdate {

class CFinishPage : public CLiveUpdatePage {
    Q_OBJECT
public:
    static constexpr int ID_SUMMARY_FRAME = 1023;
    static constexpr int BALLOON_CHECK_MS = 200;

    explicit CFinishPage(CUpdateApp& app, QWidget* parent = nullptr);

    BOOL OnSetActive() override;

    // Where the wizard's summary is written.
    static QString SummaryPath();
    CWebBrowser2* Browser() const { return m_browser; }
    QWidget* Balloon() const { return m_balloon; }

private:
    void ShowSummary();
    void ShowHtmlSummary();
    void OnBalloonTimer();

    QFrame* m_frame;
    CWebBrowser2* m_browser = nullptr;
    QPointer<QWidget> m_balloon;
    QTimer m_balloonTimer;
    bool m_summaryPosted = false;
};

} // namespace LiveUpdate
