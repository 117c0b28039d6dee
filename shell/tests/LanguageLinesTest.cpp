// Every language line the program and its modules ask for is in the shipped English file,
// so no window, menu or box shows an empty label. The lines asked for are found in the
// sources: text references ("$<line> <text>") and the line argument of every call of a
// language lookup, followed through named constants, tables and functions that pass a
// line on. A lookup whose line the scan cannot follow fails the test too.
#include "foundation/CLang.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace {
struct SourceFile {
    QString path;
    QString text;
};

struct Requests {
    // Line number to the files that ask for it.
    std::map<int, std::set<QString>> lines;
    // "file: expression" of lookups whose line could not be followed.
    QStringList unresolved;
};

// The lookups every layer uses; functions that pass their line parameter on to one of
// them are found by the scan and added.
const QStringList kLookups = {QStringLiteral("LangLine"), QStringLiteral("GetLangText"),
                              QStringLiteral("HostLanguageText::Get"), QStringLiteral("GetAgentPhrase")};

std::vector<SourceFile> ReadSources(const QString& root)
{
    static const QSet<QString> skipped = {QStringLiteral("tests"), QStringLiteral("bench"),
                                          QStringLiteral("testsupport"), QStringLiteral("scripts"),
                                          QStringLiteral("fuzz")};
    std::vector<SourceFile> files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QStringList parts = QDir(root).relativeFilePath(path).split(u'/');
        bool skip = false;
        for (const QString& part : parts.mid(0, parts.size() - 1))
            skip = skip || skipped.contains(part) || part.startsWith(u'.') || part.startsWith(QStringLiteral("build"));
        if (skip)
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.push_back({QDir(root).relativeFilePath(path), QString::fromUtf8(file.readAll())});
    }
    return files;
}

// The first argument of the call whose "(" is at open, or a null text when unbalanced.
QString FirstArgument(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}')
            --depth;
        if ((depth == 0 && c == u')') || (depth == 1 && c == u','))
            return text.mid(open + 1, i - open - 1).trimmed();
    }
    return {};
}

class SourceScan {
public:
    explicit SourceScan(std::vector<SourceFile> files) : m_files(std::move(files)) {}

    Requests Run()
    {
        QStringList lookups = kLookups;
        for (;;) {
            m_result = {};
            m_forwarders.clear();
            for (const SourceFile& file : m_files)
                ScanFile(file, lookups);
            const qsizetype before = lookups.size();
            for (const QString& name : m_forwarders)
                if (!lookups.contains(name))
                    lookups << name;
            if (lookups.size() == before)
                return m_result;
        }
    }

private:
    void ScanFile(const SourceFile& file, const QStringList& lookups)
    {
        static const QRegularExpression reference(QStringLiteral("\"\\$(\\d+) "));
        for (const QRegularExpressionMatch& m : reference.globalMatch(file.text))
            m_result.lines[m.captured(1).toInt()].insert(file.path);

        QStringList escaped;
        for (const QString& name : lookups)
            escaped << QRegularExpression::escape(name);
        const QRegularExpression call(QStringLiteral("(?<![\\w:])(?:%1)\\s*\\(").arg(escaped.join(u'|')));
        static const QRegularExpression declaration(QStringLiteral("^(const\\s+)?(int|UINT|LONG|QString|LPCWSTR)\\b"));
        static const QRegularExpression index(QStringLiteral("\\[[^\\]]*\\]"));
        static const QRegularExpression token(QStringLiteral("\\b\\w+\\b"));
        for (const QRegularExpressionMatch& m : call.globalMatch(file.text)) {
            QString argument = FirstArgument(file.text, m.capturedEnd() - 1);
            if (argument.isEmpty() || declaration.match(argument).hasMatch())
                continue;
            argument.remove(index);
            // A choice asks for each of its answers, never for its conditions.
            static const QRegularExpression choicePart(QStringLiteral("([^?:]*)([?:]|$)"));
            QString answers;
            for (const QRegularExpressionMatch& part : choicePart.globalMatch(QString(argument).replace(QStringLiteral("::"), QStringLiteral("__"))))
                if (part.captured(2) != u'?')
                    answers += part.captured(1) + u' ';
            argument = answers;
            // "first + index" picks a line of a range: the first line stands for it.
            if (argument.contains(u'+'))
                argument = argument.left(argument.indexOf(u'+'));
            for (const QRegularExpressionMatch& t : token.globalMatch(argument))
                Resolve(file, t.captured(), {});
        }
    }

    // Adds the lines a name stands for: a number, a constant or table of this file, or a
    // variable assigned from those. A parameter makes its function a lookup.
    void Resolve(const SourceFile& file, const QString& name, QSet<QString> seen)
    {
        bool ok = false;
        const int number = name.toInt(&ok);
        if (ok) {
            m_result.lines[number].insert(file.path);
            return;
        }
        if (seen.contains(name))
            return;
        seen.insert(name);
        const QString quoted = QRegularExpression::escape(name);
        const QRegularExpression parameter(
            QStringLiteral("([\\w:]+)\\s*\\([^()]*\\b(?:int|UINT|LONG)\\s+%1\\b[^()]*\\)\\s*(?:const\\s*)?\\{").arg(quoted));
        bool known = false;
        // A loop or condition that declares the name is not a function taking a line.
        static const QSet<QString> keywords = {QStringLiteral("for"), QStringLiteral("while"),
                                               QStringLiteral("if"), QStringLiteral("switch")};
        for (const QRegularExpressionMatch& m : parameter.globalMatch(file.text)) {
            const QString function = m.captured(1);
            if (keywords.contains(function))
                continue;
            known = true;
            m_forwarders.insert(kLookups.contains(function) ? function : function.section(QStringLiteral("::"), -1));
        }
        const QRegularExpression assignment(QStringLiteral("\\b%1\\b(?:\\[\\])?\\s*=\\s*(\\{[^}]*\\}|\\w+)").arg(quoted));
        static const QRegularExpression token(QStringLiteral("\\b\\w+\\b"));
        for (const QRegularExpressionMatch& m : assignment.globalMatch(file.text)) {
            known = true;
            for (const QRegularExpressionMatch& t : token.globalMatch(m.captured(1)))
                Resolve(file, t.captured(), seen);
        }
        if (!known)
            m_result.unresolved << file.path + QStringLiteral(": ") + name;
    }

