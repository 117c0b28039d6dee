/*
 * Fetches a file's signature text and hands it, with the stored publisher key, to the Ed25519
 * check.
 */
#include "foundation/http/PublisherSignature.h"

#include "foundation/http/CWebGrab.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"

#include <string>

bool PublisherSignature::Check(CWebGrab& grab, const QString& fileUrl, std::string_view bytes)
{
    QString signature;
    return Fetch(grab, fileUrl, signature) && DetachedSignature::Verify(bytes, signature, UpdateSource::PublisherKey());
}

bool PublisherSignature::Fetch(CWebGrab& grab, const QString& fileUrl, QString& signature)
{
    std::string text;
    // The null agent selects the default name, the null window adds no dialog, and 0 sets no speed
    // cap.
    if (grab.DownloadToBuffer(fileUrl + QString::fromUtf16(UpdateSource::kSignatureSuffix), text, QString(), nullptr,
                              0) != CWebGrab::Complete)
        return false;
    signature = QString::fromLatin1(text.data(), qsizetype(text.size()));
    return true;
}
