// Address book speed on a book of 10,000 contacts and 300 groups of 20 members: opening a
// container with the listing of all contacts, resolving an address field of 50 recipients
// (names, addresses, a group and unknown addresses) without dialogs, and the address book
// window: the time to its first paint, and Analyze over the whole book.
#include "foundation/DataFolders.h"
#include "foundation/RegisterComModule.h"
#include "foundation/controls/CEditWindowHandle.h"
#include "modules/addressbook/ContactStore.h"
#include "modules/addressbook/IMailAddressBook.h"
#include "platform/ComRuntime.h"
#include "platform/VariantStringList.h"
#include "testsupport/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
// FillStore cuts the groups out of the contacts in order, twenty at a time, so kGroups *
// kGroupSize must not exceed kContacts: 300 * 20 uses the first 6,000 of the 10,000. With larger
// groups the slices would run past the end of the id list.
constexpr int kContacts = 10000;
constexpr int kGroups = 300;
constexpr int kGroupSize = 20;
constexpr int kRounds = 5;

// Writes the book straight through ContactStore, stopping at the first failed call. The store is a
// local, so it is destroyed on return, before main creates the COM object that works on the same
// book.
bool FillStore()
{
    ContactStore store(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/AddressBook.db"));
    if (FAILED(store.Open()))
        return false;
    std::vector<QByteArray> ids;
    for (int i = 0; i < kContacts; ++i) {
        QByteArray id;
        if (FAILED(store.AddContact(QStringLiteral("Person %1").arg(i), QStringLiteral("person%1@example.org").arg(i), id)))
            return false;
        ids.push_back(id);
    }
    for (int g = 0; g < kGroups; ++g) {
        // Group g takes contacts g * 20 to g * 20 + 19: group 0 holds Person 0 to Person 19, and
        // group 299 holds Person 5980 to Person 5999. No contact is in two groups.
        std::vector<QByteArray> members(ids.begin() + g * kGroupSize, ids.begin() + (g + 1) * kGroupSize);
        QByteArray id;
        if (FAILED(store.AddGroup(QStringLiteral("Group %1").arg(g), members, id)))
            return false;
    }
    return true;
}

double Milliseconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Finds the button by object name among the window's descendants and does nothing when there is
// none. click() emits its signal before it returns, so directly connected handlers run inside the
// call and a caller can time them.
void ClickIn(QWidget* window, const char* id)
{
    if (auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(id)))
        button->click();
}

// Opens the address book window on the container and notes when it first paints; then
// runs Analyze in it, times that, and closes it.
class DialogRound : public QObject {
public:
    // Both figures stay negative until they are measured; main takes a negative one after Run as a
    // failed round.
    double open = -1;
    double analyze = -1;

