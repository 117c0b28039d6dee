// The helper started through the real pkexec, as the suite's programs start it: a private
// system bus with polkitd, which grants root what it asks, and the main program's helper
// client on the other end.
#include "modules/clients/CNamedPipeServer.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// The client of an installed helper at a given place.
class HelperClient : public CNamedPipeServer {
public:
    explicit HelperClient(const QString& program) { m_programPath = program; }
    using CNamedPipeServer::Transact;
};

class PrivateSystemBus : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string home = TestHome::Root();
        // pkexec runs set-user-id and finds the system bus only at its usual place; the
        // private bus takes that place on a machine that has no system bus running.
        const std::string socket = "/run/dbus/system_bus_socket";
        if (access(socket.c_str(), F_OK) == 0)
            GTEST_SKIP() << "a system bus runs here; its polkit would decide";
        m_madeBusFolder = mkdir("/run/dbus", 0755) == 0;
        m_ownsBus = true;
        std::ofstream(home + "/system-bus.conf") << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>system</type>"
            "<listen>unix:path=" << socket << "</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow send_type=\"method_call\"/>"
            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
        ASSERT_TRUE(m_bus.Start({"dbus-daemon", "--nofork", "--config-file=" + home + "/system-bus.conf"}, home + "/bus.log"));
        for (int wait = 0; wait < 100 && access(socket.c_str(), F_OK) != 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(m_polkit.Start({"/usr/lib/polkit-1/polkitd", "--no-debug"}, home + "/polkitd.log"));
        // pkexec clears the environment: the helper serves in root's usual runtime folder.
        m_madeRuntime = mkdir("/run/user/0", 0700) == 0;
        setenv("XDG_RUNTIME_DIR", "/run/user/0", 1);
        // An install folder that only root may change, as the client requires: under /run,
        // since the build folder may lie below a folder everyone may write to (/tmp).
        QByteArray folder("/run/calvoro-pkexec-install-XXXXXX");
        ASSERT_TRUE(mkdtemp(folder.data()));
        chmod(folder.constData(), 0755);
        m_install = QFile::decodeName(folder) + u"/Calvoro"_qs;
        ASSERT_TRUE(QDir().mkpath(m_install));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CALVORO_ADMIN_PROGRAM), m_install + u"/CalvoroAdmin"_qs));
        chmod(QFile::encodeName(m_install + u"/CalvoroAdmin"_qs).constData(), 0755);
    }
    void TearDown() override
    {
        if (!m_ownsBus)
            return;
        m_polkit.Stop();
        m_bus.Stop();
        unlink("/run/dbus/system_bus_socket");
        if (m_madeBusFolder)
            rmdir("/run/dbus");
        if (!m_install.isEmpty())
            QDir(QFileInfo(m_install).path()).removeRecursively();
        if (m_madeRuntime)
            QDir(u"/run/user/0"_qs).removeRecursively();
    }

    ChildProcess m_bus;
    ChildProcess m_polkit;
    QString m_install;
    bool m_madeRuntime = false;
    bool m_madeBusFolder = false;
    bool m_ownsBus = false;
};
} // namespace

TEST_F(PrivateSystemBus, TheHelperStartedThroughPkexecServesTheClient)
{
    HelperClient client(m_install + u"/CalvoroAdmin"_qs);
    // Start waits for the socket and asks whether the helper has the rights.
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        started = client.Start(0);
        if (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(started) << "pkexec did not start the helper";
    AdminRequest create{};
    create.command = ADMIN_CREATE_FOLDER;
    ASSERT_TRUE(SetAdminRequestText(create.textA, m_install + u"/made-by-the-helper"_qs));
    EXPECT_EQ(client.Transact(create), 0);
    EXPECT_TRUE(QFileInfo(m_install + u"/made-by-the-helper"_qs).isDir());
    client.Stop();
    EXPECT_FALSE(QFileInfo::exists(u"/run/user/0/CalvoroSetupPipe"_qs));
}
