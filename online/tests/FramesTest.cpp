// The frames of the online protocol: their field texts on the wire and reading them back.
#include "online/CCrashReportFrame.h"
#include "online/CFrameEnvelope.h"
#include "online/CRecoverPasswordFrame.h"
#include "online/CStopTrackingEmailsFrame.h"
#include "online/CTrackEmailFrame.h"
#include "online/CTrackedEmailsFrame.h"
#include "online/CUserDetailsFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The request's field text as it goes out (plain).
std::string Request(int type, const std::string& login, const std::string& password, CFrame& frame)
{
    // BuildRequest puts type, login and password before the frame's own fields. Without
    // compression the body stays readable, so cutting off the kind byte and the end marker leaves
    // text to compare.
    std::string bytes;
    EXPECT_TRUE(CFrameEnvelope::BuildRequest(type, login, password, frame, CFrameEnvelope::COMPRESS_NEVER, bytes));
    EXPECT_EQ(bytes.front(), '-');
    EXPECT_TRUE(CFrameEnvelope::EndsWithMarker(bytes));
    return bytes.substr(1, bytes.size() - 1 - CFrameEnvelope::kEndMarker.size());
}

// The frame starts with its defaults and Deserialize replaces what it can read. Fields that were
// missing or failed therefore show as members that kept their default.
template <typename Frame>
Frame ReadBack(const std::string& fieldText)
{
    CFieldBuffer buffer;
    buffer.Attach(fieldText.data(), int(fieldText.size()));
    Frame frame;
    frame.Deserialize(buffer);
    return frame;
}

// Gives only the frame's own fields, without the type, login and password that Request shows.
std::string Fields(CFrame& frame)
{
    CFieldBuffer buffer;
    frame.Serialize(buffer);
    return {buffer.GetData(), size_t(buffer.GetLength())};
}

TEST(Frames, RequestsCarryTheirFieldsInWireOrder)
{
    CStopTrackingEmailsFrame stopRead;
    stopRead.m_mode = 1;
    CRecoverPasswordFrame byAddress;
    byAddress.m_loginOrEmail = "ann@example.org";
    CCrashReportFrame crash;
    crash.m_email = "ann@example.org";
    crash.m_description = "it|broke";
    crash.m_report = "trace";
    CFrame status;
    CFrame newReports;
    newReports.m_version = 2;
    CTrackEmailFrame track;
    track.m_sender = "me@x";
    track.m_recipient = "you@y";
    track.m_subject = "Hi";
    track.m_fileName = "f.eml";
    track.m_notificationType = 1;
    track.m_trackingKey = "K1";
    track.m_trackingType = 1;
    CUserDetailsFrame details;
    details.m_firstName = "Ann";
    details.m_password = "new";

    // The 1 is the mode and the 0 the number of keys that follow. This frame and the next two go
    // out without the common status, message and version fields.
    EXPECT_EQ(Request(9, "login", "pw", stopRead), "9|login|pw|1|0");
    EXPECT_EQ(Request(12, "", "", byAddress), "12|||0|ann@example.org");
    EXPECT_EQ(Request(21, "", "", crash), "21|||ann@example.org|it$|broke|trace");
    // A plain CFrame writes four fields: status 0, an empty message, version 0 and an empty text.
    EXPECT_EQ(Request(6, "login", "pw", status), "6|login|pw|0||0|");
    EXPECT_EQ(Request(13, "login", "pw", newReports), "13|login|pw|0||2|");
    // The version is 1 although the test never sets it, and the two reserved texts close the frame
    // as empty fields.
    EXPECT_EQ(Request(7, "l", "p", track), "7|l|p|0||1||me@x|you@y|Hi|f.eml|1||K1|1||");
    // The last 1 is the default language group, written even though the version is 0.
    EXPECT_EQ(Request(4, "l", "p", details), "4|l|p|0||0||Ann|||||new|1");
}

