#pragma once
// The reader's preview files. For every view the reader writes one file into its temporary
// folder and shows that file; this module makes the files (preview and print), keeps the
// view options and puts the reader's remote-content policy on a view. Everything here runs
// on the window thread and needs no window, except ApplyReaderContentPolicy.
//
// Files keep every character: decoded text (views 1, 2 and 5, print files) is written as
// UTF-8 behind a byte-order mark, which the engine honours over any charset the message
// declares; the raw views (3 and 4) hold the message's bytes exactly as received, so the
// charset correction after loading can show them in the message's charset.
#include "mailui/reader/attachments/ReaderAttachment.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CWebBrowser2;
class MAILDETAILS;

// Values of "Email_reader_view_type"; the numbers are also the view-type menu's commands,
// except word-wrapped plain text, whose command is 8.
enum ReaderViewType {
    kViewPlainText = 1,
    kViewHtml = 2,
    kViewRawText = 3,
    kViewRawWithHeaders = 4,
    kViewWrappedText = 5,
};

// Commands of the view-type menu after its five views.
enum ReaderViewMenuCommand {
    kCommandPlainText = 1,
    kCommandHtml = 2,
    kCommandRawText = 3,
    kCommandRawWithHeaders = 4,
    kCommandActivateUrls = 5,
    kCommandBlockImages = 6,
    kCommandAllowOnlineImages = 7,
    kCommandWrappedText = 8,
    kCommandBlockScripts = 19,
};

// The options of the reader's views, as stored under the product key.
struct ReaderViewOptions {
    int viewType = kViewHtml;       // "Email_reader_view_type"
    bool activateUrls = true;       // "Dont_ACTIVATE_URLs" is 0
    bool blockImages = true;        // "Block_hotlinked_images"; a missing value blocks
    bool blockScripts = true;       // "Block_scripts"
    bool blockOnlineImages = false; // "Block_CVOnline_images"
    bool showPictures = true;       // "email_reader_attachment_show_pic"
    bool adjustCharset = true;      // "Tweak_adjust_web_charset"

    static ReaderViewOptions Load();
    // Stores "Email_reader_view_type" only.
    void StoreViewType() const;

    // Whether the menu item of the command carries a check mark / is enabled (command 7 is
    // greyed while images are not blocked).
    bool IsChecked(int command) const;
    bool IsEnabled(int command) const;
    // Carries out a menu command: a view command sets the view type; 5, 19, 6 and 7 store the
    // inverted option. True when the shown preview must be rebuilt (always for a view, for 5
    // in views 2 and 5, for the others in view 2); the caller then stores the view type,
    // builds and navigates.
    bool ApplyMenuCommand(int command);
};

// What a preview is made of. The record gives the raw header (sRawHeader) and the body
// (Body); the attachments are the parts extracted into folder (may be empty).
struct PreviewRequest {
    int viewType = kViewHtml;
    QString folder;
    MAILDETAILS* message = nullptr;
    const ReaderAttachments* attachments = nullptr;
    bool ownSentMessage = false; // opened from the sent folder: its tracking tags are disarmed
};

struct PreviewResult {
    QString path;                 // the preview file of the view, also when it could not be written
    bool written = false;         // false: the file could not be made and the old one stays
    bool html = false;            // "email_preview.html" rather than "email_preview.txt"
    QString charset;              // the message's charset as the conversion found it (may be empty)
    bool armCharsetTimer = false; // check the document's charset 100 ms after showing it
    bool silent = false;          // a blocker ran: the view should not report page errors
};

// How the window stays alive while an old file is removed: pump is called from attempt 26
// on, stopNavigation in the last attempt. Either may be empty.
struct PreviewFileHooks {
    std::function<void()> pumpMessages;
    std::function<void()> stopNavigation;
};

// "email_preview.html" / "email_preview.txt" and the print files' names.
QString PreviewFileName(bool html);
QString PrintFileName(bool html);

// Writes the preview file of the request's view with the stored options (read anew on each
// call) and gives its path and what the window does next.
PreviewResult BuildPreviewFile(const PreviewRequest& request, const PreviewFileHooks& hooks = {});
// The same with the given options (for callers that hold them already).
PreviewResult BuildPreviewFile(const PreviewRequest& request, const ReaderViewOptions& options,
                               const PreviewFileHooks& hooks = {});

// Removes the file, retrying up to 40 times with growing pauses; true when it is gone.
bool DeletePreviewFile(const QString& path, const PreviewFileHooks& hooks = {});

// Writes the file through a temporary name in the same folder; false when it could not be
// written (an old file stays as it was).
bool WriteFileThroughTemporary(const QString& path, const QByteArray& bytes);

// A picture by the lower-cased extension after the last '.': jpeg, jpg, gif, bmp, png,
// tiff, tif. A name without '.' is no picture.
bool IsPictureAttachment(const QString& fileName);
bool IsPictureAttachment(const ReaderAttachment& attachment);

// The address of the tracking server that the program knows without the live-update list.
QString FixedTrackingServerAddress();
// The message's own tracking tags made harmless (for the fixed tracking server and the
// online server's address), with the notice that they were blocked.
QString BlockOwnTrackingTags(const QString& html);
// The same for one server address.
QString BlockOwnTrackingTags(const QString& html, const QString& server);

// Every inline part's "cid:"/"CID:" reference replaced by the part's file name.
QString ReplaceInlinePartReferences(const QString& html, const ReaderAttachments& attachments);
// The non-inline pictures appended as IMG elements (full path in folder), when there are any.
QString AppendPictureAttachments(const QString& html, const ReaderAttachments& attachments, const QString& folder);
// Whether the first 10000 characters look like HTML.
bool LooksLikeHtml(const QString& text);

// The print header: From, date ("%c") and subject, as an HTML table (markup escaped) or as
// three text lines and a rule.
QString BuildPrintHeader(const QString& from, const QString& date, const QString& subject, bool html);
// Writes "email_print_preview.html"/".txt" into folder from the shown preview file: the
// header of the message, then the preview's text. charset is the message's charset, used to
// read a raw preview. False (nothing written) when the preview cannot be read or the print
// file cannot be made; printPath receives the print file's path on success.
bool BuildPrintFile(const QString& folder, bool htmlPreview, const MAILDETAILS& message, const QString& charset,
                    QString& printPath);

// Puts the reader's policy on a view: remote loads refused at the network layer unless
// "Block_hotlinked_images" is 0 (missing counts as 1), the online service's tracking image
// let through while "Block_CVOnline_images" is 0, and no script of the message ever runs.
void ApplyReaderContentPolicy(CWebBrowser2& browser);
