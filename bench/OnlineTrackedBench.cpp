// The online library fetching 10,000 read tracked messages from the tracking service on
// loopback: the time of the whole exchange (connect, send, receive, inflate, read the
// list), and the heap it needs at its peak against the size of the list's field text.
#include "foundation/RegisterComModule.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "online/CFrameEnvelope.h"
#include "online/COnlineCall.h"
#include "online/COnlineTransport.h"
#include "online/CTrackedEmailsFrame.h"
#include "testsupport/OnlineTestService.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
constexpr int kRecords = 10000;

// Live heap bytes of this program and their highest mark since the last reset.
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

// Lowers the mark to what is live at this moment, so the next reading of g_peak shows growth since
// this call and not an earlier, higher peak.
void ResetPeak()
{
    g_peak = g_live.load();
}
} // namespace

// Replaces the global operator, so allocations through new in the whole program are counted;
// memory taken directly from malloc is not. The requested size is stored in a size_t in front of
// the returned address, where delete finds it again. With an 8-byte size_t, a request for 100
// bytes takes 108 from malloc and counts as 100.
void* operator new(size_t size)
{
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(size_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    // The atomic addition yields this thread's own new total, so two threads allocating at once
    // each compare a correct value.
    const size_t live = g_live += size;
    size_t peak = g_peak;
    // A failed exchange reloads peak with the current mark. If live is 500 and peak 400, but
    // another thread stores 600 first, the loop ends and leaves 600 in place.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return block + 1;
}

void operator delete(void* pointer) noexcept
{
    // Deleting null must do nothing, and there is no header in front of it to read.
    if (!pointer)
        return;
    size_t* block = static_cast<size_t*>(pointer) - 1;
    g_live -= *block;
    std::free(block);
}

// The size passed in is ignored; the header written by operator new decides what is subtracted.
void operator delete(void* pointer, size_t) noexcept
{
    operator delete(pointer);
}

int main()
{
    TestHome::Enter();
    OnlineTestService service;
    if (!service.Start() || !service.AddAccount(QStringLiteral("ann"), QStringLiteral("secret")) ||
        !service.SeedTracked(QStringLiteral("ann"), kRecords, true, true)) {
        std::fprintf(stderr, "the tracking service did not start: %s\n", service.LogText().c_str());
        return 1;
    }
    if (!RegisterComModule(TRUE, QStringLiteral(TESSELIN_MODULE))) {
        std::fprintf(stderr, "the common functions module could not be registered\n");
        return 1;
    }
    const std::string list = OnlineTestService::UpdateList(service.FirstPort(), service.SecondPort());
    QDir().mkpath(QString::fromUtf16(GetUserDataPath()));
    QFile local(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    if (!local.open(QIODevice::WriteOnly) || local.write(list.data(), qint64(list.size())) != qint64(list.size()))
        return 1;
    // Closing flushes QFile's buffer, so the list is complete on disk before the first call
    // starts.
    local.close();

    BSTR login = SysAllocString(u"ann");
    BSTR password = SysAllocString(u"secret");
    // The session holds the addresses of both strings, so they are freed only after the last run.
    ONLINE_SESSION_INFO session{&login, &password, 0};
    std::vector<double> times;
    double ratio = 0;
    for (int run = 0; run < 7; ++run) {
        COnlineCall call(&session);
        call.StartOnlineCall(FALSE);
        CFrame request;
        ResetPeak();
        // The call and the request already exist here, so their memory belongs to the baseline and
        // not to the measured growth.
        const size_t before = g_live;
        const auto start = std::chrono::steady_clock::now();
        size_t records = 0;
        size_t fieldTextBytes = 0;
        size_t peak = 0;
        {
            CTrackedEmailsFrame response;
            // The exchange that may show messages takes the quick way to the listed server.
            if (!COnlineTransport::ExchangeWithBusyDialog(call, 0, 20, request, 2, response,
                                                          CFrameEnvelope::COMPRESS_ALWAYS)) {
                std::fprintf(stderr, "the exchange failed\n");
                return 1;
            }
            // The time and the peak are both taken before Serialize, whose buffer would otherwise
            // count towards them.
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            peak = g_peak;
            records = response.m_records.size();
            CFieldBuffer fields;
            response.Serialize(fields);
            fieldTextBytes = size_t(fields.GetLength());
        }
        if (records != size_t(kRecords)) {
            std::fprintf(stderr, "%zu of %d records\n", records, kRecords);
            return 1;
        }
        // Keeps the worst run, whereas the time is a median. A peak 12 MB above the baseline for 4
        // MB of field text gives 3.0.
        ratio = std::max(ratio, double(peak - before) / double(fieldTextBytes));
    }
    SysFreeString(login);
    SysFreeString(password);
    std::sort(times.begin(), times.end());
    std::printf("bench online_tracked_10k: %.0f ms (target <= 500)\n", times[times.size() / 2]);
    std::printf("bench online_memory_ratio: %.2f ratio (target <= 4)\n", ratio);
    service.Stop();
    TestHome::Leave();
    return 0;
}
