/*
 * Decides whether a message's sender is spared, and adds senders to the white list or the address
 * book. A test turns the message into lower-case candidates, compares them with the list entries
 * and, if the setting allows, looks them up in a cached text of address-book addresses. That cache
 * is shared and locked; a lookup refills it when it is old, and a newly added contact is appended
 * to it. The refill appends through AddToAddressBookCache while it holds the lock, so the same
 * thread must be able to enter the section twice.
 */
#include "mail/filters/WhiteList.h"

#include "foundation/CBusyCursor.h"
#include "foundation/CLang.h"
#include "foundation/CSafeCriticalSection.h"
#include "foundation/RegistryAccess.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/filters/IWhiteListAddressBook.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/WideFormat.h"
#include "platform/WindowMessages.h"
#include "platform/WideText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <atomic>
#include <optional>

namespace {
constexpr LPCWSTR kWhiteListValue = u"_Setup_EMAIL_FILTRY_WHITE_LIST";
constexpr LPCWSTR kAddAddressBookValue = u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB";
constexpr int kMinCandidateLength = 5;
constexpr int64_t kCacheMinutes = 10;

// Not owned. Users copy the pointer once into a local, so that the null test and the call see the
// same object even if another thread replaces it in between.
std::atomic<IWhiteListAddressBook*> g_addressBook{nullptr};

// The first filling time: far enough back that the first test fills the cache.
int64_t CacheStartTime()
{
    return QDateTime(QDate(2000, 1, 1), QTime(1, 1, 1)).toSecsSinceEpoch();
}

struct AddressBookCache {
    CCriticalSection section;
    // Lower-case addresses, each followed by a blank.
    QString text;
    int64_t lastFilled = CacheStartTime();
};

AddressBookCache& Cache()
{
    static AddressBookCache cache;
    return cache;
}

QString BareAddress(const QString& from)
{
    CEmailHelperClient helper;
    return helper.GetBareAddress(from).toLower();
}

QStringList Candidates(const MAILDETAILS& message)
{
    QStringList candidates;
    for (const QString& candidate : {message.sFromRaw.toLower().trimmed(), BareAddress(message.sFrom)}) {
        if (candidate.size() >= kMinCandidateLength && !candidates.contains(candidate))
            candidates.push_back(candidate);
    }
    return candidates;
}

// An entry names the candidate itself, or the candidate's domain when the entry has no
// local part.
bool ListHolds(const QString& list, const QString& candidate)
{
    const qsizetype at = candidate.lastIndexOf(u'@');
    const QStringView domain = at >= 0 ? QStringView(candidate).mid(at + 1) : QStringView();
    for (const QString& entry : list.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts)) {
        if (entry == candidate)
            return true;
        const QStringView entryDomain = entry.startsWith(u'@') ? QStringView(entry).mid(1) : QStringView(entry);
        if (!domain.isEmpty() && !entryDomain.contains(u'@') && entryDomain == domain)
            return true;
    }
    return false;
}

