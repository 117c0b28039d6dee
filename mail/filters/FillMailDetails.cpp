/*
 * Fills a message record in dependency order: raw header fields first, then their decoded forms,
 * then names and bare addresses taken from the decoded text. The notification address is settled
 * last, because its log lookup uses a key built from fields filled earlier. The sender address and
 * the log key are worked out from a filled record, so both need FillMailDetails to have run.
 */
#include "mail/filters/FillMailDetails.h"

#include "mail/store/CCachedEmail.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/MessageLog.h"

namespace {

constexpr int kLogLimit = 50000;

} // namespace

void FillMailDetails(const CEmailRawMessage& raw, MAILDETAILS& record, BOOL countAttachments, BOOL setBody,
                     CEmailHelperClient& helper)
{
    record.sMessageId = raw.GetMessageId();
    record.sSubjectRaw = raw.GetSubject();
    record.sSubject = helper.DecodeHeaderText(record.sSubjectRaw);
    record.sFromRaw = raw.GetFrom();
    record.sFrom = helper.DecodeHeaderText(record.sFromRaw);
    record.sSenderName = helper.GetDisplayName(record.sFrom);
    record.sTo = helper.DecodeHeaderText(raw.GetTo());
    record.sCc = helper.DecodeHeaderText(raw.GetCc());
    record.sDateText = raw.GetDate();
    record.sRawHeader = raw.GetHeader();
    record.sReplyTo = helper.DecodeHeaderText(raw.GetReplyAddress());
    record.sReplyAddress = helper.GetBareAddress(record.sReplyTo);
    const std::string body = raw.GetBody();
    if (setBody)
        record.SetBody(body.c_str());
    if (countAttachments) {
        const int32_t count = helper.CountAttachments(record.sRawHeader, body, false);
        // An unknown count is stored as -1, which keeps it apart from a message with 0
        // attachments.
        record.nAttachments = count == CCachedEmail::kAttachmentsUnknown ? -1 : count;
    }
    record.sNotifyAddress = raw.GetDispositionNotificationTo();
    if (!record.sNotifyAddress.isEmpty()) {
        // The address is emptied when the log test succeeds for this message, else cut down to the
        // bare address.
        record.sNotifyAddress = UpdateMessageLog(MessageLogKeyOf(record), MessageLogTest, QStringLiteral("__notify_disp_messages.log"),
                                                 kLogLimit)
                                    ? QString()
                                    : helper.GetBareAddress(record.sNotifyAddress);
    }
}

// A reply address without "@" counts as missing. The From address is returned unchecked, so
// callers have to test the result themselves, as ReplyToFilteredMessage does.
QString GetSenderAddress(const MAILDETAILS& record, CEmailHelperClient& helper)
{
    const QString reply = helper.GetBareAddress(record.sReplyTo);
    if (reply.contains(u'@'))
        return reply;
    return helper.GetBareAddress(record.sFrom);
}

// The key uses the decoded From and subject, so a change in decoding would also change the keys of
// messages already logged.
QString MessageLogKeyOf(const MAILDETAILS& record)
{
    return MakeMessageLogKey(record.sMessageId, record.sFrom, record.sDateText, record.sSubject);
}
