/*
 * Turns a received message into plain text and prepares it for the editor according to mode. A
 * reply puts the sender's shortened name before each line, a forward puts a block of header lines
 * on top, and other modes return the text unchanged.
 */
#include "mailui/serverops/BuildQuotedPlainText.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/store/CEmailHelperClient.h"
#include "platform/CodePage.h"

namespace {

constexpr int kModeForward = 1;
constexpr int kModeReply = 2;
constexpr int kDefaultQuoteLength = 3;

// The part before '@' of the sender's bare address, cut to the configured length.
QString QuoteName(const QString& sender, CEmailHelperClient& helper)
{
    const QString address = helper.GetBareAddress(sender);
    const qsizetype at = address.indexOf(u'@');
    // A sender without '@' gives an empty name, so the quote mark stands alone. With the default
    // length 3, "johnson" becomes "joh"; a negative setting leaves no name.
    QString name = at < 0 ? QString() : address.left(at);
    bool ok = false;
    int length = GetRegString(u"Tweak_no_of_chars_in_repply", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).toInt(&ok);
    if (!ok)
        length = kDefaultQuoteLength;
    if (name.size() > length + 1)
        name.truncate(std::max(0, length));
    return name;
}

} // namespace

QString BuildQuotedPlainText(const QString& rawBody, const QString& rawHeader, int mode, const QString& sender,
                             const QString& recipient, const QString& date, const QString& subject)
{
    CEmailHelperClient helper;
    QString text = helper.BodyToPlainText(ToSystemCodePage(rawHeader), ToSystemCodePage(rawBody));
    // Turns "\r\r\n" into "\r\n", so no stray CR is left before the quote prefix.
    text.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    if (mode == kModeReply) {
        const QString prefix = QStringLiteral("\r\n%1>  ").arg(QuoteName(sender, helper));
        text.replace(QStringLiteral("\r\n"), prefix);
        // The first line has no line break before it, so its prefix is added here.
        return QStringLiteral("\r\n\r\n%1 %2").arg(prefix, text);
    }
    if (mode == kModeForward)
        return QStringLiteral("\r\n%1\r\n%2 %3\r\n%4 %5\r\n%6 %7\r\n%8 %9\r\n\r\n")
                   .arg(LangLine(1336), LangLine(108), sender, LangLine(1530), recipient, LangLine(110), date,
                        LangLine(109), subject) +
               text;
    return text;
}
