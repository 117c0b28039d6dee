// Dictionaries fetched through the common functions module from a real lighttpd, signed
// with a throwaway publisher key that the program trusts: kept only when whole, inflated,
// signed and loadable; every failure leaves the previous file and no temporary one.
#include "modules/common/tests/DownloadTestServers.h"
#include "modules/spellcheck/DictionaryCatalogue.h"
#include "modules/spellcheck/DictionaryConverter.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using namespace SpellTest;
using namespace DownloadTest;

// The trailing slash matters: Publish, Unpublish and Url append the bare file name to this prefix,
// which keeps the published path and the fetched address the same.
const std::string kFolder = "misc/live_update/COM_modules/Dictionaries/";

// One converted German dictionary serves the whole suite, while each case gets its own presenter
// to answer and record message boxes. PublishSigned and ListGerman set up the server's side;
// ReadFile and LeftOvers show what reached the disk.
class DictionaryDownload : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        Prepare();
        // A small dictionary as the update site keeps it.
        const QString list = DataPath(u"german.txt"_qs);
        ASSERT_TRUE(WriteTextFile(list, "haus\nhund\nkatze\nmaus\n"));
        DictionaryConversion conversion;
        conversion.source = list;
        conversion.destination = DataPath(u"german.dic"_qs);
        conversion.targetEncoding = u"windows-1252"_qs;
        conversion.language = u"Deutsch"_qs;
        DictionaryConverter converter;
        ASSERT_EQ(converter.Convert(conversion), S_OK);
        const QByteArray bytes = ReadFile(conversion.destination);
        // The length is passed because the converted file need not be text, and a zero byte would
        // end a string built from the pointer alone. If an assertion above fails, the pointer
        // stays null and the delete in TearDownTestSuite does nothing.
        s_dictionary = new std::string(bytes.constData(), size_t(bytes.size()));
    }
    static void TearDownTestSuite() { delete s_dictionary; }

    // Both files go, so that a download from one case cannot count as present in the next. The log
    // is marked because a case that forbids fetching Deutsch_Main must not see an earlier case's
    // request for it.
    void SetUp() override
    {
        DialogService::SetPresenter(&m_presenter);
        for (const char* kind : {"Main", "Common"})
            QFile::remove(DictionaryPath(u"Deutsch"_qs, kind));
        Web().MarkLogs();
    }
    // The presenter is a member of the fixture and dies with it, so the service must not keep its
    // address.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    static const std::string& Dictionary() { return *s_dictionary; }

    // Publishes a file with its signature over the given bytes (none when empty).
    static void PublishSigned(const std::string& name, const std::string& served, const std::string& signature)
    {
        Publish(kFolder + name, served);
        // An earlier round may have published a .sig under the same name, so an empty signature
        // has to take it away, not just skip publishing.
        if (signature.empty())
            Unpublish(kFolder + name + ".sig");
        else
            Publish(kFolder + name + ".sig", signature);
    }
    static QString Url(const std::string& name)
    {
        return QString::fromStdString(Web().BaseUrl() + "/" + kFolder + name);
    }
    // Goes straight to the download, without the catalogue's question. The last argument follows
    // from the destination: true for a path that ends in _Main.dic, whatever the served name is.
    BOOL Download(const std::string& name, const QString& path, int zipped, int size, HWND parent = 0)
    {
        return DictionaryCatalogue::DownloadDictionaryFile(Url(name), path, QString::fromStdString(name), zipped, size,
                                                           4, -1, parent, path.endsWith(u"_Main.dic"_qs));
    }
    static QStringList LeftOvers()
    {
        return QDir(QFileInfo(DictionaryPath(u"Deutsch"_qs, "Main")).absolutePath())
            .entryList({u"*.part-*"_qs}, QDir::Files);
    }
    // Both sizes are those of the files as served, so the packed ones when zipped is true.
    void ListGerman(int mainSize, int commonSize, bool zipped = true)
    {
        ListedFile main;
        main.prefix = u"Deutsch"_qs;
        main.name = u"Deutsch_Main.dic"_qs;
        main.size = mainSize;
        main.zip = zipped ? u"1"_qs : u"0"_qs;
        main.server = QString::fromStdString(Web().BaseUrl());
        main.descriptionEnglish = u"German"_qs;
        ListedFile common = main;
        common.name = u"Deutsch_Common.dic"_qs;
        common.size = commonSize;
        common.isMain = false;
        WriteList({main, common});
    }

    ScriptedDialogPresenter m_presenter;
    static std::string* s_dictionary;
};
std::string* DictionaryDownload::s_dictionary = nullptr;