    std::vector<SourceFile> m_files;
    Requests m_result;
    QSet<QString> m_forwarders;
};

// The requested lines that the language file lacks (or holds empty).
std::vector<int> MissingLines(const Requests& requests, const QString& languageFile)
{
    CLang lang;
    EXPECT_TRUE(lang.Load(languageFile)) << languageFile.toStdString();
    // The old reminders' category names (250 onwards) are empty in the English file on
    // purpose: reminders imported from the older program get no category there.
    static const std::set<int> emptyInEnglish = {250};
    std::vector<int> missing;
    for (const auto& [line, files] : requests.lines)
        if (lang.GetText(line).isEmpty() && !emptyInEnglish.count(line))
            missing.push_back(line);
    return missing;
}

QString Describe(const Requests& requests, const std::vector<int>& lines)
{
    QStringList out;
    for (int line : lines) {
        QStringList files(requests.lines.at(line).begin(), requests.lines.at(line).end());
        out << QStringLiteral("%1 (%2)").arg(line).arg(files.join(QStringLiteral(", ")));
    }
    return out.join(u'\n');
}
} // namespace

TEST(LanguageLines, EveryLineTheSourcesAskForIsInTheEnglishFile)
{
    const Requests requests = SourceScan(ReadSources(QStringLiteral(CALVORO_SOURCE_DIR))).Run();
    EXPECT_TRUE(requests.unresolved.isEmpty())
        << "lookups whose line cannot be followed:\n" << requests.unresolved.join(u'\n').toStdString();
    // The tray menu's own lines are among those found.
    for (int line : {22, 55, 56, 57, 297, 321, 322, 430, 475, 903, 906})
        EXPECT_EQ(requests.lines.count(line), 1u) << line;
    const std::vector<int> missing = MissingLines(requests, QStringLiteral(CALVORO_ENGLISH_LAN));
    EXPECT_TRUE(missing.empty()) << "missing from English.lan:\n" << Describe(requests, missing).toStdString();
}

TEST(LanguageLines, ALineRemovedFromTheFileIsReported)
{
    const Requests requests = SourceScan(ReadSources(QStringLiteral(CALVORO_SOURCE_DIR))).Run();
    QFile english(QStringLiteral(CALVORO_ENGLISH_LAN));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = english.readAll().split('\n');
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const int removed : {55, 321, 9010}) {
        SCOPED_TRACE(removed);
        const QByteArray key = QByteArray::number(removed).rightJustified(4, '0') + ':';
        QFile copy(folder.filePath(QStringLiteral("English.lan")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray& line : lines)
            if (!line.startsWith(key) && !line.isEmpty())
                copy.write(line + '\n');
        copy.close();
        EXPECT_EQ(MissingLines(requests, copy.fileName()), std::vector<int>{removed});
    }
}

TEST(LanguageLines, TheScanFollowsConstantsTablesAndForwardingFunctions)
{
    struct Case {
        const char* name;
        const char* source;
        std::vector<int> lines;
        int unresolved;
    };
    const Case cases[] = {
        {"literal and reference", "QString a = LangLine(12); QLabel l(\"$34 Text\");", {12, 34}, 0},
        {"choice", "LangLine(pm ? 1182 : 1183);", {1182, 1183}, 0},
        {"constant", "constexpr int kLangTitle = 56; QString t = LangLine(kLangTitle);", {56}, 0},
        {"table", "static constexpr int kLines[] = {191, 190}; GetLangText(kLines[i - 1]);", {190, 191}, 0},
        {"forwarding function",
         "QString Say(int line) { return LangLine(line); }\nconstexpr int kHello = 77; void f() { int n = kHello; "
         "Say(n); Say(78); }",
         {77, 78},
         0},
        {"host lookup", "HostLanguageText::Get(kCharset); constexpr int kCharset = 1319;", {1319}, 0},
        {"range", "constexpr int kFirst = 1984; LangLine(kFirst + status);", {1984}, 0},
        {"computed line", "LangLine(kBase * offset);", {}, 2},
        {"declaration only", "LPCWSTR GetLangText(int id);", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Requests requests = SourceScan({{QStringLiteral("x.cpp"), QString::fromLatin1(c.source)}}).Run();
        std::vector<int> found;
        for (const auto& [line, files] : requests.lines)
            found.push_back(line);
        EXPECT_EQ(found, c.lines);
        EXPECT_EQ(requests.unresolved.size(), c.unresolved) << requests.unresolved.join(u' ').toStdString();
    }
}

// Each line number appears once, in ascending order, so no merge of two changes leaves a
// line whose text depends on which copy the reader meets first.
TEST(LanguageLines, TheEnglishFileHoldsEachLineOnceInOrder)
{
    QFile english(QStringLiteral(CALVORO_ENGLISH_LAN));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    int previous = -1;
    for (const QByteArray& line : english.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int number = line.left(4).toInt(&ok);
        ASSERT_TRUE(ok && line.size() > 4 && line[4] == ':') << line.toStdString();
        EXPECT_GT(number, previous) << "line " << number << " is repeated or out of order";
        previous = number;
    }
}
