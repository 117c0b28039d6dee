#pragma once
// Template files (".cvl"): the file version, each part's block in page order and the image
// block with a copy of every local picture. A save goes to a temporary file that replaces
// the target only once complete, so a failed or interrupted save leaves the old file whole.
#include "modules/letters/model/TemplatePart.h"

#include <QList>
#include <QString>

class LetterTemplateFile {
public:
    static constexpr uint32_t kFileVersion = 1;

    // Writes the parts' blocks and their pictures. On failure error holds what went wrong
    // (for an archive error, its text) and the file at path is as it was.
    static bool Write(const QString& path, const QList<TemplatePart*>& parts, const QString& workingFolder, QString& error);
    // Loads each part from its block into preview, extracts the pictures into the working
    // folder and points the parts at them; then every part takes its snapshot. A damaged
    // file stops with error set: the parts keep what they had read, no picture is written.
    static bool Read(const QString& path, IHTMLDocument2* preview, const QList<TemplatePart*>& parts, const QString& workingFolder,
                     QString& error);
    // The same from a device open for reading.
    static bool Read(QIODevice& device, IHTMLDocument2* preview, const QList<TemplatePart*>& parts, const QString& workingFolder,
                     QString& error);
};
