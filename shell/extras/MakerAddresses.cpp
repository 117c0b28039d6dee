/*
 * Looks up the maker's addresses in the registry with built-in fallbacks and builds a mailto link
 * from language lines.
 */
#include "shell/extras/MakerAddresses.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"

#include <QUrl>

namespace {
constexpr int kLangFriendBody = 476;
constexpr int kLangFriendSubject = 477;
constexpr int kLangFriendAddress = 478;

QString MainValueOr(LPCWSTR name, const QString& fallback)
{
    // Trimming makes a value of blanks count as unset.
    const QString value = GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER).trimmed();
    return value.isEmpty() ? fallback : value;
}
} // namespace

QString MakerMailAddress()
{
    return MainValueOr(u"Maker_mail_address", QStringLiteral("support@calvoro.com"));
}

QString ProductWebPage()
{
    return MainValueOr(u"Product_web_page", QStringLiteral(CALVORO_WEB_SITE));
}

QString TellFriendMailto()
{
    // One arg() call fills all three places in a single pass, so a "%20" from the encoding is not
    // taken for a placeholder.
    return QStringLiteral("mailto:%1?subject=%2&body=%3")
        .arg(LangLine(kLangFriendAddress), QString::fromLatin1(QUrl::toPercentEncoding(LangLine(kLangFriendSubject))),
             QString::fromLatin1(QUrl::toPercentEncoding(LangLine(kLangFriendBody))));
}
