// The folders window's Bounce against real peers: nsd on 127.0.34.1 answers for the
// senders' domains, exim on port 25 of 127.0.34.25 is the exchanger an MX record names.
#include "mail/store/CEmailFolderCache.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "mailui/folders/FoldersWindowBounce.h"
#include "mailui/folders/tests/FoldersTestStore.h"
#include "platform/DialogService.h"
#include "platform/WinTypes.h"
#include "testsupport/BounceTestPeers.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTreeWidget>

#include <memory>

namespace {

const char* const kNameServer = "127.0.34.1";
const char* const kExchanger = "127.0.34.25";

// The marks of the message with this subject as the folder's saved index has them.
struct SavedMarks {
    bool bounced = false;
    bool failed = false;
    bool operator==(const SavedMarks&) const = default;
};

// Reads the saved index afresh, so it shows what the window wrote to disk and not what it holds in
// memory. A folder that does not load or a subject not found gives both marks false, the same as
// an unmarked message, so the tests expect one true mark. The first row with the subject wins, so
// subjects must be unique in the folder.
SavedMarks SavedMarksOf(const QString& folder, const QString& subject)
{
    CEmailFolderCache index;
    if (!index.SetFolder(folder) || !index.Load(FALSE))
        return {};
    for (int row = 0; row < index.GetCount(); ++row)
        if (index.GetAt(row).m_sSubject == subject)
            return {index.GetAt(row).m_bBounced != 0, index.GetAt(row).m_bBounceFailed != 0};
    return {};
}

class FoldersBounce : public FoldersTestStore {
protected:
    static void SetUpTestSuite()
    {
        FoldersTestStore::SetUpTestSuite();
        // The certificates are trusted before the peers start. The domain later.test begins
        // without a mail exchanger, so that the first bounce to it fails; GiveExchanger adds one
        // later.
        s_certificates = new TestCertificates;
        TrustTestCertificates(*s_certificates);
        s_peers = new BounceTestPeers(kNameServer, kExchanger);
        s_peers->AddDomain("later.test", false);
        ASSERT_TRUE(s_peers->Start(*s_certificates, TestHome::Root())) << s_peers->LogText();
        CEmailFoldersDialog::Services services;
        SetFoldersWindowBounce(services);
        CEmailFoldersDialog::SetServices(std::move(services));
    }
    static void TearDownTestSuite()
    {
        // The services are static, so they are cleared before the peers go, and the certificates
        // handed to the peers go last.
        CEmailFoldersDialog::SetServices({});
        delete s_peers;
        delete s_certificates;
    }
    void SetUp() override
    {
        FoldersTestStore::SetUp();
        DialogService::SetPresenter(&presenter);
    }
    void TearDown() override
    {
        // DialogService holds the address of a member of this fixture, so it must be cleared
        // before the fixture is destroyed. The window goes first, while a presenter is still set.
        window.reset();
        DialogService::SetPresenter(nullptr);
    }

