/*
 * Reads and writes the tracking choices under the user's main key and collects the addresses for
 * notices. Numbers pass through ReadTrackingValue, which replaces anything unusable with the
 * caller's default, while texts are handed over as stored. NotificationAddresses joins accounts,
 * devices and the forwarding text into one list with menu commands.
 */
#include "mailui/composer/extras/TrackingValues.h"

#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/MobileDevice.h"

int ReadTrackMode()
{
    return ReadTrackingValue(u"Track_mail_sel", TRACK_NONE, TRACK_ASK, TRACK_HIDDEN);
}

int ReadTrackingValue(LPCWSTR valueName, int defaultValue, int low, int high)
{
    QString text;
    if (!ReadRegString(valueName, text, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        return defaultValue;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Text that is no number, or too large for an int, leaves ok false. For ReadTrackMode " 1 "
    // gives 1, while "2" and "abc" both give -1.
    return ok && value >= low && value <= high ? value : defaultValue;
}

void WriteTrackingValue(LPCWSTR valueName, int value)
{
    WriteRegInt(valueName, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QString ReadTrackingText(LPCWSTR valueName)
{
    return GetRegString(valueName, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void WriteTrackingText(LPCWSTR valueName, const QString& text)
{
    WriteRegString(valueName, text, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

std::vector<NotificationAddress> NotificationAddresses()
{
    std::vector<NotificationAddress> addresses;
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    for (size_t account = 0; account < accounts.size(); ++account) {
        // The command follows the position in the account list, not in the result: if the second
        // of three accounts has no address, the others get 110 and 112.
        if (!accounts[account].sEmail.isEmpty())
            addresses.push_back({accounts[account].sEmail, UINT(110 + account)});
    }
    const std::vector<MobileDevice>& devices = MobileDevices();
    // Device commands end where the forwarding address's begins.
    for (size_t device = 0; device < devices.size() && device < 100; ++device) {
        if (!devices[device].email.isEmpty())
            addresses.push_back({devices[device].email, UINT(200 + device)});
    }
    const QString forward = ReadTrackingText(u"_FORWARD_TO_MOBILE_to");
    if (!forward.isEmpty())
        addresses.push_back({forward, 300});
    return addresses;
}
