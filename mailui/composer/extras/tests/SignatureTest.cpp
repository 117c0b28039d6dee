/*
 * Follows a signature from its stored registry values to the text and kind a composer gets. The
 * fixture first wipes the name and content values of each index, then a test either stores pairs
 * and loads them as a list, or builds one signature in memory. A marker at the start of the stored
 * content decides the kind, and for a file signature the content is a path that is read when the
 * text or the kind is asked for. Read failures show up as messages recorded by the presenter.
 */
#include "ExtrasTestSetup.h"

#include "foundation/DataFolders.h"
#include "mailui/composer/extras/EmailSignature.h"

#include <QStringList>

namespace {
class Signatures : public ExtrasTest {
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        // The loader takes any index that has a name, so one left by an earlier test would change
        // the expected count.
        for (int index = 0; index < EmailSignature::MAX_SIGNATURES; ++index) {
            DeleteValue(QStringLiteral("_Setup_email_signature_%1").arg(index));
            DeleteValue(QStringLiteral("_Setup_email_signature_%1_content").arg(index));
        }
    }
    static void Store(int index, const QString& name, const QString& content)
    {
        SetMain(QStringLiteral("_Setup_email_signature_%1").arg(index), name);
        SetMain(QStringLiteral("_Setup_email_signature_%1_content").arg(index), content);
    }
    // Deletes nothing when the key cannot be opened, and the result is not checked: a value that
    // was never stored is the normal case here.
    static void DeleteValue(const QString& name)
    {
        CRegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS))
            key.DeleteValue(Wide(name));
    }
    // Builds the signature without the registry; its content is the path, not the text.
    static EmailSignature FileSignature(const QString& path)
    {
        EmailSignature signature;
        signature.name = QStringLiteral("file");
        signature.kind = EmailSignature::KIND_FILE;
        signature.content = path;
        return signature;
    }
};
} // namespace

TEST_F(Signatures, LoadTakesStoredIndexesInOrderAndTellsTheKindsApart)
{
    // Indexes 0, 3 and 7 become list entries 0, 1 and 2: gaps and the nameless index 5 take no
    // place in the list. The marker is cut from the content, and at index 7 it stays because it
    // does not stand at the start.
    Store(0, QStringLiteral("Work"), QStringLiteral("@FILE:/home/me/sig.txt"));
    Store(3, QStringLiteral("Fancy"), QStringLiteral("@HTML:<b>Bold</b> regards"));
    Store(5, QString(), QStringLiteral("a signature without a name is not loaded"));
    Store(7, QStringLiteral("Plain"), QStringLiteral("Regards @FILE: not a file"));
    EmailSignatureList list;
    LoadEmailSignatures(list);
    // Has to stop the test on failure, since the loop below reads three entries.
    ASSERT_EQ(list.size(), 3u);
    struct Expected {
        const char* name;
        int kind;
        const char* content;
    } const expected[] = {{"Work", EmailSignature::KIND_FILE, "/home/me/sig.txt"},
                          {"Fancy", EmailSignature::KIND_HTML, "<b>Bold</b> regards"},
                          {"Plain", EmailSignature::KIND_PLAIN, "Regards @FILE: not a file"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(list[i]->kind, expected[i].kind);
        EXPECT_EQ(list[i]->content, QString::fromUtf8(expected[i].content));
    }
}

TEST_F(Signatures, BodyOnlyCutsBetweenBodyTagsOfEitherCase)
{
    // A cut needs both tags: without a body, or with one that is never closed, the whole content
    // comes back unchanged. Attributes of the opening tag go with the tag.
    struct Case {
        const char* content;
        const char* body;
    } const cases[] = {
        {"<HTML><BODY bgcolor=\"#fff\">Kind <b>regards</b></BODY></HTML>", "Kind <b>regards</b>"},
        {"<html><head></head><body style=\"margin:0\">as <b>our</b> editor writes</body></html>",
         "as <b>our</b> editor writes"},
        {"<Html><Body>Mixed</bOdY></Html>", "Mixed"},
        {"no body at all", "no body at all"},
        {"<BODY>never closed", "<BODY>never closed"},
    };
    for (const Case& c : cases) {
        EmailSignature signature;
        signature.kind = EmailSignature::KIND_HTML;
        signature.content = QString::fromUtf8(c.content);
        EXPECT_EQ(signature.GetText(TRUE), QString::fromUtf8(c.body)) << c.content;
        // Without the body-only flag the surrounding tags are kept.
        EXPECT_EQ(signature.GetText(FALSE), signature.content);
    }
}

TEST_F(Signatures, FilesAreReadAsUtf16OrSystemCodePageAndJudgedByTheirTags)
{
    const QString folder = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/signatures");
    // "Grüße <br>" in UTF-16 with its byte-order mark: the zero bytes mark it.
    QByteArray utf16("\xFF\xFE", 2);
    // Low byte first, to match the mark FF FE: "G" (U+0047) becomes 47 00 and "ü" (U+00FC) becomes
    // FC 00.
    for (QChar c : QStringLiteral("Grüße <br>")) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    WriteFile(folder + QStringLiteral("/utf16.html"), utf16);
    // "Café" in the system code page (1252): one byte for the é.
    WriteFile(folder + QStringLiteral("/ansi.txt"), QByteArray("Caf\xE9 regards"));
    const EmailSignature wide = FileSignature(folder + QStringLiteral("/utf16.html"));
    // The byte-order mark is not part of the returned text.
    EXPECT_EQ(wide.GetText(TRUE), QStringLiteral("Grüße <br>"));
    EXPECT_EQ(wide.GetKind(), EmailSignature::KIND_HTML);
    const EmailSignature ansi = FileSignature(folder + QStringLiteral("/ansi.txt"));
    EXPECT_EQ(ansi.GetText(TRUE), QStringLiteral("Café regards"));
    // The stored kind is KIND_FILE, yet GetKind answers from the text in the file: "<br>" made the
    // other one HTML, and no tag makes this one plain.
    EXPECT_EQ(ansi.GetKind(), EmailSignature::KIND_PLAIN);
    EXPECT_TRUE(m_presenter->Shown().isEmpty());
}

TEST_F(Signatures, AFileThatWillNotOpenIsReportedAndGivesNoText)
{
    const QString missing = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/gone/signature.txt");
    const EmailSignature signature = FileSignature(missing);
    EXPECT_EQ(signature.GetText(TRUE), QString());
    EXPECT_EQ(signature.GetKind(), EmailSignature::KIND_PLAIN);
    const QStringList shown = m_presenter->Shown();
    // Two messages are expected for the two calls above, one asking for the text and one for the
    // kind. The ASSERT also guards the access to the first message.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Can't open signature file!\n\n") + missing)) << shown[0].toStdString();
}

TEST_F(Signatures, RichTextIsRecognisedAtTheStartOnly)
{
    // A line break or a byte-order mark may come before the opening brace, but other text may not.
    EXPECT_TRUE(EmailSignature::IsRtf(QStringLiteral("{\\rtf1\\ansi Regards}")));
    EXPECT_TRUE(EmailSignature::IsRtf(QStringLiteral("\r\n{\\rtf1\\ansi Regards}")));
    EXPECT_TRUE(EmailSignature::IsRtf(QStringLiteral("\uFEFF{\\rtf1}")));
    EXPECT_FALSE(EmailSignature::IsRtf(QStringLiteral("Regards, see {\\rtf1}")));
    EXPECT_FALSE(EmailSignature::IsRtf(QString()));
}
