#pragma once
// The search of one local folder: header texts from the index, body texts from the
// folder's search-text cache, which fills as messages are searched for the first time.
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"

#include <QList>

#include <functional>
#include <optional>

struct FolderSearchCriteria {
    // Each text applies when it is not empty: the row's To, From, Subject and the body
    // text must contain it.
    QString to;
    QString from;
    QString subject;
    QString text;
    bool caseSensitive = false;
    bool withAttachments = false;
    // Applies when above 0: the raw text must be longer.
    qint64 minTextLength = 0;
    // When given: the message date is later than after and not later than before.
    std::optional<COleDateTime> after;
    std::optional<COleDateTime> before;
};

// The row indexes that match, in index order. Rows whose body text is not cached yet get
// it decoded and appended to the search-text cache; cacheGrew tells the caller to save
// both caches. proceed is asked before each row and stops the search when it answers
// false.
QList<int> SearchFolder(CEmailFolderCache& cache, CEmailFindCache& findCache, const FolderSearchCriteria& criteria,
                        bool& cacheGrew, const std::function<bool(int row)>& proceed = {});
