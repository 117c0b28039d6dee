/*
 * Brings a target folder into line with a source folder and writes single files so that a
 * half-written one does not appear under its final name. Mirroring first walks both trees,
 * removing extras and collecting copy jobs, and only then runs the jobs on several threads. Files
 * are compared by size and, if asked, modification time; a copy takes over the source's time, so
 * the next run finds them equal. Data goes to a prefixed temporary name in the target's folder and
 * is renamed when complete, and listing a folder clears away such leftovers.
 */
#include "foundation/FolderMirror.h"

#include "foundation/DataFolders.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kCopyBlock = 1 << 20;
constexpr unsigned kMaxCopyThreads = 8;
const QString kPartialPrefix = QStringLiteral(".cvpart~");

QString Folder(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// "/a/b.txt" gives "/a/.cvpart~b.txt". Staying in the same folder keeps both names on one file
// system, which rename needs.
QString PartialName(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    return target.left(slash + 1) + kPartialPrefix + target.mid(slash + 1);
}

// Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005.
FileStamp StampOf(const struct stat& st)
{
    return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Owns the OpenSSL context, so it must not be copied, or the context would be freed twice. Final
// ends the calculation; nothing may be added after it.
struct HashContext {
    HashContext() : ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr); }
    ~HashContext() { EVP_MD_CTX_free(ctx); }
    void Add(const char* data, size_t size) { EVP_DigestUpdate(ctx, data, size); }
    QByteArray Final()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        return QByteArray(reinterpret_cast<const char*>(digest), int(length));
    }
    EVP_MD_CTX* ctx;
};

// write may take less than it was given: if 1000000 of 1048576 bytes go out, the loop sends the
// remaining 48576.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

struct CopyJob {
    QString source;
    QString target;
};

// Runs the copies on a few threads; FALSE when any failed.
bool RunCopyJobs(const std::vector<CopyJob>& jobs, const CopiedFileSink& onCopied)
{
    if (jobs.empty())
        return true;
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex sinkMutex;
    auto work = [&] {
        // Each thread draws the next index from the shared counter, so no job is done twice. A
        // failed job clears the flag but does not stop the others.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            QByteArray digest;
            FileStamp stamp;
            if (!CopyFileSafely(jobs[i].source, jobs[i].target, onCopied ? &digest : nullptr, &stamp)) {
                ok = false;
                continue;
            }
            if (onCopied) {
                // The sink runs on whichever thread made the copy, but under the lock, so calls do
                // not overlap. A slow sink holds up the other threads, and the order of calls need
                // not follow the job list.
                std::lock_guard lock(sinkMutex);
                onCopied({jobs[i].target, stamp, digest});
            }
        }
    };
    // hardware_concurrency may return 0, hence the floor of 1. With 16 hardware threads and 3 jobs
    // the result is 3: two pool threads and the calling one.
    const unsigned threads = std::min<unsigned>({kMaxCopyThreads, std::max(1u, std::thread::hardware_concurrency()),
                                                 unsigned(jobs.size())});
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    // The threads use this function's local variables by reference, so all must have ended before
    // it returns.
    for (std::thread& thread : pool)
        thread.join();
    return ok;
}

// Lists, removes the leftovers of stopped copies, and plans the copies of one level.
bool PlanMirror(const QString& source, const QString& target, const MirrorOptions& options,
                std::vector<CopyJob>& jobs)
{
    std::map<QString, FileStamp> sourceFiles, targetFiles;
    std::set<QString> sourceFolders, targetFolders;
    // A source that cannot be listed is no empty source: nothing of the target goes.
    if (!ListFolder(source, sourceFiles, sourceFolders) || !QDir().mkpath(target))
        return false;
    bool ok = true;
    ListFolder(target, targetFiles, targetFolders);
    for (const auto& [name, stamp] : sourceFiles) {
        const auto there = targetFiles.find(name);
        const bool differs = there == targetFiles.end() || there->second.size != stamp.size ||
                             (options.compareTimes && there->second.modifiedNs != stamp.modifiedNs);
        if (differs)
            jobs.push_back({source + u'/' + name, target + u'/' + name});
        // Matched names are struck out, so what stays in targetFiles exists only in the target.
        if (there != targetFiles.end())
            targetFiles.erase(there);
    }
    if (options.deleteExtra) {
        // Extra files go before the sub-folders are visited, so a target file bearing the name of
        // a source folder is out of the way when mkpath needs that name.
        for (const auto& entry : targetFiles)
            ok = QFile::remove(target + u'/' + entry.first) && ok;
    }
    for (const QString& name : sourceFolders) {
        ok = PlanMirror(source + u'/' + name, target + u'/' + name, options, jobs) && ok;
        // The name is struck out even when the recursive call failed, so a source sub-folder that
        // could not be read does not cost the target its counterpart.
        targetFolders.erase(name);
    }
    if (options.deleteExtra) {
        // This happens while planning, before any copy runs, so an extra folder bearing the name
        // of a source file has made room by then.
        for (const QString& name : targetFolders) {
            const std::u16string path = (target + u'/' + name).toStdU16String();
            ok = DeleteFolderTree(reinterpret_cast<LPCWSTR>(path.c_str())) && ok;
        }
    }
    return ok;
}
} // namespace

bool IsPartialCopyName(const QString& name)
{
    return name.startsWith(kPartialPrefix);
}

