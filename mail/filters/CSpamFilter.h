#pragma once
// One mail filter: a text looked for in one part of a message and what to do when it is
// found. Stored in "mail_filters.bin" and in single-filter ".dat" drop-in files.
#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>
#include <string>

class CArchive;

class CSpamFilter {
public:
    // The record version written; older records are read group by group.
    static constexpr float kVersion = 1.6f;

    enum Match : int32_t {
        MatchFrom = 1,
        MatchSubject = 2,
        MatchFromOrSubject = 3,
        MatchRawBody = 4,
        MatchHeader = 5,
        MatchPlainBody = 6,
    };
    enum Action : int32_t {
        ActionIgnore = 1,
        ActionDelete = 2,
        ActionForward = 3,
        ActionReply = 4,
        ActionRating = 5,
    };

    CSpamFilter();
    CSpamFilter(const CSpamFilter& other);
    // Copies every field except the removal mark.
    CSpamFilter& operator=(const CSpamFilter& other);

    // Writes the 1.6 record. Reading takes the groups the stored version has and gives
    // the others their defaults; FALSE when the archive failed inside the record (the
    // version is then 1 unless it lay above 0 and at most 50).
    void Write(CArchive& ar) const;
    BOOL Read(CArchive& ar);

    // The same search (text, part, case rule) and action: an imported drop-in with the
    // same rule replaces the filter instead of adding a twin.
    bool IsSameRule(const CSpamFilter& other) const;
    // Whether the filter is in force at this moment (seconds since 1970), by the local
    // time of day and weekday.
    bool WorksAt(int64_t now) const;
    // Keeps sRunTimeText (the 8-bit form used on raw message parts) in step with sText.
    void UpdateRunTimeText();

    BOOL bForwardAllOccurrences;
    BOOL bForwardExcerpt;
    int32_t nExcerptBefore;
    int32_t nExcerptAfter;
    QString sExcerptText;
    BOOL bExcerptCaseSensitive;
    BOOL bForwardWholeSplit;
    int32_t nMaxParts;
    BOOL bKeepFormatting;
    BOOL bCaseSensitive;
    float fVersion;
    int32_t nMatch;
    int32_t nAction;
    QString sText;
    BOOL bUseAllHours;
    int64_t tQuietFrom;
    int64_t tQuietTo;
    BOOL bAskBeforeReply;
    BOOL bReportReply;
    QString sReplyText;
    QString sMobileDevice;
    BOOL bUseAllDays;
    int32_t nQuietDays;
    int32_t nUseCount;
    int64_t tLastUse;
    int32_t nRatingChange;
    BOOL bMarkedForRemoval;
    std::string sRunTimeText;
};
