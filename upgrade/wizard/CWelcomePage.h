#pragma once
// The wizard's first page. Next fetches the update list and chooses the files to offer,
// with a running animation meanwhile; a list that cannot be fetched is told on the page.
// In a background run the page presses Next by itself: with files to fetch the tray icon
// comes up and the update page takes over; with none the maker's message may be shown in
// a balloon at the tray icon, and the wizard ends when it is closed.
#include "upgrade/wizard/CLiveUpdatePage.h"

#include <QPointer>
#include <QTimer>

class QGroupBox;
class QMovie;

namespace LiveUpdate {

class CNiceStatic;

class CWelcomePage : public CLiveUpdatePage {
    Q_OBJECT
public:
    static constexpr int ID_TEXT = 1005;
    static constexpr int ID_ANIMATION = 1017;
    static constexpr int ID_WAIT_TEXT = 1018;
    static constexpr int ID_ABOUT_TEXT = 1019;
    static constexpr int BALLOON_CHECK_MS = 200;

    explicit CWelcomePage(CUpdateApp& app, QWidget* parent = nullptr);

    BOOL OnSetActive() override;
    int OnWizardNext() override;

    QLabel* Text() const { return m_text; }
    QLabel* Animation() const { return m_animation; }
    CNiceStatic* WaitText() const { return m_waitText; }
    // The maker's message on the screen, while it is.
    QWidget* Balloon() const { return m_balloon; }

private:
    void OnReady();
    // Background run with nothing to fetch: true when a balloon shows the maker's message.
    bool ShowCustomMessage();
    void OnBalloonTimer();

    QLabel* m_text;
    QLabel* m_animation;
    QMovie* m_movie;
    CNiceStatic* m_waitText;
    QLabel* m_aboutText;
    QGroupBox* m_group;
    QPointer<QWidget> m_balloon;
    QTimer m_balloonTimer;
    bool m_readyPosted = false;
};

} // namespace LiveUpdate
