/*
 * Keeps the reader's view type and switches as values under the user's registry key and applies
 * menu commands to them. Load fills a ReaderViewOptions, IsChecked and IsEnabled answer for the
 * menu from its fields, and ApplyMenuCommand changes a field and says whether the preview has to
 * be rebuilt. A toggled switch is written to the registry at once, while a chosen view type stays
 * in the object until StoreViewType is called.
 */
#include "mailui/reader/preview/ReaderPreview.h"

#include "foundation/RegistryAccess.h"
#include "mailui/sending/BlockExternalHtmlReferences.h"

namespace {
constexpr LPCWSTR kMainKey = CALVORO_MAIN_KEY;

bool ReadFlag(LPCWSTR name, LONG missing)
{
    return ReadRegInt(name, missing, kMainKey, HKEY_CURRENT_USER) != 0;
}

// The options are stored as 0 or 1.
void StoreFlag(LPCWSTR name, bool on)
{
    WriteRegInt(name, on ? 1 : 0, kMainKey, HKEY_CURRENT_USER);
}

// Both callers test the result as a condition, so 0 has to stay free to mean that the command is
// no view choice.
int ViewOfCommand(int command)
{
    switch (command) {
    case kCommandPlainText: return kViewPlainText;
    case kCommandHtml: return kViewHtml;
    case kCommandRawText: return kViewRawText;
    case kCommandRawWithHeaders: return kViewRawWithHeaders;
    case kCommandWrappedText: return kViewWrappedText;
    default: return 0;
    }
}
} // namespace

ReaderViewOptions ReaderViewOptions::Load()
{
    ReaderViewOptions options;
    options.viewType = int(ReadRegInt(u"Email_reader_view_type", kViewHtml, kMainKey, HKEY_CURRENT_USER));
    // A stored number outside the known views, such as 9, falls back to the HTML view.
    if (options.viewType < kViewPlainText || options.viewType > kViewWrappedText)
        options.viewType = kViewHtml;
    // Stored the other way round: 1 means links stay inactive, and a missing value reads as 0,
    // which gives activateUrls true.
    options.activateUrls = !ReadFlag(u"Dont_ACTIVATE_URLs", 0);
    options.blockImages = BlockHotlinkedImages();
    options.blockScripts = ReadFlag(u"Block_scripts", 1);
    options.blockOnlineImages = BlockOnlineImages();
    options.showPictures = ReadFlag(u"email_reader_attachment_show_pic", 1);
    options.adjustCharset = ReadFlag(u"Tweak_adjust_web_charset", 1);
    return options;
}

void ReaderViewOptions::StoreViewType() const
{
    WriteRegInt(u"Email_reader_view_type", viewType, kMainKey, HKEY_CURRENT_USER);
}

bool ReaderViewOptions::IsChecked(int command) const
{
    if (const int view = ViewOfCommand(command))
        return view == viewType;
    switch (command) {
    case kCommandActivateUrls: return activateUrls;
    case kCommandBlockScripts: return blockScripts;
    case kCommandBlockImages: return blockImages;
    case kCommandAllowOnlineImages: return !blockOnlineImages;
    default: return false;
    }
}

// Allowing online images is an exception to image blocking, so it can be chosen only while
// blockImages is on.
bool ReaderViewOptions::IsEnabled(int command) const
{
    return command != kCommandAllowOnlineImages || blockImages;
}

bool ReaderViewOptions::ApplyMenuCommand(int command)
{
    if (const int view = ViewOfCommand(command)) {
        viewType = view;
        return true;
    }
    switch (command) {
    case kCommandActivateUrls:
        activateUrls = !activateUrls;
        StoreFlag(u"Dont_ACTIVATE_URLs", !activateUrls);
        // The new setting is stored in any view, but in a plain or raw text view the shown file
        // needs no rebuilding.
        return viewType == kViewHtml || viewType == kViewWrappedText;
    case kCommandBlockScripts:
        blockScripts = !blockScripts;
        StoreFlag(u"Block_scripts", blockScripts);
        return viewType == kViewHtml;
    case kCommandBlockImages:
        blockImages = !blockImages;
        StoreFlag(u"Block_hotlinked_images", blockImages);
        return viewType == kViewHtml;
    case kCommandAllowOnlineImages:
        blockOnlineImages = !blockOnlineImages;
        StoreFlag(u"Block_CVOnline_images", blockOnlineImages);
        return viewType == kViewHtml;
    default:
        return false;
    }
}
