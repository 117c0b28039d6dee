/*
 * Tests taking over mailto links from another mail program, giving them back, and opening a link
 * through the desktop. The fixture registers a second program as the default with xdg-mime, so
 * there is a former handler to keep and restore. Results are read from outside the tested
 * functions: from xdg-mime, the registry values, the desktop entry file and a script that notes
 * its arguments.
 */
#include "ExtrasTestSetup.h"

#include "mailui/composer/extras/MailtoHandler.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr LPCWSTR kCommandKey = u"Software\\Classes\\mailto\\shell\\open\\command";

class MailtoHandler : public ExtrasTest {
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        // An installation folder with a blank and a quote in it, and another mail program
        // that owns mailto links.
        SetMain(QStringLiteral("PATH"), QStringLiteral("/opt/cal voro \"5\""));
        WriteFile(Applications() + QStringLiteral("/othermail.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/true %u\n"
                  "MimeType=x-scheme-handler/mailto;\n");
        // Makes the other program the current default; xdg-mime prints nothing when this succeeds.
        ASSERT_EQ(XdgMime({QStringLiteral("default"), QStringLiteral("othermail.desktop"), kMailto}), QString());
        // Stored so that a test can see whether the value is removed, kept or changed.
        SetMain(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender"), QStringLiteral("0"));
    }
    static QString Applications()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    }
    static QString XdgMime(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdg-mime"), arguments);
        EXPECT_TRUE(process.waitForFinished(15000));
        // Query output ends with a line break, which has to go before names are compared.
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    static QString Default() { return XdgMime({QStringLiteral("query"), QStringLiteral("default"), kMailto}); }
    static QString Backup() { return GetRegString(u"CV_BACKUP", kCommandKey, HKEY_CURRENT_USER); }
    // Separates a removed backup from one stored as an empty text; the second test uses both
    // states.
    static bool HasBackup()
    {
        QString value;
        return ReadRegString(u"CV_BACKUP", value, kCommandKey, HKEY_CURRENT_USER);
    }

    inline static const QString kMailto = QStringLiteral("x-scheme-handler/mailto");
};
} // namespace

TEST_F(MailtoHandler, TakingOverKeepsTheFormerHandlerAndSecondTimeChangesNothing)
{
    EXPECT_FALSE(IsDefaultMailtoHandler());
    SetDefaultMailtoHandler(TRUE);
    EXPECT_TRUE(IsDefaultMailtoHandler());
    EXPECT_EQ(Default(), MailtoDesktopEntryName());
    EXPECT_EQ(Backup(), QStringLiteral("othermail.desktop"));
    // Taking over removes the value altogether instead of setting it to 0.
    EXPECT_FALSE(HasMain(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender")));
    // The entry runs Launch of the installation folder with the link; the path stays one
    // word.
    QFile entry(MailtoDesktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // In the file each inner quote stands behind two backslashes. Reading the entry's string value
    // turns the two into one, and the quoting rules of Exec then turn backslash and quote into a
    // plain quote, giving /opt/cal voro "5"/Launch.
    EXPECT_TRUE(entry.readAll().contains("\nExec=\"/opt/cal voro \\\\\"5\\\\\"/Launch\" %u\n"));
    entry.close();

    // A marker: the first call removed this value, so if it is still there after the second call,
    // that call did nothing.
    SetMain(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender"), QStringLiteral("0"));
    SetDefaultMailtoHandler(TRUE);
    // Had the second call saved the current default, the program's own entry would have replaced
    // the other program's name here.
    EXPECT_EQ(Backup(), QStringLiteral("othermail.desktop"));
    EXPECT_EQ(Main(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender")), QStringLiteral("0"));

    // Another installation's entry is not this program's command.
    SetMain(QStringLiteral("PATH"), QStringLiteral("/opt/calvoro-new"));
    EXPECT_FALSE(IsDefaultMailtoHandler());
    // Takes over again for the new folder, and the backup must still name the other program, not
    // the entry of the old folder.
    SetDefaultMailtoHandler(TRUE);
    EXPECT_TRUE(IsDefaultMailtoHandler());
    EXPECT_EQ(Backup(), QStringLiteral("othermail.desktop"));
}

TEST_F(MailtoHandler, GivingBackRestoresTheKeptHandlerOnceAndStopsAsking)
{
    SetDefaultMailtoHandler(TRUE);
    SetDefaultMailtoHandler(FALSE);
    EXPECT_EQ(Default(), QStringLiteral("othermail.desktop"));
    // The backup is used up by restoring it, so a later call cannot bring back an outdated
    // handler.
    EXPECT_FALSE(HasBackup());
    EXPECT_FALSE(IsDefaultMailtoHandler());
    EXPECT_EQ(Main(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender")), QStringLiteral("1"));

    // Without a kept handler the default stays as it is.
    SetDefaultMailtoHandler(TRUE);
    // Emptied rather than deleted: the value exists but names no handler to restore.
    ASSERT_TRUE(WriteRegString(u"CV_BACKUP", QString(), kCommandKey, HKEY_CURRENT_USER));
    SetMain(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender"), QStringLiteral("0"));
    SetDefaultMailtoHandler(FALSE);
    EXPECT_TRUE(IsDefaultMailtoHandler());
    // The question is switched off even though there was nothing to give back.
    EXPECT_EQ(Main(QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender")), QStringLiteral("1"));
}

TEST_F(MailtoHandler, TheDesktopOpensALinkWithLaunch)
{
    // A Launch of this installation that notes its arguments.
    const QString install = QString::fromStdString(TestHome::Root()) + QStringLiteral("/install \"dir\"");
    const QString noted = install + QStringLiteral("/arguments.txt");
    // The script writes each argument on a line of its own beside itself, so a link split into
    // several words would show as several lines.
    WriteFile(install + QStringLiteral("/Launch"),
              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n").toUtf8());
    // WriteFile sets no execute permission, and without it the script could not be started.
    ASSERT_TRUE(QFile::setPermissions(install + QStringLiteral("/Launch"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Has to be stored before taking over, because the desktop entry is written with this folder.
    SetMain(QStringLiteral("PATH"), install);
    SetDefaultMailtoHandler(TRUE);
    ASSERT_TRUE(IsDefaultMailtoHandler());
    // The desktop's own launcher reads the entry.
    QProcess open;
    open.start(QStringLiteral("gio"), {QStringLiteral("open"), QStringLiteral("mailto:ann@example.org?subject=Hi%20there")});
    ASSERT_TRUE(open.waitForFinished(15000));
    // The end of gio does not mean that the script has finished, so its file is waited for
    // separately.
    ASSERT_TRUE(RunEventsUntil([&] { return QFile::exists(noted); }, 10000));
    QFile file(noted);
    // The shell creates the file when it opens the redirection, before printf has written to it,
    // so existence alone is not enough.
    ASSERT_TRUE(RunEventsUntil([&] { return file.size() > 0; }, 5000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line with "%20" intact: the link arrives as a single argument and is not decoded on the
    // way.
    EXPECT_EQ(file.readAll(), QByteArray("mailto:ann@example.org?subject=Hi%20there\n"));
}