TEST_F(DictionaryDownload, FetchesInflatesVerifiesAndUsesASignedDictionary)
{
    const std::string zippedMain = Deflate(Dictionary());
    const std::string common = "hause=haus\r\n";
    const std::string zippedCommon = Deflate(common);
    // The signature covers the unpacked dictionary, while the packed bytes are what is served and
    // what the list gives as size.
    PublishSigned("Deutsch_Main.dic", zippedMain, Sign(Dictionary()));
    PublishSigned("Deutsch_Common.dic", zippedCommon, Sign(common));
    ListGerman(int(zippedMain.size()), int(zippedCommon.size()));

    m_presenter.AnswerNextBox(IDYES);
    EXPECT_TRUE(DictionaryCatalogue::EnsureLanguageDictionary(u"Deutsch"_qs, 0));
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(m_presenter.Shown().first().contains(u"Dictionary [Deutsch] is not present on your PC."_qs));
    EXPECT_EQ(ReadFile(DictionaryPath(u"Deutsch"_qs, "Main")).toStdString(), Dictionary());
    EXPECT_EQ(ReadFile(DictionaryPath(u"Deutsch"_qs, "Common")).toStdString(), common);
    EXPECT_EQ(DictionaryWords(DictionaryPath(u"Deutsch"_qs, "Main")), "haus\nhund\nkatze\nmaus\n");
    EXPECT_TRUE(LeftOvers().isEmpty());
    // Present now: no second question.
    EXPECT_TRUE(DictionaryCatalogue::EnsureLanguageDictionary(u"Deutsch"_qs, 0));
    EXPECT_EQ(m_presenter.Shown().size(), 1);
}

TEST_F(DictionaryDownload, AMissingCommonFileAsksOnceWithBothSizesAndFetchesOnlyIt)
{
    // One MiB as served, unpacked.
    const std::string common = "hunt=hund\r\n" + std::string(1048576 - 11, '#');
    // The first line has 11 characters with its line end, and 1048576 - 11 = 1048565 more bring
    // the file to exactly the size listed below.
    PublishSigned("Deutsch_Common.dic", common, Sign(common));
    ASSERT_TRUE(WriteTextFile(DictionaryPath(u"Deutsch"_qs, "Main"), QByteArray::fromStdString(Dictionary())));
    ListGerman(1048576, 1048576, false);
    m_presenter.AnswerNextBox(IDYES);
    EXPECT_TRUE(DictionaryCatalogue::EnsureLanguageDictionary(u"Deutsch"_qs, 0));
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    // 1048576 + 1048576 = 2097152 bytes, shown as 2.00 MB: the question counts both files although
    // Main is already on disk.
    EXPECT_TRUE(m_presenter.Shown().first().contains(u"File size: 2.00 MB\nDescription: German"_qs))
        << m_presenter.Shown().first().toStdString();
    EXPECT_EQ(ReadFile(DictionaryPath(u"Deutsch"_qs, "Common")).toStdString(), common);
    for (const std::string& request : Web().Requests())
        EXPECT_EQ(request.find("Deutsch_Main"), std::string::npos) << request;
}

