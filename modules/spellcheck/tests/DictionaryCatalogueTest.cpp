// The catalogue read from live-update lists as the update site writes them, hostile
// entries included, and the question asked for a missing language.
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "modules/spellcheck/DictionaryCatalogue.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
using namespace SpellTest;

// Each test writes its own update list and reads it back through DictionaryCatalogue. TearDown
// resets the language path, the beta marker and the list, so that no test depends on the one
// before.
class DictionaryCatalogueTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        Prepare();
    }
    void SetUp() override { DialogService::SetPresenter(&m_presenter); }
    void TearDown() override
    {
        // The presenter is a member and dies with the fixture, so the service has to let go of it
        // first.
        DialogService::SetPresenter(nullptr);
        WriteRegString(u"szLanguagePath", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        QFile::remove(DataPath(QString::fromUtf16(DictionaryCatalogue::kBetaMarker)));
        WriteEnglishList();
    }

    static QList<CDictionaryInfo> Read()
    {
        QList<CDictionaryInfo> list;
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function. Loading
        // has to succeed even when no entry is kept, because the rows that expect none come
        // through here too.
        EXPECT_TRUE(DictionaryCatalogue::LoadDictionaryCatalogue(list));
        return list;
    }
    static QStringList Prefixes(const QList<CDictionaryInfo>& list)
    {
        QStringList prefixes;
        for (const CDictionaryInfo& entry : list)
            prefixes.append(entry.m_strPrefix);
        return prefixes;
    }
    static ListedFile File(const QString& prefix, bool isMain = true)
    {
        // Builds a well-formed entry as the base, of which a test then changes the field it is
        // about. Fields not set here keep the defaults of ListedFile.
        ListedFile file;
        file.prefix = prefix;
        file.name = prefix + (isMain ? u"_Main.dic"_qs : u"_Common.dic"_qs);
        file.size = isMain ? 1000 : 200;
        file.isMain = isMain;
        file.descriptionEnglish = prefix + u" words"_qs;
        return file;
    }

    ScriptedDialogPresenter m_presenter;
};

// Which entries a list yields: one row per fault of an entry.
TEST_F(DictionaryCatalogueTest, KeepsOnlyWellFormedDictionaryEntries)
{
    struct Case {
        const char* name;
        ListedFile file;
        bool kept;
    };
    std::vector<Case> cases;
    // The unchanged base entry must be kept; without this row the refusals below could come from a
    // fault they all share.
    cases.push_back({"plain", File(u"Plain"_qs), true});
    ListedFile path = File(u"PathCase"_qs);
    // Differs from the COM_modules directory only in the case of its letters, which is enough to
    // be refused.
    path.path = u"\\com_modules\\Dictionaries\\"_qs;
    cases.push_back({"path in another case", path, false});
    ListedFile beta = File(u"Beta"_qs);
    beta.beta = u"1"_qs;
    cases.push_back({"beta without the marker", beta, false});
    ListedFile emptyBeta = File(u"EmptyBeta"_qs);
    emptyBeta.beta = QStringLiteral("");
    cases.push_back({"empty beta", emptyBeta, false});
    for (const char* prefix : {"..", "a/b", "x\\y", "two words", "\xc3\xa9t\xc3\xa9"}) {
        ListedFile hostile = File(QString::fromUtf8(prefix));
        // File() builds the name from the prefix, so a well-formed name is set here to leave the
        // prefix as the only fault. Refused are dots, either kind of slash, a blank and letters
        // outside ASCII.
        hostile.name = u"Hostile_Main.dic"_qs;
        cases.push_back({prefix, hostile, false});
    }
    for (const char* name : {"../../evil.dic", "a.b.dic", "x/Main.dic", ""}) {
        ListedFile hostile = File(u"BadName"_qs);
        // Here the prefix is sound and the name is at fault, for instance through a directory part
        // or a second dot.
        hostile.name = QString::fromUtf8(name);
        cases.push_back({name, hostile, false});
    }
    ListedFile noVersion = File(u"NoVersion"_qs);
    noVersion.version = QStringLiteral("");
    cases.push_back({"empty version", noVersion, false});
    ListedFile server = File(u"Server"_qs);
    server.server = QStringLiteral("");
    cases.push_back({"empty server", server, false});

    for (const Case& c : cases) {
        // One list per row, so a size of 1 or 0 speaks for that entry alone.
        WriteList({c.file});
        EXPECT_EQ(Read().size(), c.kept ? 1 : 0) << c.name;
    }
}

