/*
 * Checks the update lists without a server: ini-style lists are written to disk, read into
 * CUpdateData entries, compared and written out again. The install folder made by the fixture
 * holds Live_update.dat for the installed package files. The user data folder holds a second list
 * of that name for files added later, and Live_update.dat2 with what is on offer. BuildUpdateList
 * takes no arguments and finds all three lists by itself, so a test has to put its files in place
 * before calling it.
 */
#include "ListFixtures.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/StagingDownloader.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace LiveUpdate;
using namespace ListFixtures;

namespace {
// The name may contain subfolders, as in COM_Modules/Dictionaries/Have.dic. The separating slash
// is added here, so the name must not begin with one.
QString DataFile(const QString& name)
{
    return UpgradeFolders::UserData() + u'/' + name;
}

// Order and repeats are kept, so comparing the result also checks that entries stay in list order
// and that none is taken twice.
QStringList Names(const CUpdateDataArray& entries)
{
    QStringList names;
    for (const CUpdateData& entry : entries)
        names << entry.name;
    return names;
}

// The keys must end with a line break, because the next section's header is put straight after
// them. Numbers start at 1, matching the reader, which takes FILE_1 up to the number in
// NO_OF_FILES.
std::string Section(int number, const std::string& keys)
{
    return "[FILE_" + std::to_string(number) + "]\n" + keys;
}

// Gives every test an install folder, a site address and Polski as the current language. The
// language decides several expected results: which description is read, which language file is
// offered and which restricted files pass.
class LiveUpdateLists : public testing::Test {
protected:
    void SetUp() override
    {
        m_install = MakeInstallFolder();
        UseLanguageFile(u"Polski.lan"_qs);
        WriteRegString(UpdateSource::kSiteValue, u"https://updates.example"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // The user data folder is used by all these tests, so a list left there by an earlier one
        // would add installed entries or offers to the next.
        for (const QString& list : {DataFile(u"Live_update.dat"_qs), DataFile(u"Live_update.dat2"_qs)})
            QFile::remove(list);
    }

    QString m_install;
};

// Section names and keys are found whatever their case, as [file_3] with name= shows. Numbers are
// read up to the first character that does not fit: 12abc gives 12, and abc gives 0. Unknown keys
// are passed over without harm to the entry.
TEST_F(LiveUpdateLists, ReaderTakesTheCountedSectionsWithTheirFallbacks)
{
    // Longer than the reader keeps of one value: of these 6000 characters 4999 arrive in the
    // description.
    const std::string longText(6000, 'x');
    WriteIni(DataFile(u"list.dat"_qs),
             "[COMMON]\nNO_OF_FILES=4\n" +
                 Section(1, "NAME=Calendar.dll\nPATH=\\plugins\\\nVERSION=12abc\nSIZE=1000\nSIZE_NT=abc\n"
                            "DESC_POLSKI=Kalendarz\\nnowy\nDESC_ENGLISH=Calendar\nWHATS_NEW_ENGLISH=One\\nTwo\n"
                            "ZIP=1\nLIMIT_SPEED=120\nMIN_LU_VERSION=7\nCOM_REG_IT=1\n"
                            "FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=1\nWORKS_ONLY_WITH_LANGUAGE=POLSKI\n"
                            "PREFERED_SERVER=http://mirror.example\nUNKNOWN_KEY=ignored\n") +
                 Section(2, "PATH=\\\nVERSION=3\n") +
                 "[file_3]\nname=Long.txt\npath=\\\ndesc_english=" + longText + "\n" +
                 Section(4, "NAME=Fourth.txt\nPATH=\\\n") + Section(5, "NAME=Fifth.txt\nPATH=\\\n"));
    CUpdateDataArray entries;
    ASSERT_TRUE(ReadLiveUpdateList(entries, DataFile(u"list.dat"_qs)));
    // Section 2 has no NAME; section 5 lies beyond NO_OF_FILES.
    EXPECT_EQ(Names(entries), (QStringList {u"Calendar.dll"_qs, u"Long.txt"_qs, u"Fourth.txt"_qs}));
    const CUpdateData& first = entries[0];
    EXPECT_EQ(first.path, u"\\plugins\\"_qs);
    EXPECT_EQ(first.version, 12);
    EXPECT_EQ(first.size, 1000);
    EXPECT_EQ(first.sizeNT, 0);
    // Descriptions stay as written; what's new falls back to English and breaks its lines.
    EXPECT_EQ(first.description, u"Kalendarz\\nnowy"_qs);
    EXPECT_EQ(first.whatsNew, u"One\nTwo"_qs);
    EXPECT_TRUE(first.zipped);
    EXPECT_EQ(first.speedLimit, 120);
    EXPECT_EQ(first.minLiveUpdateVersion, 7);
    EXPECT_TRUE(first.registerAsComModule);
    EXPECT_TRUE(first.notInInstallationPackage);
    EXPECT_EQ(first.onlyWithLanguage, u"POLSKI"_qs);
    EXPECT_EQ(first.preferredServer, u"http://mirror.example"_qs);
    EXPECT_FALSE(first.downloadFailed);
    // Index 1 is section 3, since the refused section 2 takes no place in the array.
    EXPECT_EQ(entries[1].description.size(), 4999);
    EXPECT_TRUE(entries[2].whatsNew.isEmpty());

    // Reading appends; a list without files, or no list at all, gives nothing and FALSE.
    WriteIni(DataFile(u"empty.dat"_qs), "[COMMON]\nNO_OF_FILES=0\n" + Section(1, "NAME=a\nPATH=\\\n"));
    EXPECT_FALSE(ReadLiveUpdateList(entries, DataFile(u"empty.dat"_qs)));
    EXPECT_FALSE(ReadLiveUpdateList(entries, DataFile(u"missing.dat"_qs)));
    // Neither failed call clears the array or adds to it, so the three entries of the first read
    // are still there.
    EXPECT_EQ(entries.size(), 3);
    // A list whose only entry is refused still counts as a list.
    WriteIni(DataFile(u"refused.dat"_qs), "[COMMON]\nNO_OF_FILES=1\n" + Section(1, "PATH=\\\n"));
    EXPECT_TRUE(ReadLiveUpdateList(entries, DataFile(u"refused.dat"_qs)));
}

// A path has to begin with a backslash and may hold no slash, no empty step and no step named
// "..". A name may hold no separator of either kind and may not be ".." itself. An entry that
// breaks a rule is dropped, and the entries after it are still read.
TEST_F(LiveUpdateLists, NamesPathsAndServersThatLeaveTheirPlaceAreRefused)
{
    const struct {
        const char* name;
        const char* path;
        bool taken;
    } files[] = {
        {"Calendar.dll", "\\", true},
        {"English_Main.dic", "\\COM_modules\\Dictionaries\\", true},
        {"../evil.so", "\\", false},
        {"..", "\\", false},
        {"sub/evil.so", "\\", false},
        {"sub\\evil.so", "\\", false},
        {"evil.so", "\\..\\", false},
        {"evil.so", "\\plugins\\..\\..\\", false},
        {"evil.so", "/etc/", false},
        {"evil.so", "\\a\\\\b\\", false},
        {"evil.so", "plugins\\", false},
        {"evil.so", "\\a/b\\", false},
    };
    std::string sections;
    int number = 0;
    // The twelve cases become FILE_1 to FILE_12 and the final number goes into NO_OF_FILES. All of
    // them lie inside the counted range, so an entry that is absent was refused and not merely
    // skipped.
    for (const auto& file : files)
        sections += Section(++number, std::string("NAME=") + file.name + "\nPATH=" + file.path + "\n");
    WriteIni(DataFile(u"paths.dat"_qs), "[COMMON]\nNO_OF_FILES=" + std::to_string(number) + "\n" + sections);
    CUpdateDataArray entries;
    ReadLiveUpdateList(entries, DataFile(u"paths.dat"_qs));
    QStringList taken;
    for (const auto& file : files) {
        if (file.taken)
            taken << QString::fromLatin1(file.name);
    }
    EXPECT_EQ(Names(entries), taken);

    // A server is kept if it is http or https with a host and perhaps a port. A path, a user name
    // or another scheme makes the reader drop it. Unlike a bad path, this does not cost the entry:
    // it stays in the list with an empty preferredServer.
    const struct {
        const char* server;
        bool kept;
    } servers[] = {
        {"http://mirror.example", true},      {"https://mirror.example:8443", true},
        {"ftp://mirror.example", false},      {"file:///etc", false},
        {"http://mirror.example/sub", false}, {"http://user@mirror.example", false},
        {"javascript:alert(1)", false},       {"mirror.example", false},
    };
    for (const auto& server : servers) {
        SCOPED_TRACE(server.server);
        WriteIni(DataFile(u"server.dat"_qs), "[COMMON]\nNO_OF_FILES=1\n" +
                     Section(1, std::string("NAME=a.txt\nPATH=\\\nPREFERED_SERVER=") + server.server + "\n"));
        CUpdateDataArray one;
        ReadLiveUpdateList(one, DataFile(u"server.dat"_qs));
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(one[0].preferredServer, server.kept ? QString::fromLatin1(server.server) : QString());
    }
}

// The writer changes an existing file key by key instead of replacing it. With five old sections
// and two entries, FILE_1 and FILE_2 get new values and NO_OF_FILES becomes 2. FILE_3 to FILE_5
// remain in the file, but beyond the count, where the reader does not look.
TEST_F(LiveUpdateLists, WriterSetsKeysInPlaceAndKeepsLaterSections)
{
    const QString path = m_install + u"/Live_update.dat"_qs;
    std::string five;
    for (int number = 1; number <= 5; ++number)
        five += Section(number, "NAME=old" + std::to_string(number) + ".txt\nPATH=\\\nVERSION=1\nSIZE=77\n");
    WriteIni(path, "[COMMON]\nNO_OF_FILES=5\nMX_DOMAIN=example.org\n" + five);
    CUpdateDataArray two(2);
    two[0].name = u"Calendar.dll"_qs;
    two[0].path = u"\\plugins\\"_qs;
    two[0].version = 14;
    two[0].registerAsComModule = TRUE;
    two[1].name = u"Optional.dll"_qs;
    two[1].path = u"\\COM_modules\\"_qs;
    two[1].version = 3;
    two[1].notInInstallationPackage = TRUE;
    ASSERT_TRUE(WriteLiveUpdateList(two, path, FALSE));
    const IniProfile written(path);
    EXPECT_EQ(written.GetString(u"COMMON"_qs, u"NO_OF_FILES"_qs), u"2"_qs);
    EXPECT_EQ(written.GetString(u"COMMON"_qs, u"MX_DOMAIN"_qs), u"example.org"_qs);
    EXPECT_EQ(written.GetString(u"FILE_1"_qs, u"NAME"_qs), u"Calendar.dll"_qs);
    EXPECT_EQ(written.GetString(u"FILE_1"_qs, u"VERSION"_qs), u"14"_qs);
    // SIZE is not among the keys the writer sets, so the old 77 outlives the change of name and
    // version.
    EXPECT_EQ(written.GetString(u"FILE_1"_qs, u"SIZE"_qs), u"77"_qs);
    // The fallback "none" tells an absent key from one with a value. With FALSE as the last
    // argument the flag is left out, although this entry has registerAsComModule set.
    EXPECT_EQ(written.GetString(u"FILE_1"_qs, u"COM_REG_IT"_qs, u"none"_qs), u"none"_qs);
    for (int number = 3; number <= 5; ++number)
        EXPECT_EQ(written.GetString(u"FILE_"_qs + QString::number(number), u"NAME"_qs),
                  u"old%1.txt"_qs.arg(number));
    // The raw bytes show what IniProfile would hide: NAME is still the first key below its header,
    // and the lines end in CR LF.
    EXPECT_EQ(ReadFile(path).find("\n[FILE_1]\r\nNAME=Calendar.dll\r\n") != std::string::npos, true);

    // TRUE writes the flags as well, here into the file that the first call has already changed.
    ASSERT_TRUE(WriteLiveUpdateList(two, path, TRUE));
    const IniProfile flagged(path);
    EXPECT_EQ(flagged.GetString(u"FILE_1"_qs, u"COM_REG_IT"_qs), u"1"_qs);
    EXPECT_EQ(flagged.GetString(u"FILE_2"_qs, u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE"_qs), u"1"_qs);
    // A list that cannot be written is reported.
    EXPECT_FALSE(WriteLiveUpdateList(two, m_install + u"/no such folder/Live_update.dat"_qs, FALSE));
}

// Installed and offered entries are matched by name, whatever the path or case: Moved.dll counts
// as present though its path differs, and POLSKI.LAN 5 updates polski.lan 4. Only a higher version
// is offered, so 12 over 11 passes, while 11 over 12 and 5 over 5 do not.
TEST_F(LiveUpdateLists, UpdateListOffersWhatIsNewForThisInstallation)
{
    WriteIni(m_install + u"/Live_update.dat"_qs,
             "[COMMON]\nNO_OF_FILES=5\n" + Section(1, "NAME=Same.dll\nPATH=\\\nVERSION=5\n") +
                 Section(2, "NAME=Moved.dll\nPATH=\\elsewhere\\\nVERSION=2\n") +
                 Section(3, "NAME=Newer.dll\nPATH=\\\nVERSION=12\n") +
                 Section(4, "NAME=Older.dll\nPATH=\\\nVERSION=11\n") +
                 Section(5, "NAME=polski.lan\nPATH=\\LANGUAGES\\\nVERSION=4\n"));
    WriteIni(DataFile(u"Live_update.dat"_qs),
             "[COMMON]\nNO_OF_FILES=1\n" + Section(1, "NAME=Have.dic\nPATH=\\COM_modules\\Dictionaries\\\nVERSION=1\n"));
    // An optional file is offered only if it is already on disk. Without this file Have.dic would
    // be left out like Missing.dic below, in spite of its newer version.
    WriteFile(DataFile(u"COM_Modules/Dictionaries/Have.dic"_qs), "dictionary");
    // A MIN_LU_VERSION of 8 is still accepted and 9 is not. Of the language files only the current
    // language's is offered, so English.lan stays out even at version 9. Licence.txt is held back
    // under exactly that spelling; licence.txt passes.
    const struct {
        const char* keys;
        bool offered;
    } cases[] = {
        {"NAME=Plain.dll\nPATH=\\\nVERSION=1\nMIN_LU_VERSION=8\n", true},
        {"NAME=TooNew.dll\nPATH=\\\nVERSION=1\nMIN_LU_VERSION=9\n", false},
        {"NAME=Same.dll\nPATH=\\\nVERSION=5\n", false},
        {"NAME=Moved.dll\nPATH=\\\nVERSION=2\n", false},
        {"NAME=Newer.dll\nPATH=\\\nVERSION=11\n", false},
        {"NAME=Older.dll\nPATH=\\\nVERSION=12\n", true},
        {"NAME=English.lan\nPATH=\\LANGUAGES\\\nVERSION=9\n", false},
        {"NAME=POLSKI.LAN\nPATH=\\LANGUAGES\\\nVERSION=5\n", true},
        {"NAME=polski.lan\nPATH=\\LANGUAGES\\\nVERSION=4\n", false},
        {"NAME=OnlyEnglish.txt\nPATH=\\\nWORKS_ONLY_WITH_LANGUAGE=English\n", false},
        {"NAME=OnlyPolish.txt\nPATH=\\\nWORKS_ONLY_WITH_LANGUAGE=POLSKI\n", true},
        {"NAME=Licence.txt\nPATH=\\\n", false},
        {"NAME=licence.txt\nPATH=\\\n", true},
        {"NAME=Missing.dic\nPATH=\\COM_modules\\Dictionaries\\\nFILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=1\n", false},
        {"NAME=Have.dic\nPATH=\\COM_modules\\Dictionaries\\\nVERSION=2\nFILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=1\n",
         true},
    };
    std::string sections;
    QStringList expected;
    int number = 0;
    for (const auto& c : cases) {
        sections += Section(++number, c.keys);
        // Takes the name from the first line of the keys: "NAME=Older.dll" without its first five
        // characters is "Older.dll". NAME must therefore stay the first key of each case.
        if (c.offered)
            expected << QString::fromLatin1(c.keys).section(u'\n', 0, 0).mid(5);
    }
    WriteFile(DataFile(u"Live_update.dat2"_qs), FullList(number, sections));
    CUpdateApp app;
    app.BuildUpdateList();
    EXPECT_EQ(app.FullList().size(), number);
    // Five entries come from the list in the install folder and one from the list in the user data
    // folder; both are joined into a single installed list.
    EXPECT_EQ(app.InstalledList().size(), 6);
    EXPECT_EQ(Names(app.UpdateList()), expected);

    WriteFile(DataFile(u"Live_update.dat2"_qs), FullList(0, ""));
    // A second build on the same object starts afresh. If it only appended, the six offers of the
    // first build would still be there.
    app.BuildUpdateList();
    EXPECT_TRUE(app.UpdateList().isEmpty());
}

TEST_F(LiveUpdateLists, AddressesSizesAndLocalPaths)
{
    QDir().mkpath(m_install + u"/Languages"_qs);
    QDir().mkpath(DataFile(u"COM_Modules/Dictionaries"_qs));
    const struct {
        const char* name;
        const char* path;
        LONG size;
        LONG sizeNT;
        bool optional;
        const char* preferred;
        const char* url;
        LONG downloadSize;
        QString local;
    } cases[] = {
        {"English_Main.dic", "\\COM_modules\\Dictionaries\\", 10, 0, true, "",
         "https://updates.example/misc/live_update/COM_modules/Dictionaries/English_Main.dic", 10,
         DataFile(u"COM_Modules/Dictionaries/English_Main.dic"_qs)},
        {"X.dll", "\\plugins\\", 10, 0, false, "", "https://updates.example/plugins/X.dll", 10,
         m_install + u"/plugins/X.dll"_qs},
        {"X.dll", "\\plugins\\", 10, 12, false, "", "https://updates.example/plugins/X.dll.nt", 12,
         m_install + u"/plugins/X.dll"_qs},
        {"Polski.lan", "\\LANGUAGES\\", 10, 11, false, "http://mirror.example",
         "http://mirror.example/misc/live_update/LANGUAGES/Polski.lan.nt", 11, m_install + u"/Languages/Polski.lan"_qs},
        {"Calvoro", "\\", 10, 0, false, "", "https://updates.example/misc/live_update/Calvoro", 10,
         m_install + u"/Calvoro"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CUpdateData entry;
        entry.name = QString::fromLatin1(c.name);
        entry.path = QString::fromLatin1(c.path);
        entry.size = c.size;
        entry.sizeNT = c.sizeNT;
        entry.notInInstallationPackage = c.optional;
        entry.preferredServer = QString::fromLatin1(c.preferred);
        // The argument asks for the preferred server. It is passed as true only when the entry
        // names one, since the address is built on it.
        EXPECT_EQ(entry.GetDownloadUrl(!entry.preferredServer.isEmpty()), QString::fromLatin1(c.url));
        EXPECT_EQ(entry.GetDownloadSize(), c.downloadSize);
        EXPECT_EQ(entry.GetLocalPath(), c.local);
    }
}

// The argument counts as a number first: 1, 12 and a 1 after a blank give Background, while 0,
// nothing or letters give Wizard. The words must match exactly, so a capital or a trailing blank
// falls back to Wizard. The spelling "instalation_parse_files" is the one recognised; the one with
// two l's is not.
TEST_F(LiveUpdateLists, CommandLineChoosesTheMode)
{
    using Mode = CUpdateApp::Mode;
    const struct {
        const char* argument;
        Mode mode;
    } cases[] = {
        {"1", Mode::Background},       {" 1", Mode::Background},
        {"12", Mode::Background},      {"0", Mode::Wizard},
        {"", Mode::Wizard},            {"abc", Mode::Wizard},
        {"verify", Mode::Verify},      {"verify ", Mode::Wizard},
        {"Verify", Mode::Wizard},      {"instalation_parse_files", Mode::InstallationMerge},
        {"installation_parse_files", Mode::Wizard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUpdateApp::ModeOf(QString::fromLatin1(c.argument)), c.mode) << '"' << c.argument << '"';
}

TEST_F(LiveUpdateLists, MergeBringsTheShippedPackageFilesIntoTheInstalledList)
{
    WriteIni(m_install + u"/Live_update.dat"_qs,
             "[COMMON]\nNO_OF_FILES=2\n" + Section(1, "NAME=Calvoro\nPATH=\\\nVERSION=1\n") +
                 Section(2, "NAME=Kept.dll\nPATH=\\plugins\\\nVERSION=3\n"));
    WriteFile(m_install + u"/Live_update.dat2"_qs,
              FullList(4, Section(1, "NAME=Calvoro\nPATH=\\\nVERSION=2\nSIZE=9\nCOM_REG_IT=1\n") +
                              Section(2, "NAME=New.dll\nPATH=\\plugins\\\nVERSION=1\n") +
                              Section(3, "NAME=Optional.dic\nPATH=\\COM_modules\\\nVERSION=1\n"
                                         "FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=1\n") +
                              Section(4, "NAME=Calvoro\nPATH=\\bin\\\nVERSION=7\n")));
    ASSERT_TRUE(CUpdateApp::MergeInstalledList(m_install));
    CUpdateDataArray installed;
    ReadLiveUpdateList(installed, m_install + u"/Live_update.dat"_qs);
    EXPECT_EQ(Names(installed), (QStringList {u"Calvoro"_qs, u"Kept.dll"_qs, u"New.dll"_qs, u"Calvoro"_qs}));
    EXPECT_EQ(installed[0].version, 2);
    EXPECT_EQ(installed[1].version, 3);
    EXPECT_EQ(installed[3].path, u"\\bin\\"_qs);
    // Searches the text of the whole file, because the installed list must not take over the flags
    // and sizes that the shipped list carries for Calvoro.
    const std::string text = ReadFile(m_install + u"/Live_update.dat"_qs);
    EXPECT_EQ(text.find("COM_REG_IT"), std::string::npos);
    EXPECT_EQ(text.find("SIZE"), std::string::npos);
}

// NEED_ADMIN appears as soon as one entry belongs to the installation package. An optional file
// alone leaves the key out altogether instead of setting it to 0.
TEST_F(LiveUpdateLists, StagedListNeedsAdminOnlyForPackageFiles)
{
    const QString staged = UpgradeFolders::Staging() + u"/Live_update.dat"_qs;
    CUpdateDataArray entries(1);
    entries[0].name = u"Have.dic"_qs;
    entries[0].path = u"\\COM_modules\\Dictionaries\\"_qs;
    entries[0].version = 2;
    entries[0].notInInstallationPackage = TRUE;
    // The order of the two passes matters: the second adds a package file to the array of the
    // first, so the list then holds one entry of each kind.
    for (const bool withPackageFile : {false, true}) {
        SCOPED_TRACE(withPackageFile);
        // The list writer keeps keys it does not set, so the old file is removed to let each pass
        // show only its own.
        QFile::remove(staged);
        // TRUE says that the last part of the path is a file, so only the folders above it are
        // made.
        ASSERT_TRUE(EnsureFolderPath(staged, TRUE));
        if (withPackageFile) {
            entries.append(entries[0]);
            entries[1].name = u"Calendar.dll"_qs;
            entries[1].notInInstallationPackage = FALSE;
            entries[1].registerAsComModule = TRUE;
        }
        ASSERT_TRUE(WriteStagedList(entries));
        const IniProfile list(staged);
        EXPECT_EQ(list.GetString(u"COMMON"_qs, u"NEED_ADMIN"_qs, u"absent"_qs),
                  withPackageFile ? u"1"_qs : u"absent"_qs);
        EXPECT_EQ(list.GetString(u"FILE_1"_qs, u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE"_qs), u"1"_qs);
        EXPECT_EQ(list.GetString(u"FILE_1"_qs, u"COM_REG_IT"_qs), u"0"_qs);
    }
    // Nested folders are made as needed; a file in the way fails.
    const QString nested = UpgradeFolders::Staging() + u"/a/b/c"_qs;
    EXPECT_TRUE(EnsureFolderPath(nested + u"/file.txt"_qs, TRUE));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    WriteFile(nested + u"/plain"_qs, "x");
    // Here the last part is a folder too, and it would have to lie inside "plain", which is a
    // file.
    EXPECT_FALSE(EnsureFolderPath(nested + u"/plain/below"_qs, FALSE));
}
} // namespace