    void OpenSpam()
    {
        window = std::make_unique<CEmailFoldersDialog>();
        window->show();
        window->Tree()->setCurrentItem(window->FolderItem(u"CV_spam"_qs));
        QCoreApplication::processEvents();
    }
    void Select(const QStringList& subjects)
    {
        CListCtrlViewRich& list = *window->List();
        list.clearSelection();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            // The item data of a list row is its row in the index, which can differ from its place
            // in a sorted list.
            const CCachedEmail& message = window->Index().GetAt(int(list.GetItemData(row)));
            if (subjects.contains(message.m_sSubject))
                list.selectionModel()->select(list.model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Catches a subject that is missing or stored twice, since the selected rows then differ
        // in number from the subjects.
        ASSERT_EQ(window->SelectedFileNames().size(), subjects.size());
    }
    // The message boxes shown so far, without the progress of the index build.
    QStringList Boxes() const { return presenter.Shown().filter(QRegularExpression(u"^box\\|"_qs)); }

    static TestCertificates* s_certificates;
    static BounceTestPeers* s_peers;
    ScriptedDialogPresenter presenter;
    std::unique_ptr<CEmailFoldersDialog> window;
};
TestCertificates* FoldersBounce::s_certificates = nullptr;
BounceTestPeers* FoldersBounce::s_peers = nullptr;

} // namespace

TEST_F(FoldersBounce, FailedBounceIsMarkedAndALaterSuccessReplacesTheMark)
{
    StoreMessage(u"CV_spam"_qs, RawMessage(u"Seller <seller@later.test>"_qs, u"cheap offer"_qs));
    StoreMessage(u"CV_spam"_qs, RawMessage(u"Other <other@later.test>"_qs, u"second offer"_qs));
    OpenSpam();
    Select({u"cheap offer"_qs});

    // The sender's domain has no mail exchanger yet.
    presenter.AnswerNextBox(IDYES);
    presenter.AnswerNextBox(IDOK);
    // The first answer confirms the run, the second closes the box with the reason for the
    // failure. Boxes() counts over the whole test: 2 after this run, 3 after the next with just
    // its confirmation, and 5 after the last with a confirmation and one question.
    window->OnBounce();
    ASSERT_EQ(Boxes().size(), 2) << Boxes().join('\n').toStdString();
    EXPECT_TRUE(Boxes()[0].contains(u"Are you sure to bounce selected messages"_qs));
    EXPECT_TRUE(Boxes()[1].contains(u"Reason: invalid return address.\n( seller@later.test )"_qs));
    EXPECT_EQ(SavedMarksOf(u"CV_spam"_qs, u"cheap offer"_qs), (SavedMarks{false, true}));
    EXPECT_TRUE(window->isEnabled());

    ASSERT_TRUE(s_peers->GiveExchanger("later.test")) << s_peers->LogText();
    presenter.AnswerNextBox(IDYES);
    // The selection from the first run still stands, so the same message goes again. A failed mark
    // brings no extra question.
    window->OnBounce();
    ASSERT_EQ(Boxes().size(), 3) << Boxes().join('\n').toStdString();
    const std::vector<std::string> delivered = s_peers->Exchanger().DeliveredMessages(1, 30000);
    ASSERT_EQ(delivered.size(), 1u) << s_peers->LogText();
    // Bounces travel with an empty envelope sender, so that a failed delivery does not cause
    // another bounce.
    EXPECT_NE(delivered[0].find("Return-path: <>"), std::string::npos) << delivered[0];
    EXPECT_NE(delivered[0].find("Envelope-to: seller@later.test"), std::string::npos);
    EXPECT_NE(delivered[0].find("Subject: Undelivered mail: User unknown"), std::string::npos);
    EXPECT_EQ(SavedMarksOf(u"CV_spam"_qs, u"cheap offer"_qs), (SavedMarks{true, false}));
    EXPECT_TRUE(IndexInStep(u"CV_spam"_qs));

    // The bounced message asks before going again; No skips it and the next one still goes.
    Select({u"cheap offer"_qs, u"second offer"_qs});
    presenter.AnswerNextBox(IDYES);
    presenter.AnswerNextBox(IDNO);
    window->OnBounce();
    ASSERT_EQ(Boxes().size(), 5) << Boxes().join('\n').toStdString();
    EXPECT_TRUE(Boxes()[4].contains(u"This message has already been bounced."_qs));
    // The first entry is the delivery of the earlier run. The next one goes to the other sender,
    // so the message answered with No was not sent in between.
    const std::vector<std::string> both = s_peers->Exchanger().DeliveredMessages(2, 30000);
    ASSERT_EQ(both.size(), 2u) << s_peers->LogText();
    EXPECT_NE(both[1].find("Envelope-to: other@later.test"), std::string::npos) << both[1];
    EXPECT_EQ(SavedMarksOf(u"CV_spam"_qs, u"cheap offer"_qs), (SavedMarks{true, false}));
    EXPECT_EQ(SavedMarksOf(u"CV_spam"_qs, u"second offer"_qs), (SavedMarks{true, false}));
    // Five answers were queued in this test and five boxes came up, so the script matches the run
    // exactly.
    EXPECT_EQ(presenter.Unscripted(), 0);
}