    // The filter goes on the application because the window does not exist yet. It comes off as
    // soon as DisplayAddressBook returns, so the measurement relies on that call lasting until the
    // window is closed.
    void Run(IMailAddressBook* book, int id)
    {
        qApp->installEventFilter(this);
        // A window that never paints is closed after a while and gives no figure.
        QTimer::singleShot(30000, [] {
            // The modal window is looked up when the timer fires and nothing is captured, so the
            // timer needs nothing from a round that has already ended.
            if (QWidget* modal = QApplication::activeModalWidget())
                ClickIn(modal, "1");
        });
        // Taken before the call, so the open time includes building the window and loading the
        // book, not just drawing.
        m_start = std::chrono::steady_clock::now();
        book->DisplayAddressBook(id, 0, 3, 0, nullptr, nullptr, nullptr);
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The negative open makes this run once per round. A paint of any child counts, since
        // window() leads from it to the top-level window. The filter sees the event before the
        // widget does, so the time noted is when painting is about to start.
        if (open < 0 && event->type() == QEvent::Paint && widget && widget->window()->objectName() == u"102"_qs) {
            open = Milliseconds(std::chrono::steady_clock::now() - m_start);
            QWidget* window = widget->window();
            // A zero timer puts Analyze off until control is back in the event loop, so the click
            // does not run inside paint handling. With the window as context, the call is dropped
            // if the window is destroyed first.
            QTimer::singleShot(0, window, [this, window] {
                const auto start = std::chrono::steady_clock::now();
                ClickIn(window, "1012");
                analyze = Milliseconds(std::chrono::steady_clock::now() - start);
                // Closes the window, which lets DisplayAddressBook return to Run.
                ClickIn(window, "1");
            });
        }
        // Events are only watched; returning true here would keep them from their widgets.
        return false;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
} // namespace

// The private home must be entered before the store is filled, and the offscreen platform chosen
// before QApplication is constructed, which is when Qt reads it. status stays 1 until a listing
// and resolving round passes its checks.
int main(int argc, char** argv)
{
    TestHome::Enter();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int status = 1;
    IMailAddressBook* book = nullptr;
    // The order matters: the book is filled and both modules are registered before COM is asked
    // for the object. The first failure skips the rest and leaves book null.
    if (FillStore() && RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE))
        && RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)) && SUCCEEDED(CoInitialize(nullptr))
        && SUCCEEDED(CoCreateInstance(CLSID_MailAddressBook, nullptr, CLSCTX_INPROC_SERVER, IID_IMailAddressBook,
                                      reinterpret_cast<void**>(&book)))) {
        // Larger than any real time, so std::min keeps the fastest round. If no round gets that
        // far, the huge figure is printed and misses its target.
        double open = 1e9;
        double resolve = 1e9;
        QLineEdit edit;
        CEditWindowHandle editHandle(&edit);
        QStringList field;
        // Makes ten recipients of each kind. The multipliers spread them over the book but must
        // stay inside it: the largest are Person 6750 (45 * 150), person7820 (46 * 170), Person
        // 8930 (47 * 190) and Group 48.
        for (int i = 0; i < 50; ++i) {
            switch (i % 5) {
            case 0: field << QStringLiteral("Person %1").arg(i * 150); break;
            case 1: field << QStringLiteral("person%1@example.org").arg(i * 170); break;
            case 2: field << QStringLiteral("\"Person %1\" <person%1@example.org>").arg(i * 190); break;
            case 3: field << QStringLiteral("Group %1").arg(i); break;
            default: field << QStringLiteral("stranger%1@elsewhere.org").arg(i); break;
            }
        }
        for (int round = 0; round < kRounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            const HRESULT id = book->InitializeWAB();
            VARIANT contacts;
            VariantInit(&contacts);
            book->GetAllContacts(&contacts, id);
            QStringList listed;
            VariantToStringArray(listed, &contacts, TRUE);
            open = std::min(open, Milliseconds(std::chrono::steady_clock::now() - start));
            // A negative id is a failure code, not a container. The listing has to hold the groups
            // as well as the contacts, 10,300 entries in all.
            if (id < 0 || listed.size() != kContacts + kGroups)
                break;

            // Set again in each round, outside the timed part, so that resolving starts from the
            // same unresolved text whatever the last round left in the field.
            edit.setText(field.join(QStringLiteral("; ")));
            const auto resolveStart = std::chrono::steady_clock::now();
            VARIANT names;
            VariantInit(&names);
            const HRESULT hr = book->FinallResolveNames(id, kNoDialogOwner, LONG(editHandle.Handle()), &names, 0, 1);
            QStringList pairs;
            VariantToStringArray(pairs, &names, TRUE);
            resolve = std::min(resolve, Milliseconds(std::chrono::steady_clock::now() - resolveStart));
            book->ReleaseWAB(id);
            // Fifty recipients at two strings each make 100, so a shorter list means that some
            // were left out.
            if (FAILED(hr) || pairs.size() < 100)
                break;
            status = 0;
        }
        double dialogOpen = 1e9;
        double analyze = 1e9;
        // Runs only if the book could be listed and resolved. Each round gets its own container,
        // opened and released outside the timed parts.
        for (int round = 0; round < kRounds && status == 0; ++round) {
            const HRESULT id = book->InitializeWAB();
            DialogRound dialog;
            dialog.Run(book, id);
            book->ReleaseWAB(id);
            if (dialog.open < 0 || dialog.analyze < 0) {
                status = 1;
                break;
            }
            dialogOpen = std::min(dialogOpen, dialog.open);
            analyze = std::min(analyze, dialog.analyze);
        }
        std::printf("bench addressbook_open_10k: %.1f ms (target <= 300)\n", open);
        std::printf("bench addressbook_resolve_50: %.1f ms (target <= 100)\n", resolve);
        std::printf("bench addressbook_dialog_open_10k: %.1f ms (target <= 1000)\n", dialogOpen);
        std::printf("bench addressbook_analyze_10k: %.1f ms (target <= 500)\n", analyze);
    }
    // The interface has to be released before CoUninitialize shuts COM down.
    if (book)
        book->Release();
    CoUninitialize();
    TestHome::Leave();
    if (status)
        std::fprintf(stderr, "addressbook bench: the book could not be made, opened, resolved or shown\n");
    return status;
}
