#pragma once
// The first-run wizard: three pages that point to the e-mail accounts, the plug-ins and the
// online service. Its own buttons only move between the pages; it saves nothing.
#include <QWizard>

#include <functional>

class CConfWizard : public QWizard {
    Q_OBJECT
public:
    // showControlPanel: opens the online service's control panel; empty leaves the last
    // page's button off.
    explicit CConfWizard(std::function<void()> showControlPanel = {}, QWidget* parent = nullptr);

    int DoModal();
};
