#include "modules/spellcheck/DictionaryConverter.h"

#include "foundation/CMultiLanguage.h"
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/CWordPool.h"
#include "modules/spellcheck/core/SpellText.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {
// Converted words are built in a buffer of this many bytes and its terminator.
constexpr size_t kConvertRoom = 3000;
// Progress is shown after this many words read.
constexpr int kProgressStep = 1000;

// Both encodings given, different, known and of different pages: the two pages, else 0.
bool ConversionPages(const QString& from, const QString& to, int& sourcePage, int& targetPage)
{
    const QString source = from.toLower();
    const QString target = to.toLower();
    if (source.isEmpty() || target.isEmpty() || source == target)
        return false;
    CMultiLanguage language;
    sourcePage = language.CodePageFromCharset(source);
    targetPage = language.CodePageFromCharset(target);
    return sourcePage != -1 && targetPage != -1 && sourcePage != targetPage;
}
} // namespace

void DictionaryConverter::ShowProgress()
{
    QCoreApplication::processEvents();
    QWidget* window = QApplication::activeWindow();
    if (window && window->isVisible())
        window->setWindowTitle(u"Read: %1, Skipped: %2, Added: %3"_qs.arg(m_counters.read)
                                   .arg(m_counters.skipped)
                                   .arg(m_counters.Added()));
}

HRESULT DictionaryConverter::Convert(const DictionaryConversion& conversion)
{
    m_counters = Counters();
    int sourcePage = 0;
    int targetPage = 0;
    const bool convert = ConversionPages(conversion.sourceEncoding, conversion.targetEncoding, sourcePage, targetPage);

    QFile file(conversion.source);
    if (!file.open(QIODevice::ReadOnly))
        return E_FAIL;
    const qint64 size = file.size();
    if (size < 0 || uint64_t(size) >= CWordPool::kMaxCapacity)
        return E_FAIL;
    QByteArray content = file.readAll();
    if (content.size() != size)
        return E_FAIL;
    file.close();

    // Converted words may take more bytes than the list; a word that then finds no room is
    // skipped, never cut.
    CWordPool pool;
    if (!pool.Allocate(size_t(size) * (convert ? 2 : 1) + 1))
        return E_FAIL;
    CFPSDictionary target(pool);
    target.m_strEncoding = conversion.targetEncoding.toStdString();
    target.m_dtCreated = COleDateTime::GetCurrentTime();
    target.m_strLocale = conversion.locale.toStdString();
    target.m_strAuthor = conversion.author.toStdString();
    target.m_strLanguage = conversion.language.toStdString();
    target.UseCodePage(CFPSDictionary::CodePageOfHeaders(target.m_strEncoding, target.m_strLocale));

    std::unordered_set<std::string> added;
    char converted[kConvertRoom + 1];
    const char* cursor = content.constData();
    const char* const end = cursor + content.size();
    while (cursor < end) {
        if (*cursor == '\r' || *cursor == '\n' || *cursor == '\0') {
            ++cursor;
            continue;
        }
        const char* wordEnd = cursor;
        while (wordEnd < end && *wordEnd != '\r' && *wordEnd != '\n' && *wordEnd != '\0')
            ++wordEnd;
        std::string word(TrimBlanks(std::string_view(cursor, size_t(wordEnd - cursor))));
        cursor = wordEnd;
        if (word.empty())
            continue;

        // A filtered word is read too, so that read minus skipped is what was added.
        ++m_counters.read;
        if (m_counters.read % kProgressStep == 0)
            ShowProgress();
        if (convert) {
            std::memset(converted, 0, sizeof converted);
            std::memcpy(converted, word.data(), std::min(word.size(), kConvertRoom));
            if (word.size() > kConvertRoom ||
                !CMultiLanguage().ConvertCodePage(converted, sizeof converted, sourcePage, targetPage)) {
                ++m_counters.skipped;
                continue;
            }
            word = converted;
        }
        // Letters are judged in the dictionary's own page, after any conversion, so that a
        // list in a multi-byte encoding is judged by its characters.
        if (conversion.skipNonAlpha && !std::all_of(word.begin(), word.end(), [&](char c) {
                return c == '\'' || target.Page().IsAlpha(static_cast<unsigned char>(c));
            })) {
            ++m_counters.skipped;
            continue;
        }
        if (word.size() > CFPSDictionary::kMaxWordLength || !pool.HasRoomFor(word.size()) || !added.insert(word).second) {
            ++m_counters.skipped;
            continue;
        }
        target.AddWord(word);
    }
    return target.Save(conversion.destination) ? S_OK : E_FAIL;
}