TEST_F(DictionaryCatalogueTest, ReadsDefaultsDescriptionsAndCommonFiles)
{
    ListedFile common = File(u"Deutsch"_qs, false);
    ListedFile main = File(u"Deutsch"_qs);
    main.descriptionEnglish = QString();
    main.extraKeys = u"DESC_POLSKI=Niemiecki\r\nLIMIT_SPEED=40\r\n"_qs;
    ListedFile late = File(u"Deutsch"_qs, false);
    late.size = 300;
    ListedFile beta = File(u"Beta"_qs);
    beta.beta = u"1"_qs;
    // A common file listed before its main dictionary is passed over.
    WriteList({common, main, late, beta});

    QList<CDictionaryInfo> list = Read();
    ASSERT_EQ(Prefixes(list), QStringList{u"Deutsch"_qs});
    const CDictionaryInfo& entry = list.first();
    // Neither an English description nor one for the current language is available at this point,
    // so the placeholder is expected.
    EXPECT_EQ(entry.m_strDescription, u"---"_qs);
    EXPECT_EQ(entry.m_strCharset, u"iso-8859-1"_qs);
    EXPECT_EQ(entry.m_strServer, UpdateSource::Site());
    EXPECT_EQ(entry.m_nSpeedLimit, 40);
    EXPECT_TRUE(entry.m_bHasCommonFile);
    // 300 is the size of the late entry. The common file listed first has the 200 set by File(),
    // so this value shows which of the two was taken.
    EXPECT_EQ(entry.m_nCommonSize, 300);
    EXPECT_EQ(entry.m_nMainVersion, 3);
    EXPECT_EQ(entry.GetMainUrl(), UpdateSource::Site() + u"/misc/live_update/COM_modules/Dictionaries/Deutsch_Main.dic"_qs);
    EXPECT_EQ(entry.GetCommonPath(), DictionaryPath(u"Deutsch"_qs, "Common"));

    // The description in the language of the language file, else in English.
    WriteRegString(u"szLanguagePath", u"C:\\Program Files\\Calvoro\\Lang\\Polski.lan"_qs, CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
    // The file name Polski.lan selects the key DESC_POLSKI.
    EXPECT_EQ(Read().first().m_strDescription, u"Niemiecki"_qs);
    // Without that key the Polish setting still stands, so the next read has to fall back to the
    // English text.
    main.extraKeys.clear();
    main.descriptionEnglish = u"German"_qs;
    WriteList({main, beta});
    EXPECT_EQ(Read().first().m_strDescription, u"German"_qs);

    // A dictionary in test shows while the marker exists.
    ASSERT_TRUE(WriteTextFile(DataPath(QString::fromUtf16(DictionaryCatalogue::kBetaMarker)), ""));
    // The list is not written again after the marker appears, so the marker has to be looked up at
    // each load. Order follows the list.
    EXPECT_EQ(Prefixes(Read()), (QStringList{u"Deutsch"_qs, u"Beta"_qs}));
}

TEST_F(DictionaryCatalogueTest, ReadsAHugeFileCountOnlyUpToItsCap)
{
    // The count claims two billion files while two are listed. It still fits a signed 32-bit
    // integer, whose limit is 2147483647. Both entries must be read and the loop must end in
    // reasonable time.
    WriteList({File(u"First"_qs), File(u"Second"_qs)}, 2000000000);
    EXPECT_EQ(Prefixes(Read()), (QStringList{u"First"_qs, u"Second"_qs}));
}

TEST_F(DictionaryCatalogueTest, ALanguageOutsideTheCatalogueCountsAsAvailable)
{
    WriteList({File(u"Deutsch"_qs)});
    // An unknown language is answered with true and without a dialog, which the empty presenter
    // confirms.
    EXPECT_TRUE(DictionaryCatalogue::EnsureLanguageDictionary(u"Klingon"_qs, 0));
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    QStringList languages;
    EXPECT_TRUE(DictionaryCatalogue::GetAvailableLanguages(languages));
    // Asking for Klingon must not have added it to the languages on offer.
    EXPECT_EQ(languages, QStringList{u"Deutsch"_qs});
}
} // namespace
