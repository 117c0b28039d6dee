/*
 * Carries dialog calls from other threads to the presenter on the GUI thread and brings the
 * answers back. A public call wraps its work in a closure; Run files it under a number and sends
 * that number to the window made by SetPresenter, whose handler OnRequest looks the closure up and
 * runs it. One mutex guards the presenter, the window and the table of requests, while the atomic
 * closing flag ends waits early. Without a presenter, or once closing is set, callers get a
 * default answer.
 */
#include "platform/DialogService.h"

#include "platform/Messaging.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {
constexpr UINT WM_DIALOG_REQUEST = WM_APP + 0x0D1A;

using Request = std::function<void(IDialogPresenter&)>;

// One request and whether it was answered. A worker released by the closing switch
// leaves it behind; whoever still holds it may finish it unseen.
struct Pending {
    explicit Pending(Request show)
        : show(std::move(show))
    {
    }
    const Request show;
    std::atomic<bool> answered {false};
};

struct ServiceState {
    std::mutex mutex;
    // Not owned: the presenter must stay alive until it has been replaced and calls running on it
    // have returned.
    IDialogPresenter* presenter = nullptr;
    std::unique_ptr<WindowHandle> window;
    std::thread::id guiThread;
    // Requests by number: a send may reach the window after its worker has stopped waiting.
    std::map<WPARAM, std::shared_ptr<Pending>> pending;
    // Counts up and is not reused, so a late message finds no entry rather than a newer request.
    WPARAM lastNumber = 0;
    std::atomic<bool> closing {false};
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

LRESULT OnRequest(WPARAM number)
{
    ServiceState& state = State();
    std::shared_ptr<Pending> request;
    IDialogPresenter* presenter = nullptr;
    {
        // Held for the lookup only. The presenter may run a modal loop that brings in further
        // requests, and this mutex cannot be taken twice by one thread.
        std::lock_guard lock(state.mutex);
        const auto found = state.pending.find(number);
        if (found == state.pending.end() || state.closing)
            return 0;
        request = found->second;
        presenter = state.presenter;
    }
    if (!presenter)
        return 0;
    request->show(*presenter);
    // Set after show has stored its result, so a worker that reads true also sees that result.
    request->answered = true;
    return 1;
}

// TRUE when the presenter answered; FALSE when nothing was shown or the closing switch
// cut the wait short. The request's results are read only after TRUE.
bool Run(Request show)
{
    ServiceState& state = State();
    if (state.closing)
        return false;
    auto request = std::make_shared<Pending>(std::move(show));
    HWND window = 0;
    WPARAM number = 0;
    {
        std::lock_guard lock(state.mutex);
        if (!state.window)
            return false;
        window = state.window->Handle();
        number = ++state.lastNumber;
        state.pending.emplace(number, request);
    }
    SendMessageUntil(window, WM_DIALOG_REQUEST, number, 0, [&state] { return state.closing.load(); });
    {
        std::lock_guard lock(state.mutex);
        state.pending.erase(number);
    }
    return request->answered;
}
} // namespace

void DialogService::SetPresenter(IDialogPresenter* presenter)
{
    ServiceState& state = State();
    std::unique_ptr<WindowHandle> previous;
    if (presenter) {
        auto window = std::make_unique<WindowHandle>([](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            return message == WM_DIALOG_REQUEST ? OnRequest(wParam) : 0;
        });
        std::lock_guard lock(state.mutex);
        state.presenter = presenter;
        state.guiThread = std::this_thread::get_id();
        previous = std::exchange(state.window, std::move(window));
    } else {
        std::lock_guard lock(state.mutex);
        state.presenter = nullptr;
        previous = std::move(state.window);
    }
    // Destroyed outside the lock: it answers waiting workers with 0.
    previous.reset();
}

void DialogService::SetClosing(bool closing)
{
    ServiceState& state = State();
    // Only the change from false to true goes on to close dialogs; a repeated true, or a false,
    // just sets the flag.
    const bool wasClosing = state.closing.exchange(closing);
    if (!closing || wasClosing)
        return;
    IDialogPresenter* presenter = nullptr;
    {
        std::lock_guard lock(state.mutex);
        // On another thread presenter stays null: the flag alone releases the waiting workers, and
        // CloseOpenDialogs is not called.
        if (state.guiThread == std::this_thread::get_id())
            presenter = state.presenter;
    }
    if (presenter)
        presenter->CloseOpenDialogs();
}

bool DialogService::IsClosing()
{
    return State().closing;
}

int DialogService::MessageBox(const QString& text, const QString& caption, UINT type)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.type = type;
    return MessageBox(request);
}

int DialogService::MessageBox(const MessageBoxRequest& request)
{
    // Shared with the closure, so a presenter that finishes after this worker was released still
    // writes to live memory.
    auto answer = std::make_shared<int>(0);
    if (!Run([answer, request](IDialogPresenter& presenter) { *answer = presenter.ShowMessageBox(request); }))
        return 0;
    return *answer;
}

bool DialogService::AskPassword(const QString& prompt, const QString& caption, QString& password)
{
    // An empty optional means cancelled, which keeps it apart from an empty password that was
    // entered.
    auto entered = std::make_shared<std::optional<QString>>();
    if (!Run([entered, prompt, caption](IDialogPresenter& presenter) {
            QString text;
            if (presenter.AskPassword(prompt, caption, text))
                *entered = text;
        }) ||
        !*entered)
        return false;
    password = **entered;
    return true;
}

int DialogService::OpenProgress(const QString& caption, const QString& text)
{
    auto id = std::make_shared<int>(0);
    if (!Run([id, caption, text](IDialogPresenter& presenter) { *id = presenter.OpenProgress(caption, text); }))
        return 0;
    return *id;
}

bool DialogService::UpdateProgress(int id, const QString& text, int percent)
{
    // Work shown with a progress window stops at shut-down as if the user had cancelled.
    if (IsClosing())
        return true;
    if (id <= 0)
        return false;
    auto cancelled = std::make_shared<bool>(false);
    // Run also fails when closing starts during the wait, which counts as a cancel; with no
    // presenter the answer is false and the work continues.
    if (!Run([id, text, percent, cancelled](IDialogPresenter& presenter) {
            *cancelled = presenter.UpdateProgress(id, text, percent);
        }))
        return IsClosing();
    return *cancelled;
}

void DialogService::CloseProgress(int id)
{
    // An id of 0 means OpenProgress showed nothing. During shut-down Run returns at once, leaving
    // the window to CloseOpenDialogs.
    if (id > 0)
        Run([id](IDialogPresenter& presenter) { presenter.CloseProgress(id); });
}
