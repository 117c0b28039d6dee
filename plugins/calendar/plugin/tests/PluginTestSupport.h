#pragma once
// What the plug-in's tests share: the application, a stand-in for the main program's
// window (language lines and the access question answered, forwardings recorded and
// answered as told), the settable clock, and the calendar's main window on a clean store.
#include "plugins/calendar/plugin/AlarmForwarding.h"
#include "plugins/calendar/plugin/CAlarmDlg.h"
#include "plugins/calendar/plugin/CComplexCalendar.h"

#include "plugins/calendar/views/tests/RealViewSupport.h"

#include "plugins/calendar/CalendarValues.h"

#include "foundation/BstrConversion.h"
#include "platform/Clock.h"

#include <QDir>
#include <QMenu>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

namespace PluginTest {

// The main program's window as the plug-in sees it.
class HostWindow {
public:
    HostWindow()
    {
        EXPECT_TRUE(m_lang.Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        EXPECT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        EXPECT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY));
        Publish();
    }
    ~HostWindow() { WriteRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER); }
    void Publish() { WriteRegInt(u"HWND", int(m_window.Handle()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER); }
    HWND Handle() const { return m_window.Handle(); }

    // WM_ASK_APP_PASSWORD's answer (1: go on).
    LRESULT allow = 1;
    int passwordQuestions = 0;
    // WM_FORWARD_TO_MOBILE's answer; with 1 the block is taken and freed here.
    LRESULT forwardAnswer = 0;
    std::vector<std::array<QString, FORWARD_TO_MOBILE_INFO::COUNT>> forwarded;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_GET_LANGUAGE_TEXT: {
            const QString text = m_lang.GetText(int(wParam));
            if (!text.isEmpty())
                *reinterpret_cast<BSTR*>(lParam) = QStringToBstr(text);
            return 0;
        }
        case WM_ASK_APP_PASSWORD:
            ++passwordQuestions;
            return allow;
        case WM_FORWARD_TO_MOBILE: {
            auto* block = reinterpret_cast<FORWARD_TO_MOBILE_INFO*>(wParam);
            std::array<QString, FORWARD_TO_MOBILE_INFO::COUNT> texts;
            for (int i = 0; i < FORWARD_TO_MOBILE_INFO::COUNT; ++i)
                texts[size_t(i)] = BstrToQString(block->texts[i]);
            forwarded.push_back(texts);
            if (forwardAnswer == 1) {
                for (BSTR text : block->texts)
                    SysFreeString(text);
                delete block;
            }
            return forwardAnswer;
        }
        default:
            return 0;
        }
    }

    CLang m_lang;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

// The clock at a local moment (the tests run in UTC).
inline void SetClock(DATE when)
{
    Clock::SetNow(COleDateTime(when).ToUnixTime() * 1000);
}
inline void AdvanceMinutes(double minutes)
{
    Clock::Advance(int64_t(minutes * 60000));
}

// The calendar's main window over a store of one layer, on the settable clock.
class MainWindowCase : public testing::Test {
protected:
    void SetUp() override
    {
        ViewTest::Host();
        static HostWindow* host = new HostWindow;
        m_host = host;
        m_host->Publish();
        m_host->allow = 1;
        m_host->forwardAnswer = 0;
        m_host->forwarded.clear();
        ViewTest::ResetSettings();
        StoreTest::Reset();
        CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY);
        ForwardedAlarmStamps::Instance().Reload();
        ASSERT_TRUE(CAlarmEventHolder::Instance().NewLayer(StoreTest::InFolder(QStringLiteral("a.cal")), QStringLiteral("A"),
                                                           TRUE, &m_layer));
        DialogService::SetPresenter(&m_boxes);
        SetClock(At(2024, 3, 4, 9, 0));
    }
    void TearDown() override
    {
        m_main.reset();
        DialogService::SetPresenter(nullptr);
        CAlarmEventHolder::Instance().Clear();
        Clock::UseSystemTime();
    }
    // The main window as the page makes it, laid out at a usual size.
    CComplexCalendar& Open(QSize size = {1000, 700})
    {
        m_main = std::make_unique<CComplexCalendar>(m_page.Handle());
        m_main->resize(size);
        m_main->show();
        m_main->Layout();
        return *m_main;
    }
    // A record with an alarm at its start.
    CAlarmEvent* AddAlarm(const QString& title, DATE start, int leadMinutes = 0)
    {
        CAlarmEvent* record = ViewTest::AddItem(m_layer, title, start, start + 1.0 / 24);
        record->m_bAlarm = TRUE;
        record->m_dwAlarmMinutes = DWORD(leadMinutes);
        record->m_dwAlarmCount = 0;
        return record;
    }
    CAlarmDlg& Alarms() { return *m_main->AlarmWindow(); }

    // What the page was told about the active view.
    struct Page {
        std::vector<LPARAM> activeViews;
        HWND Handle() const { return window.Handle(); }
        WindowHandle window{[this](UINT message, WPARAM, LPARAM lParam) {
            if (message == CComplexCalendar::WM_ACTIVE_VIEW_CHANGED)
                activeViews.push_back(lParam);
            return LRESULT(0);
        }};
    };

    HostWindow* m_host = nullptr;
    GUID m_layer{};
    ScriptedDialogPresenter m_boxes;
    Page m_page;
    std::unique_ptr<CComplexCalendar> m_main;
};

inline void SavePicture(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(CALVORO_SCREENSHOT_DIR));
    image.save(QStringLiteral(CALVORO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace PluginTest
