#pragma once
// One mail helper module object for a run of work on the calling thread (a rebuild, a
// search): decoded header texts, addresses, dates, attachment counts and plain body text.
// When the module cannot be had, each answer is the undecoded text, or "not known".
#include "platform/COleDateTime.h"

#include "platform/Bstr.h"
#include "platform/HResult.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class IEmailHelper;

class CEmailHelperClient {
public:
    CEmailHelperClient();
    ~CEmailHelperClient();
    CEmailHelperClient(const CEmailHelperClient&) = delete;
    CEmailHelperClient& operator=(const CEmailHelperClient&) = delete;

    bool IsAvailable() const { return m_helper != nullptr; }

    // Encoded words of a header field decoded.
    QString DecodeHeaderText(const QString& text);
    // The bare address of a From text; the text itself without the module.
    QString GetBareAddress(const QString& from);
    // The display name of a From text; empty when it has none.
    QString GetDisplayName(const QString& from);
    // A header date as local time; invalid when it does not parse.
    COleDateTime ParseDate(const QString& text);
    // Attachments listed without writing them; inline ones only when asked.
    // CCachedEmail::kAttachmentsUnknown without the module.
    int32_t CountAttachments(const std::string& header, const std::string& body, bool withInline);
    // The body as plain text, decoded from its charset; the body bytes as they are
    // without the module.
    QString BodyToPlainText(const std::string& header, const std::string& body);
    // The body as HTML (a plain text body made into HTML); the body bytes as they are
    // without the module.
    QString BodyToHtml(const std::string& header, const std::string& body);

    // The body as HTML with the charset of its text part; false when the module could not
    // convert it (or is not there).
    bool ConvertBodyToHtml(const std::string& header, const std::string& body, QString& html, QString& charset);
    // The body as plain text with its charset; false as above.
    bool ConvertBodyToPlainText(const std::string& header, const std::string& body, QString& text,
                                QString& charset);
    // Every part of the message written into folder (existing folder), as the module names
    // them; false without the module or when the message cannot be read.
    struct MessagePart {
        QString fileName;
        QString contentId;
        bool isInline = false;
    };
    bool ExtractParts(const std::string& header, const std::string& body, const QString& folder,
                      std::vector<MessagePart>& parts);
    // The HTML without scripts; unchanged without the module.
    QString BlockScripts(const QString& html);
    // The HTML with its references to servers on the Internet replaced by the notice's
    // picture; unchanged without the module.
    QString BlockExternalReferences(const QString& html, const QString& notice);
    // Every web address of a text or HTML made a link; unchanged without the module.
    QString AddHyperlinks(const QString& text);
    // The charset that the raw header declares for the text; empty when it names none or
    // without the module.
    QString ExtractCharset(const std::string& header);
    // The mail exchangers of the domain, lowest preference first; empty when none were
    // found or without the module.
    QStringList GetMxRecords(const QString& domain);

private:
    // The parts as the module lists them, written into folder when one is given.
    bool ListParts(const std::string& header, const std::string& body, const QString* folder,
                   std::vector<MessagePart>& parts);

    using BodyConversion = HRESULT (IEmailHelper::*)(BSTR*, BSTR*, BSTR, INT);
    QString ConvertBody(BodyConversion conversion, const std::string& header, const std::string& body);

    IEmailHelper* m_helper = nullptr;
};