QString StoredWhiteList()
{
    return GetRegString(kWhiteListValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

bool UsesAddressBook()
{
    return ReadRegInt(kAddAddressBookValue, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

QString FormatLine(int line, const QString& address)
{
    return QString::fromStdU16String(WideFormat(GetLangText(line), Wide(address)));
}
} // namespace

void SetWhiteListAddressBook(IWhiteListAddressBook* addressBook)
{
    g_addressBook = addressBook;
}

BOOL IsSenderWhiteListed(MAILDETAILS& message, const QString* whiteList, BOOL skipAddressBook)
{
    // A list passed in is used as it stands, so the caller must have lower-cased it: the
    // candidates are lower-case and the comparison is exact.
    const QString list = whiteList ? *whiteList : StoredWhiteList().toLower();
    const QStringList candidates = Candidates(message);
    for (const QString& candidate : candidates) {
        if (ListHolds(list, candidate))
            return TRUE;
    }
    if (skipAddressBook || !UsesAddressBook())
        return FALSE;
    for (const QString& candidate : candidates) {
        if (IsAddressInAddressBook(candidate))
            return TRUE;
    }
    return FALSE;
}

void AddSenderToWhiteList(MAILDETAILS& message, QWidget* owner)
{
    const QString address = BareAddress(message.sFrom);
    const bool listed = IsSenderWhiteListed(message, nullptr, TRUE);
    // The first test left the address book out, so a hit here can only come from there, and the
    // user is told that reason instead of the other.
    if (!listed && UsesAddressBook() && IsSenderWhiteListed(message, nullptr, FALSE)) {
        DialogService::MessageBox(FormatLine(1871, address), {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (listed) {
        DialogService::MessageBox(FormatLine(1870, address), {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Without a window there is no cursor to show (and maybe no GUI at all).
    std::optional<CBusyCursor> busy;
    if (owner)
        busy.emplace(owner);
    // An empty stored value leads to a leading blank, which does no harm because ListHolds skips
    // empty parts.
    WriteRegString(kWhiteListValue, StoredWhiteList() + u' ' + address, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

BOOL AddSenderToAddressBook(MAILDETAILS& message, QWidget* owner)
{
    const QString address = BareAddress(message.sFrom);
    // Either form of the sender found in the address book stops the adding, though the message
    // names only the bare address.
    for (const QString& candidate : Candidates(message)) {
        if (IsAddressInAddressBook(candidate)) {
            DialogService::MessageBox(FormatLine(1872, address), {}, MB_OK | MB_ICONWARNING);
            return FALSE;
        }
    }
    CEmailHelperClient helper;
    return AddContactToAddressBook(address, helper.GetDisplayName(message.sFrom), owner);
}

BOOL IsAddressInAddressBook(const QString& address)
{
    AddressBookCache& cache = Cache();
    CSafeCriticalSection lock(cache.section);
    const int64_t now = Clock::NowSeconds();
    // Whole minutes are compared: after 659 seconds the result is 10 and the cache is kept, after
    // 660 it is 11 and the cache is refilled.
    if ((now - cache.lastFilled) / 60 > kCacheMinutes) {
        // Set before the address book is asked, so a missing or failing one is not asked again at
        // every test; the cache stays empty meanwhile.
        cache.lastFilled = now;
        cache.text.clear();
        QStringList entries;
        IWhiteListAddressBook* addressBook = g_addressBook;
        if (addressBook && addressBook->GetAllContacts(entries)) {
            for (const QString& entry : entries) {
                const qsizetype tab = entry.indexOf(u'\t');
                const QString contact = tab >= 0 ? entry.mid(tab + 1).trimmed() : QString();
                if (!contact.isEmpty())
                    AddToAddressBookCache(contact);
            }
        }
    }
    return !address.isEmpty() && (u' ' + cache.text).contains(u' ' + address + u' ');
}

void AddToAddressBookCache(const QString& address)
{
    AddressBookCache& cache = Cache();
    CSafeCriticalSection lock(cache.section);
    cache.text += address.toLower() + u' ';
}

BOOL AddContactToAddressBook(const QString& address, const QString& name, QWidget* owner)
{
    IWhiteListAddressBook* addressBook = g_addressBook;
    if (!addressBook || !addressBook->AddNewContact(address, name, owner))
        return FALSE;
    // Makes the new contact count at once, without waiting for the next refill.
    AddToAddressBookCache(address);
    return TRUE;
}

void ResetAddressBookCacheTime()
{
    AddressBookCache& cache = Cache();
    CSafeCriticalSection lock(cache.section);
    // The old addresses stay in the text until that next test clears and refills it.
    cache.lastFilled = CacheStartTime();
}

void EmptyAddressBookCache()
{
    AddressBookCache& cache = Cache();
    CSafeCriticalSection lock(cache.section);
    cache.text.clear();
}
