#include "foundation/http/PublisherSignature.h"

#include "foundation/http/CWebGrab.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"

#include <string>

bool PublisherSignature::Check(CWebGrab& grab, const QString& fileUrl, std::string_view bytes)
{
    std::string signature;
    if (grab.DownloadToBuffer(fileUrl + QString::fromUtf16(UpdateSource::kSignatureSuffix), signature, QString(),
                              nullptr, 0) != CWebGrab::Complete)
        return false;
    return DetachedSignature::Verify(bytes, QString::fromLatin1(signature.data(), qsizetype(signature.size())),
                                     UpdateSource::PublisherKey());
}