// stat follows symbolic links, so a link to a regular file gets the stamp of its target, whereas
// ListFolder leaves links out.
BOOL GetFileStamp(const QString& path, FileStamp& stamp)
{
    struct stat st;
    if (::stat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return FALSE;
    stamp = StampOf(st);
    return TRUE;
}

// Both containers are emptied first, so they are empty after a failure to open the folder. Links
// and special files land in neither, as the entry itself is examined and not what it points to.
// Listing also deletes leftover partial files, so it must not run on a folder while a copy into it
// is under way.
BOOL ListFolder(const QString& folder, std::map<QString, FileStamp>& files, std::set<QString>& folders)
{
    files.clear();
    folders.clear();
    const QString path = Folder(folder);
    DIR* dir = ::opendir(Native(path).constData());
    if (!dir)
        return FALSE;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == u"." || name == u"..")
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (IsPartialCopyName(name)) {
            // What a stopped copy left behind never counts as content.
            ::unlinkat(dirFd, entry->d_name, 0);
            continue;
        }
        if (S_ISDIR(st.st_mode))
            folders.insert(name);
        else if (S_ISREG(st.st_mode))
            files.emplace(name, StampOf(st));
    }
    ::closedir(dir);
    return TRUE;
}

BOOL MirrorFolder(const QString& source, const QString& target, const MirrorOptions& options)
{
    std::vector<CopyJob> jobs;
    bool ok = PlanMirror(Folder(source), Folder(target), options, jobs);
    // The copies that were planned still run when planning failed in part; the failure stays in
    // the result.
    ok = RunCopyJobs(jobs, options.onCopied) && ok;
    return ok ? TRUE : FALSE;
}

BOOL CopyFolderTree(const QString& source, const QString& target)
{
    const std::u16string from = Folder(source).toStdU16String();
    const std::u16string to = Folder(target).toStdU16String();
    return CopyFolder(reinterpret_cast<LPCWSTR>(from.c_str()), reinterpret_cast<LPCWSTR>(to.c_str()), FALSE);
}

// Copies one level only and does not create the target folder; where that is missing, each copy
// fails.
BOOL CopyFolderFiles(const QString& source, const QString& target)
{
    std::map<QString, FileStamp> files;
    std::set<QString> folders;
    bool ok = ListFolder(source, files, folders) != FALSE;
    const QString from = Folder(source);
    const QString to = Folder(target);
    for (const auto& entry : files)
        ok = CopyFileSafely(from + u'/' + entry.first, to + u'/' + entry.first) && ok;
    return ok ? TRUE : FALSE;
}

void DeleteFolderFiles(const QString& folder)
{
    // A guard against very short paths: "/tmp" has 4 characters and is left alone.
    if (folder.size() < 5)
        return;
    std::map<QString, FileStamp> files;
    std::set<QString> folders;
    ListFolder(folder, files, folders);
    const QString path = Folder(folder);
    for (const auto& entry : files)
        ForceDeleteFile(path + u'/' + entry.first);
}

// The target keeps its old content until the rename replaces it in one step, and on failure the
// partial file is removed. The digest and stamp are filled in only on success.
BOOL CopyFileSafely(const QString& source, const QString& target, QByteArray* sha256, FileStamp* written)
{
    const int in = ::open(Native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FALSE;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return FALSE;
    }
    const QString to = Folder(target);
    const QByteArray partial = Native(PartialName(to));
    // Created with owner-only rights, so that others cannot read the content before the source's
    // mode is set. O_NOFOLLOW makes the open fail if a link stands under the partial name.
    const int out = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return FALSE;
    }
    std::unique_ptr<HashContext> hash(sha256 ? new HashContext : nullptr);
    std::unique_ptr<char[]> buffer(new char[kCopyBlock]);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), kCopyBlock);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (hash)
            hash->Add(buffer.get(), size_t(got));
        if (!WriteAll(out, buffer.get(), size_t(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The times are set after the last write, because writing would change them again.
    ok = ok && ::fchmod(out, st.st_mode & 0777) == 0 && ::futimens(out, times) == 0;
    // close stands left of "&& ok" so that the descriptor is released after an error too; its
    // result counts because a write error may only show up there.
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(partial.constData(), Native(to).constData()) == 0;
    if (!ok) {
        ::unlink(partial.constData());
        return FALSE;
    }
    if (sha256)
        *sha256 = hash->Final();
    if (written)
        *written = StampOf(st);
    return TRUE;
}

// The new file has mode 0600 whatever the replaced file had. An empty array gives an empty file.
BOOL WriteFileSafely(const QString& path, const QByteArray& bytes)
{
    const QString to = Folder(path);
    const QByteArray partial = Native(PartialName(to));
    const int out = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        return FALSE;
    bool ok = WriteAll(out, bytes.constData(), size_t(bytes.size()));
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(partial.constData(), Native(to).constData()) == 0;
    if (!ok)
        ::unlink(partial.constData());
    return ok ? TRUE : FALSE;
}

// Reads in blocks, so memory use does not grow with the file. On failure neither output is
// touched.
BOOL HashFile(const QString& path, QByteArray& sha256, FileStamp* stamp)
{
    const int in = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FALSE;
    struct stat st;
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    HashContext hash;
    std::unique_ptr<char[]> buffer(new char[kCopyBlock]);
    while (ok) {
        const ssize_t got = ::read(in, buffer.get(), kCopyBlock);
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        hash.Add(buffer.get(), size_t(got));
    }
    ::close(in);
    if (!ok)
        return FALSE;
    sha256 = hash.Final();
    if (stamp)
        *stamp = StampOf(st);
    return TRUE;
}
