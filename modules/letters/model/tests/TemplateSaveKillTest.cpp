// A process killed again and again while it saves a template leaves the file at the
// target either as it was before that save or as the save made it, never in between.
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/model/LetterTemplateFile.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the saving child and reads lines from it until it is killed.
class SavingChild {
public:
    SavingChild(const QString& folder, const QString& target)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const QByteArray folderArg = folder.toLocal8Bit();
            const QByteArray targetArg = target.toLocal8Bit();
            execl(TEMPLATE_SAVE_CHILD, TEMPLATE_SAVE_CHILD, folderArg.constData(), targetArg.constData(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_out = fdopen(fds[0], "r");
    }
    ~SavingChild()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        if (m_out)
            fclose(m_out);
    }
    bool WaitForSave()
    {
        char line[64];
        return m_out && fgets(line, sizeof line, m_out) != nullptr;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

TEST(TemplateSaveKill, FileIsAlwaysTheOldOrTheNewTemplate)
{
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/kill"_qs;
    QDir().mkpath(folder);
    const QString target = folder + u"/template.cvl"_qs;
    for (int round = 0; round < 100; ++round) {
        {
            SavingChild child(folder, target);
            for (int saves = 0; saves <= round % 3; ++saves)
                ASSERT_TRUE(child.WaitForSave()) << round;
        }
        LetterTemplate read(folder + u"/read"_qs);
        QString error;
        ASSERT_TRUE(LetterTemplateFile::Read(target, nullptr, read.Parts(), folder + u"/read"_qs, error))
            << round << " " << error.toStdString();
        const QString name = read.Common().m_friendlyName;
        ASSERT_TRUE(name == u"A"_qs || name == u"B"_qs) << round;
    }
}

} // namespace
