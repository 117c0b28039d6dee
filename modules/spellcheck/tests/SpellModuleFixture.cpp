/*
 * Builds and inspects the files the spell checker tests run on: word lists, the live-update list,
 * the options file and the dictionaries. Prepare lays down the whole environment once per process,
 * in a fixed order that ends with an English dictionary converted from a small word list; the
 * other functions rewrite or read back one piece of it. The list and the options file have fixed
 * names, so a change made by one test stays on disk until something writes them again. Editor
 * pairs a text widget with a window handle for calls that take an HWND.
 */
#include "modules/spellcheck/tests/SpellModuleFixture.h"

#include "foundation/DataFolders.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/CSpellOptions.h"
#include "modules/spellcheck/core/CWordPool.h"
#include "platform/CArchive.h"
#include "platform/CodePage.h"
#include "platform/ComRuntime.h"
#include "testsupport/LanguageHostWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

namespace SpellTest {
namespace {
// One word per line with LF ends. Tests count on cat, sat and mat being here and on matt being
// absent, so adding a word can turn an expected mistake into a correct one.
const char kEnglishWords[] = "the\ncat\nsat\non\nmat\nthis\nis\na\ngood\ntest\nParis\nI\nhello\nworld\ndog\nran\n"
                             "fast\nnow\nand\nwe\nwent\nhome\nit\nwas\nsunny\nday\nhouse\nvisit\nat\nhttp\n";
} // namespace

const char* EnglishWords()
{
    return kEnglishWords;
}

QString DataPath(const QString& name)
{
    return QString::fromUtf16(GetUserDataPath()) + u'/' + name;
}

QString DictionaryPath(const QString& prefix, const char* kind)
{
    return u"%1/%2_%3.dic"_qs.arg(QString::fromUtf16(GetDictionariesFolder()), prefix, QLatin1String(kind));
}

bool WriteTextFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open does not create folders, so the parents are made first. If that fails, open
    // fails as well and the caller gets false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so compare against
    // content that is known not to be empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteList(const QList<ListedFile>& files, int count)
{
    // A negative count stands for the real number of files. Any other value lets the header
    // disagree with the sections that follow it.
    QString text = u"[COMMON]\r\nNO_OF_FILES=%1\r\n"_qs.arg(count < 0 ? files.size() : count);
    int n = 0;
    for (const ListedFile& file : files) {
        // Sections are numbered from 1, so a single file gives NO_OF_FILES=1 and [FILE_1].
        text += u"[FILE_%1]\r\n"_qs.arg(++n);
        auto key = [&text](const char* name, const QString& value) {
            // The test is for null, not for empty: a default-constructed QString leaves the key
            // out, while an empty but non-null one writes the key with nothing after the equals
            // sign.
            if (!value.isNull())
                text += QLatin1String(name) + u'=' + value + u"\r\n"_qs;
        };
        key("PATH", file.path);
        key("NAME", file.name);
        key("VERSION", file.version);
        key("SIZE", QString::number(file.size));
        key("DIC_PREFIX", file.prefix);
        key("DIC_IS_MAIN", file.isMain ? u"1"_qs : u"0"_qs);
        key("BETA", file.beta);
        key("ZIP", file.zip);
        key("PREFERED_SERVER", file.server);
        key("DESC_ENGLISH", file.descriptionEnglish);
        // Appended as it stands, so the caller supplies complete lines with their own line ends.
        // They fall into the section of this file because the next header comes after them.
        text += file.extraKeys;
    }
    // A failed assertion leaves just this function; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(WriteTextFile(DataPath(u"Live_update.dat2"_qs), text.toLatin1()));
}

void RemoveList()
{
    QFile::remove(DataPath(u"Live_update.dat2"_qs));
}

void WriteEnglishList()
{
    ListedFile english;
    english.prefix = u"English"_qs;
    english.name = u"English_Main.dic"_qs;
    english.size = 100;
    english.descriptionEnglish = u"English (US)"_qs;
    WriteList({english});
}

QString OptionsLanguage()
{
    CSpellOptions options;
    return options.Load(DataPath(u"SpellCheckOptions.cfg"_qs)) == CSpellOptions::kOk ? options.GetLanguage() : QString();
}

void WriteOptions(const QString& language)
{
    CSpellOptions options;
    // The result is not checked because a test may have removed the file beforehand; Save then has
    // to create it.
    options.Load(DataPath(u"SpellCheckOptions.cfg"_qs));
    options.m_strLanguage = language;
    ASSERT_EQ(options.Save(DataPath(u"SpellCheckOptions.cfg"_qs)), CSpellOptions::kOk);
}

std::string DictionaryWords(const QString& path)
{
    // The dictionary is built on the pool, so the pool is sized before Load and declared first,
    // which makes it outlive the dictionary.
    CWordPool pool;
    if (!pool.AllocateForFiles(path, QString()))
        return std::string();
    CFPSDictionary dictionary(pool);
    if (dictionary.Load(path) != CFPSDictionary::kLoaded)
        return std::string();
    std::string words = dictionary.GetWordsAsText();
    // Carriage returns are dropped so that expected texts can be written with plain LF.
    std::erase(words, '\r');
    return words;
}

Editor::Editor(const QString& text)
    : m_edit(std::make_unique<QPlainTextEdit>())
    , m_window(std::make_unique<WindowHandle>([](UINT, WPARAM, LPARAM) { return LRESULT(0); }))
{
    m_edit->setPlainText(text);
    m_edit->resize(400, 200);
    m_edit->show();
    m_window->SetObject(m_edit.get());
}

Editor::~Editor()
{
    // The handle goes while the widget given to it still exists. Keep m_window declared after
    // m_edit too, since members are destroyed in reverse order.
    m_window.reset();
}

void Prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the work starts, so a failed assertion below is not followed by a second attempt
    // from the next suite.
    prepared = true;
    SetSystemCodePage(1252);
    // Static, so the host stays alive for the tests that run after Prepare returns.
    static LanguageHostWindow host(QStringLiteral(CALVORO_ENGLISH_LAN));
    // Nothing of these tests may reach a real update site.
    ASSERT_TRUE(WriteRegString(UpdateSource::kSiteValue, u"http://127.0.0.1:9"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(TESSELIN_MODULE)));
    ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(ORTHANE_MODULE)));
    WriteEnglishList();
    WriteOptions(u"English"_qs);

    const QString list = DataPath(u"english-words.txt"_qs);
    ASSERT_TRUE(WriteTextFile(list, kEnglishWords));
    // CoInitialize answers S_FALSE on a thread where COM is already initialized, so Prepare has to
    // run before anything else does that here.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ISpellCheckEngine* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SpellCheckEngine, nullptr, CLSCTX_INPROC_SERVER, IID_ISpellCheckEngine,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    // The strings are handed over and not freed here. An expectation instead of an assertion lets
    // Release and CoUninitialize run even when the conversion fails.
    EXPECT_EQ(engine->ConvertDictionary(QStringToBstr(list), QStringToBstr(DictionaryPath(u"English"_qs, "Main")),
                                        nullptr, QStringToBstr(u"windows-1252"_qs), QStringToBstr(u"Test"_qs),
                                        QStringToBstr(u"English"_qs), QStringToBstr(u"English_USA.1252"_qs), 0),
              S_OK);
    engine->Release();
    CoUninitialize();
}
} // namespace SpellTest
