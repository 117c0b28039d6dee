// Reads arbitrary bytes as a template file into fresh parts and a preview document, with
// the pictures extracted into a folder of the run's own: none of it may crash, hang, read
// astray or write outside that folder.
#include "foundation/html/document/HeadlessDocument.h"
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/model/LetterTemplateFile.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    HtmlPtr<IHTMLDocument2> preview;
    HeadlessDocument::Create(LetterTemplate::kPreviewHtml, preview.Out());
    LetterTemplate letter(folder.path());
    QString error;
    LetterTemplateFile::Read(buffer, preview.Get(), letter.Parts(), folder.path(), error);
    return 0;
}
