#include "foundation/html/BrowserPage.h"

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        emit LinkClicked(url);
        return false;
    }
    // The owner's own loads and reloads; a frame's load is left to the request filter.
    // Redirects, refreshes, form posts and the rest never move the view elsewhere.
    return type == NavigationTypeTyped || type == NavigationTypeReload || !isMainFrame;
}
