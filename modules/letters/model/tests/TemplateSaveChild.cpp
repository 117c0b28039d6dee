// Saves a template with a large picture to one file without end, alternating between two
// friendly names ("A" and "B"), and prints "saved <n>" after each save, so that the kill
// test can stop it at any point of a save.
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/model/LetterTemplateFile.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString picture = folder + u"/large.gif"_qs;
    if (!QFile::exists(picture)) {
        QFile file(picture);
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        file.write(QByteArray(1 << 20, 'p'));
    }
    for (int n = 0;; ++n) {
        LetterTemplate letter(folder);
        letter.Common().m_friendlyName = n % 2 == 0 ? u"A"_qs : u"B"_qs;
        SectionTemplate& top = letter.Section(SectionTemplate::Place::Top);
        top.m_content = u"<img src=\""_qs + picture + u"\">"_qs;
        top.ApplyToDocument(top.GetEditorDocument());
        QString error;
        if (!LetterTemplateFile::Write(target, letter.Parts(), folder, error))
            return 4;
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
}