TEST(Frames, TrackedListsOfZeroOneAndManyRecordsRoundTrip)
{
    for (const int count : {0, 1, 25}) {
        CTrackedEmailsFrame sent;
        for (int index = 0; index < count; ++index) {
            TrackedEmailRecord record;
            record.trackingKey = "key" + std::to_string(index);
            // The bar here and the $ in the subject send every record through the escaping too.
            record.recipient = "to|" + std::to_string(index) + "@x";
            record.subject = "Subject $" + std::to_string(index);
            record.sent = "2026-12-01 10:00:00";
            record.firstRead = "2026-12-02 11:00:00";
            record.timesRead = index;
            record.trackingType = 1;
            sent.m_records.push_back(record);
        }
        sent.m_pollInterval = 300;
        const CTrackedEmailsFrame read = ReadBack<CTrackedEmailsFrame>(Fields(sent));
        ASSERT_EQ(read.m_records.size(), size_t(count));
        for (int index = 0; index < count; ++index) {
            EXPECT_EQ(read.m_records[size_t(index)].recipient, sent.m_records[size_t(index)].recipient);
            EXPECT_EQ(read.m_records[size_t(index)].subject, sent.m_records[size_t(index)].subject);
            EXPECT_EQ(read.m_records[size_t(index)].timesRead, index);
        }
        // The interval follows the last record, so it is right only if exactly the fields of all
        // records were taken before it.
        EXPECT_EQ(read.m_pollInterval, 300) << count;
    }
    // Fields wants a non-const reference, which a temporary cannot bind to; the dereferenced
    // pointer can. The result shows the defaults: no records and an interval of 60.
    EXPECT_EQ(Fields(*std::make_unique<CTrackedEmailsFrame>()), "0||0||0|60");
}

TEST(Frames, AnnouncedCountsBeyondTheDataReadOnlyWhatIsThere)
{
    // Each record takes ten fields, so the data holds two. As reading past the end gives empty
    // texts and no failure, the announced count cannot be what ends the loop; the end of the data
    // must.
    const CTrackedEmailsFrame list =
        ReadBack<CTrackedEmailsFrame>("0||0||1000000000|k1||r1|s1|f1|d|d|d|1|0|k2||r2|s2|f2|d|d|d|2|0");
    EXPECT_EQ(list.m_records.size(), 2u);
    EXPECT_EQ(list.m_records[1].recipient, "r2");
    // Nothing is left behind the second record, so the interval keeps its default.
    EXPECT_EQ(list.m_pollInterval, CTrackedEmailsFrame::kDefaultPollInterval);

    const CStopTrackingEmailsFrame keys = ReadBack<CStopTrackingEmailsFrame>("0|1000000000|a|b");
    EXPECT_EQ(keys.m_trackingKeys, (std::vector<std::string>{"a", "b"}));

    // A negative count means no records, and the next field is still read as the interval.
    const CTrackedEmailsFrame negative = ReadBack<CTrackedEmailsFrame>("0||0||-5|120");
    EXPECT_TRUE(negative.m_records.empty());
    EXPECT_EQ(negative.m_pollInterval, 120);
}

TEST(Frames, TheLanguageGroupIsReadOnlyFromLaterVersions)
{
    // The 7 is there in both texts, but version 0 leaves it unread and the group stays 1.
    const CUserDetailsFrame version0 = ReadBack<CUserDetailsFrame>("0||0||Ann|Ex|Poland|a@x|ann||7");
    EXPECT_EQ(version0.m_login, "ann");
    EXPECT_EQ(version0.m_languageGroup, 1);
    const CUserDetailsFrame version1 = ReadBack<CUserDetailsFrame>("0||1||Ann|Ex|Poland|a@x|ann||7");
    EXPECT_EQ(version1.m_languageGroup, 7);

    // The two reserved texts follow the same rule: r1 and r2 count only from version 1 on.
    const CTrackEmailFrame track0 = ReadBack<CTrackEmailFrame>("0||0||a|b|c|d|1|e|f|0|r1|r2");
    EXPECT_EQ(track0.m_reserved1, "");
    const CTrackEmailFrame track1 = ReadBack<CTrackEmailFrame>("0||1||a|b|c|d|1|e|f|0|r1|r2");
    EXPECT_EQ(track1.m_reserved2, "r2");
}

TEST(Frames, AFieldOfTheWrongTypeLeavesDefaultsAndReadingGoesOn)
{
    // "zero" already fails as the status, and the failure sticks. The message and the count of 2
    // are well formed, yet they no longer reach the frame.
    const CTrackedEmailsFrame list = ReadBack<CTrackedEmailsFrame>("zero|msg|0||2|k1");
    EXPECT_EQ(list.m_status, 0);
    EXPECT_EQ(list.m_message, "");
    EXPECT_TRUE(list.m_records.empty());
    EXPECT_EQ(list.m_pollInterval, CTrackedEmailsFrame::kDefaultPollInterval);
}
} // namespace
