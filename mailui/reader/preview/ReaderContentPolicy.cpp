#include "mailui/reader/preview/ReaderPreview.h"

#include "foundation/html/CWebBrowser2.h"
#include "mailui/sending/BlockExternalHtmlReferences.h"
#include "mailui/sending/MessageTracking.h"

void ApplyReaderContentPolicy(CWebBrowser2& browser)
{
    // The view itself never runs a page's scripts; only the network policy is ours to set.
    const bool blocking = BlockHotlinkedImages();
    browser.SetBlockRemoteContent(blocking);
    if (blocking && !BlockOnlineImages())
        browser.SetRemoteImageException(GetOnlineServerAddress(), QStringLiteral("/CVOnline/"));
    else
        browser.SetRemoteImageException(QString(), QString());
}
