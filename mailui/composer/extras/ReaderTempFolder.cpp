#include "mailui/composer/extras/ReaderTempFolder.h"

#include "foundation/DataFolders.h"
#include "platform/Clock.h"
#include "platform/WideText.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Enough attempts for every window of a session; mkdir fails on a taken name, so the
// name found is ours alone even against other processes.
constexpr int kMaxAttempts = 10000;
} // namespace

QString CreateReaderTempFolder(const QString& path)
{
    if (!path.isEmpty()) {
        if (path.toLower().contains(u"temp files"))
            DeleteFolderTree(Wide(path));
        return QString();
    }
    const QString base = QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/_cv_tmp_##_msg_%1")
                                                                        .arg(uint32_t(Clock::TickMs()));
    QDir parent;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QString folder = attempt == 0 ? base : base + QStringLiteral("_%1").arg(attempt);
        if (parent.mkdir(folder))
            return folder;
        if (!QFileInfo::exists(folder))
            return QString();
    }
    return QString();
}