// Each fault: the message (or none), FALSE, the old file as it was and nothing left beside it.
TEST_F(DictionaryDownload, RefusedFilesLeaveTheOldOneAlone)
{
    const std::string zipped = Deflate(Dictionary());
    struct Case {
        const char* name;
        std::string served;
        std::string signature;
        int zipped;
        int size;
        const char* message;
    };
    // Each row breaks one step and leaves the earlier ones intact. The halved stream comes with
    // its own halved size, so it passes the size check and fails on inflating. The last row really
    // is 16 bytes long and properly signed, which leaves loading as the step that refuses it.
    const Case cases[] = {
        {"wrong size", zipped, Sign(Dictionary()), 1, int(zipped.size()) + 1, "XXX Received corrupted data."},
        {"signature of another key", zipped, SignWithOtherKey(Dictionary()), 1, int(zipped.size()),
         "does not carry a valid signature"},
        {"signature over the packed bytes", zipped, Sign(zipped), 1, int(zipped.size()),
         "does not carry a valid signature"},
        {"no signature", zipped, "", 1, int(zipped.size()), "does not carry a valid signature"},
        {"stream that does not inflate", zipped.substr(0, zipped.size() / 2), Sign(Dictionary()), 1,
         int(zipped.size() / 2), "XXX Failed to decompress file!"},
        {"signed file that is no dictionary", "not a dictionary", Sign("not a dictionary"), 0, 16,
         "Dtictionary has internall errors"},
    };
    const QString path = DictionaryPath(u"Deutsch"_qs, "Main");
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTextFile(path, "old dictionary"));
        PublishSigned("Deutsch_Main.dic", c.served, c.signature);
        // The presenter gathers boxes over all rounds, so each round is measured against the count
        // before it.
        const int before = int(m_presenter.Shown().size());
        EXPECT_FALSE(Download("Deutsch_Main.dic", path, c.zipped, c.size)) << c.name;
        ASSERT_EQ(m_presenter.Shown().size(), before + 1) << c.name;
        EXPECT_TRUE(m_presenter.Shown().last().contains(QLatin1String(c.message))) << c.name;
        EXPECT_EQ(ReadFile(path), "old dictionary") << c.name;
        EXPECT_TRUE(LeftOvers().isEmpty()) << c.name;
    }
}

TEST_F(DictionaryDownload, MissingFilesAndCancelledDownloadsKeepNothing)
{
    const QString path = DictionaryPath(u"Deutsch"_qs, "Main");
    ASSERT_TRUE(WriteTextFile(path, "old dictionary"));
    Unpublish(kFolder + "Gone_Main.dic");
    EXPECT_FALSE(Download("Gone_Main.dic", path, 0, 10));
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(m_presenter.Shown().first().contains(u"There was an error while trying to connect to WWW server."_qs));

    // The user cancels the progress window: no message.
    PublishSigned("Deutsch_Main.dic", Dictionary(), Sign(Dictionary()));
    Editor owner(u""_qs);
    QTimer clicker;
    // The download blocks inside its own event loop, so the click has to come from a timer. With
    // an interval of 0 it fires whenever that loop is idle, and it presses IDCANCEL in any visible
    // top-level window that has one.
    QObject::connect(&clicker, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* cancel = window->isVisible() ? window->findChild<QPushButton*>(u"IDCANCEL"_qs) : nullptr)
                cancel->click();
        }
    });
    clicker.start(0);
    // Called without the Download helper because this case passes 1 where the helper passes -1,
    // along with a real owner window.
    EXPECT_FALSE(DictionaryCatalogue::DownloadDictionaryFile(Url("Deutsch_Main.dic"), path, u"Deutsch_Main.dic"_qs, 0,
                                                             int(Dictionary().size()), 4, 1, owner.Handle(), true));
    clicker.stop();
    // The one box is still that of the missing file above; cancelling added none.
    EXPECT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_EQ(ReadFile(path), "old dictionary");
    EXPECT_TRUE(LeftOvers().isEmpty());
}
} // namespace
