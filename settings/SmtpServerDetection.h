#pragma once
// Proposing an SMTP server from the e-mail address: when the address field is left, the
// mail exchanger of the address's domain is looked up on a worker thread and put into the
// SMTP field, but only while that field is still empty. The worker never touches a widget:
// it reports through a queued call that first checks the page still exists, so the window
// never waits and a page closed meanwhile is simply not filled. One detection runs at a
// time in the process; the look-up is bounded by the DNS client's own time budgets.
#include <QPointer>
#include <QString>
#include <QWidget>

struct SMTP_DETECT_INFO {
    QPointer<QWidget> page;
    int emailControlId = 0;
    int smtpControlId = 0;
    QString domain;
};

// Starts a detection for the page's two controls (found by id); nothing when the page is
// gone, the SMTP field holds text, the address has no domain or a detection runs.
void StartSmtpServerDetection(QWidget* page, int emailControlId, int smtpControlId);
// The worker's body; owns and frees info.
void SmtpServerDetectionThread(SMTP_DETECT_INFO* info);
bool IsSmtpServerDetectionRunning();
// Deletes the "DNS_detection4" mark that a process ending during a detection left; the
// program calls it at start-up.
void ClearStaleSmtpServerDetectionMark();
