// Filter passes: 200 filters of every match kind over 5,000 listed messages, as after a
// start or a filter change, on one core. One evaluation is one message against one filter.
#include "foundation/RegisterComModule.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/EvaluateRules.h"
#include "platform/CodePage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Filters and messages are generated by formula from their index, so each run does the same work
// without a random source. All of them are built before the clock starts, and the timed loop
// passes each message once to EvaluateRules, which works with the filters added to the global
// collection. The matches are summed only to show that filtering took place: a run with none fails
// instead of printing a rate.
constexpr int kFilters = 200;
constexpr int kMessages = 5000;

const char* const kWords[] = {"offer", "meeting", "invoice", "holiday", "report", "update", "ticket",
                              "order", "delivery", "newsletter", "account", "project", "photos", "dinner"};

// The multiplier 13 is one less than the 14 words, so each step goes one word back around the
// table. The seed's share is 0 or 7 modulo 14: even seeds begin "offer dinner photos", odd ones
// "order ticket update". Every twelfth word is followed by a line break.
std::string Words(int seed, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kWords[(seed * 7 + i * 13) % std::size(kWords)];
        text += (i % 12 == 11) ? "\r\n" : " ";
    }
    return text;
}

MAILDETAILS MakeMessage(int i)
{
    MAILDETAILS message;
    const QString domain = QStringLiteral("host%1.example.com").arg(i % 97);
    message.sFrom = QStringLiteral("Sender %1 <user%1@%2>").arg(i).arg(domain);
    message.sFromRaw = message.sFrom;
    message.sSubject = QString::fromStdString(Words(i, 6));
    message.sMessageId = QStringLiteral("<%1@%2>").arg(i).arg(domain);
    message.sRawHeader = "Received: from relay" + std::to_string(i % 11) +
                         ".example.net\r\nMessage-ID: <" + std::to_string(i) + ">\r\nSubject: " +
                         message.sSubject.toStdString() + "\r\nContent-Type: text/plain; charset=us-ascii";
    // Bodies of 1 to 4 KB.
    message.SetBody(Words(i, 150 + (i % 4) * 150).c_str());
    return message;
}

// Match kinds cycle through 1 to 6, and every tenth filter changes the rating. The texts that can
// occur belong to filters 0, 25, 50 up to 175, eight in all, which between them use all six kinds.
// Filter 100, for one, looks for "host3.example" with kind 5.
CSpamFilter MakeFilter(int i)
{
    CSpamFilter filter;
    filter.nMatch = 1 + i % 6;
    filter.nAction = i % 10 == 0 ? CSpamFilter::ActionRating : 1 + i % 4;
    filter.nRatingChange = 10;
    filter.bCaseSensitive = i % 3 == 0;
    // Mostly texts that occur nowhere, so every filter searches its whole part.
    filter.sText = i % 25 == 0 ? QStringLiteral("host%1.example").arg(i % 97) : QStringLiteral("casino%1 prize").arg(i);
    return filter;
}

} // namespace

int main()
{
    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    // Set before the module is registered and the filters are added, so that both work in the
    // temporary home.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // Pins the code page, so text conversion does not depend on the machine's own setting.
    SetSystemCodePage(1252);
    if (!RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)))
        return 1;

    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    for (int i = 0; i < kFilters; ++i)
        filters.Add(MakeFilter(i), FALSE);
    std::vector<MAILDETAILS> messages;
    for (int i = 0; i < kMessages; ++i)
        messages.push_back(MakeMessage(i));

    std::vector<FILTER_MATCH> matches;
    size_t matched = 0;
    const auto start = std::chrono::steady_clock::now();
    for (MAILDETAILS& message : messages) {
        EvaluateRules(message, matches, 1, 0, 0);
        matched += matches.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Removed ahead of the check, so a run without matches leaves no folder behind either.
    std::filesystem::remove_all(home);
    if (matched == 0)
        return 1;
    // 200 * 5000 is a million evaluations, so the target is met when the loop takes 20 seconds or
    // less.
    std::printf("bench filter_evals: %.0f evals/s (target >= 50000)\n", double(kFilters) * kMessages / seconds);
    return 0;
}
