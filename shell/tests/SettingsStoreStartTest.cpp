// The real program meeting a settings store it cannot use: a damaged store is moved aside
// with its companion files and the program runs on a fresh one, telling the user; a
// settings folder that cannot be written ends the start with the folder's name and a
// non-zero exit code.
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {
int g_argc = 1;
char g_name[] = "settings-store-start-test";
char* g_argv[] = {g_name, nullptr};
constexpr int kStartMs = 60000;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The window handle that a second process reads from the store under configHome; empty
// or "0" while none is published.
QString PublishedHandle(const QString& configHome)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(REGISTRY_PROBE), {QStringLiteral("text"), QStringLiteral("HWND"), QStringLiteral("-")});
    probe.waitForFinished(kStartMs);
    return QString::fromUtf8(probe.readAllStandardOutput().trimmed());
}

bool Published(const std::filesystem::path& configHome)
{
    const QString handle = PublishedHandle(QString::fromStdString(configHome.string()));
    return !handle.isEmpty() && handle != QStringLiteral("0");
}

// Collects the program's standard error until it holds text or the time is up.
bool WaitForError(QProcess& program, QString& errors, const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    while (!errors.contains(text) && timer.elapsed() < kStartMs && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        errors += QString::fromLocal8Bit(program.readAllStandardError());
    }
    errors += QString::fromLocal8Bit(program.readAllStandardError());
    return errors.contains(text);
}

class SettingsStoreStart : public testing::Test {
protected:
    static void SetUpTestSuite() { s_app = std::make_unique<QCoreApplication>(g_argc, g_argv); }
    static void TearDownTestSuite() { s_app.reset(); }
    static std::unique_ptr<QCoreApplication> s_app;
};
std::unique_ptr<QCoreApplication> SettingsStoreStart::s_app;

TEST_F(SettingsStoreStart, DamagedStoreIsMovedAsideAndTheProgramRunsOnDefaults)
{
    const std::string wal = "frames of the damaged store";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage", std::string(8192, '\x5a')},
        {"truncated", std::string("SQLite format 3", 16) + std::string(40, '\x10')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path configHome = std::filesystem::path(TestHome::Root()) / c.name;
        const std::filesystem::path folder = configHome / "Calvoro";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "registry.db", std::ios::binary) << c.content;
        std::ofstream(folder / "registry.db-wal", std::ios::binary) << wal;

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configHome.string()));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CALVORO_PROGRAM), {QStringLiteral("--start2")});
        ASSERT_TRUE(program.waitForStarted());
        QString errors;
        // The box's text, on standard error as well.
        ASSERT_TRUE(WaitForError(program, errors, QStringLiteral("Calvoro starts with default settings")))
            << errors.toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        EXPECT_EQ(errors.count(QStringLiteral("Your settings could not be read")), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromStdString((folder / "registry.db").string())));

        std::filesystem::path setAside;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("registry.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                setAside = entry.path();
        }
        ASSERT_FALSE(setAside.empty());
        EXPECT_TRUE(errors.contains(QString::fromStdString(setAside.string()))) << "the box says where it went";
        EXPECT_TRUE(ReadFile(setAside) == c.content) << "kept as it was";
        EXPECT_TRUE(ReadFile(setAside.string() + "-wal") == wal) << "its WAL went with it";
        EXPECT_EQ(ReadFile(folder / "registry.db").substr(0, 15), "SQLite format 3") << "a fresh store";

        // The program runs on the fresh store: its window handle is published there.
        QElapsedTimer timer;
        timer.start();
        while (!Published(configHome) && timer.elapsed() < kStartMs)
            program.waitForFinished(200);
        errors += QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(Published(configHome)) << errors.toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kStartMs));
        EXPECT_EQ(program.exitCode(), 0);

        // Told once: the next start finds a sound store and says nothing.
        QProcess again;
        again.setProcessEnvironment(environment);
        again.start(QStringLiteral(CALVORO_PROGRAM), {QStringLiteral("--start2")});
        ASSERT_TRUE(again.waitForStarted());
        timer.restart();
        while (!Published(configHome) && again.state() == QProcess::Running && timer.elapsed() < kStartMs)
            again.waitForFinished(200);
        again.terminate();
        ASSERT_TRUE(again.waitForFinished(kStartMs));
        EXPECT_FALSE(QString::fromLocal8Bit(again.readAllStandardError()).contains(QStringLiteral("settings")));
    }
}

TEST_F(SettingsStoreStart, UnwritableSettingsFolderEndsTheStartWithItsName)
{
    // Root writes anywhere: as root the program runs as "nobody", who cannot write here.
    std::string root = (std::filesystem::temp_directory_path() / "calvoro-readonly-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ::chmod(root.c_str(), 0755);
    const std::filesystem::path folder = std::filesystem::path(root) / "Calvoro";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0555);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    program.setProcessEnvironment(environment);
    if (geteuid() == 0)
        program.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
        });
    program.start(QStringLiteral(CALVORO_PROGRAM), {QStringLiteral("--start2")});
    ASSERT_TRUE(program.waitForStarted());
    QString errors;
    // The fatal box waits for the user; the end of the session closes it.
    EXPECT_TRUE(WaitForError(program, errors, QString::fromStdString(folder.string()))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("cannot be written: Permission denied"))) << errors.toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kStartMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_NE(program.exitCode(), 99);
    ::chmod(folder.c_str(), 0755);
    std::filesystem::remove_all(root);
}

} // namespace
