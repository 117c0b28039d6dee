/*
 * Tests each index row against the criteria, cheapest checks first: header texts, attachments,
 * length and date come from the row itself, and the body is looked at last. A message file is
 * therefore loaded only for a row that passed everything else and has no cached text. Decoding
 * changes both caches at once, the text in one and its position in the other, so they must be
 * saved together.
 */
#include "mail/store/FolderSearch.h"

#include "mail/store/CEmailHelperClient.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/store/TextFinder.h"


#include <optional>

namespace {
// The row's body text from the cache, decoding and caching it on first use.
std::optional<QString> BodyText(CCachedEmail& row, CEmailFindCache& findCache,
                                std::optional<CEmailHelperClient>& helper, bool& cacheGrew)
{
    if (std::optional<QString> cached = findCache.GetAt(row.m_nSearchIndex))
        return cached;
    std::string raw;
    if (!row.LoadRawText(raw))
        return std::nullopt;
    CEmailRawMessage message;
    message.Attach(std::move(raw));
    // Built at the first body that needs decoding and then reused, so a search answered from the
    // cache never creates one.
    if (!helper)
        helper.emplace();
    QString text = helper->BodyToPlainText(message.GetHeader(), message.GetBody());
    // The row is a reference into the folder cache, so this links it to its text for later
    // searches.
    row.m_nSearchIndex = findCache.Add(text);
    cacheGrew = true;
    return text;
}
} // namespace

QList<int> SearchFolder(CEmailFolderCache& cache, CEmailFindCache& findCache, const FolderSearchCriteria& criteria,
                        bool& cacheGrew, const std::function<bool(int row)>& proceed)
{
    const Qt::CaseSensitivity cs = criteria.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::optional<CEmailHelperClient> helper;
    const TextFinder bodyFinder(criteria.text, cs);
    const TextFinder toFinder(criteria.to, cs);
    const TextFinder fromFinder(criteria.from, cs);
    const TextFinder subjectFinder(criteria.subject, cs);
    QList<int> found;
    cacheGrew = false;
    for (int i = 0; i < cache.GetCount(); ++i) {
        // Stopping early still returns the matches so far, and cacheGrew stays true for bodies
        // already decoded.
        if (proceed && !proceed(i))
            break;
        CCachedEmail& row = cache.GetAt(i);
        if (!toFinder.FoundIn(row.m_sTo) || !fromFinder.FoundIn(row.m_sFrom) || !subjectFinder.FoundIn(row.m_sSubject))
            continue;
        if (criteria.withAttachments && row.m_nAttachments == 0)
            continue;
        if (criteria.minTextLength > 0 && row.m_nTextLength <= criteria.minTextLength)
            continue;
        // The lower bound is exclusive and the upper inclusive, so two searches that share a bound
        // never both return a message dated exactly on it.
        if ((criteria.after && !(row.m_dtDate > *criteria.after)) ||
            (criteria.before && row.m_dtDate > *criteria.before))
            continue;
        if (!criteria.text.isEmpty()) {
            const std::optional<QString> body = BodyText(row, findCache, helper, cacheGrew);
            // A row whose raw text cannot be loaded counts as no match and the search goes on.
            if (!body || !bodyFinder.FoundIn(*body))
                continue;
        }
        found.append(i);
    }
    return found;
}
