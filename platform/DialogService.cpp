#include "platform/DialogService.h"

#include "platform/Messaging.h"

#include <functional>
#include <memory>
#include <mutex>

namespace {
constexpr UINT WM_DIALOG_REQUEST = WM_APP + 0x0D1A;

using Request = std::function<void(IDialogPresenter&)>;

struct ServiceState {
    std::mutex mutex;
    IDialogPresenter* presenter = nullptr;
    std::unique_ptr<WindowHandle> window;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

void Run(const Request& request)
{
    HWND window = 0;
    {
        std::lock_guard lock(State().mutex);
        window = State().window ? State().window->Handle() : 0;
    }
    // The request lives on this stack until SendMessage returns, on either thread.
    if (window != 0)
        SendMessage(window, WM_DIALOG_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
}
} // namespace

void DialogService::SetPresenter(IDialogPresenter* presenter)
{
    ServiceState& state = State();
    std::unique_ptr<WindowHandle> previous;
    if (presenter) {
        auto window = std::make_unique<WindowHandle>([](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message != WM_DIALOG_REQUEST)
                return 0;
            IDialogPresenter* current = nullptr;
            {
                std::lock_guard lock(State().mutex);
                current = State().presenter;
            }
            if (!current)
                return 0;
            (*reinterpret_cast<const Request*>(lParam))(*current);
            return 1;
        });
        std::lock_guard lock(state.mutex);
        state.presenter = presenter;
        previous = std::exchange(state.window, std::move(window));
    } else {
        std::lock_guard lock(state.mutex);
        state.presenter = nullptr;
        previous = std::move(state.window);
    }
    // Destroyed outside the lock: it answers waiting workers with 0.
    previous.reset();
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
    int answer = 0;
    Run([&](IDialogPresenter& presenter) { answer = presenter.ShowMessageBox(request); });
    return answer;
}

bool DialogService::AskPassword(const QString& prompt, const QString& caption, QString& password)
{
    bool given = false;
    QString entered;
    Run([&](IDialogPresenter& presenter) { given = presenter.AskPassword(prompt, caption, entered); });
    if (given)
        password = entered;
    return given;
}

int DialogService::OpenProgress(const QString& caption, const QString& text)
{
    int id = 0;
    Run([&](IDialogPresenter& presenter) { id = presenter.OpenProgress(caption, text); });
    return id;
}

bool DialogService::UpdateProgress(int id, const QString& text, int percent)
{
    bool cancelled = false;
    if (id > 0)
        Run([&](IDialogPresenter& presenter) { cancelled = presenter.UpdateProgress(id, text, percent); });
    return cancelled;
}

void DialogService::CloseProgress(int id)
{
    if (id > 0)
        Run([&](IDialogPresenter& presenter) { presenter.CloseProgress(id); });
}
