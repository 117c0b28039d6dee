// A file signature of 1 MB read as the composer reads it when it inserts one: its kind
// (the whole file read and searched for tags) and then its text.
#include "mailui/composer/extras/EmailSignature.h"

#include "MedianTime.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    QCoreApplication app(argc, argv);

    // Plain 8-bit text with accented letters, its only tag at the very end, so that the
    // kind search reads all of it.
    const QString path = QString::fromStdString(home) + QStringLiteral("/signature.txt");
    QByteArray text;
    while (text.size() < 1024 * 1024 - 16)
        text += "Kind regards from Caf\xE9 Zur\xFC" "ck, line of a long signature.\r\n";
    text.resize(1024 * 1024 - 4);
    text += "<br>";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    EmailSignature signature;
    signature.name = QStringLiteral("Long");
    signature.kind = EmailSignature::KIND_FILE;
    signature.content = path;
    qsizetype length = 0;
    int kind = 0;
    const double ms = MedianMs(9, [&] {
        kind = signature.GetKind();
        length = signature.GetText(TRUE).size();
    });
    std::filesystem::remove_all(home);
    if (kind != EmailSignature::KIND_HTML || length != text.size()) {
        std::fprintf(stderr, "unexpected result: kind %d, %lld characters\n", kind, static_cast<long long>(length));
        return 1;
    }
    std::printf("bench signature_text_1mb: %.2f ms (target <= 20)\n", ms);
    return 0;
}
