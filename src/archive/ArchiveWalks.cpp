#include "archive/ArchiveWalks.h"

#include <QFile>
#include <sys/stat.h>

namespace {

bool statOf(const QString &path, qint64 &size, qint64 &mtimeNs)
{
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0)
        return false;
    size = qint64(s.st_size);
    mtimeNs = qint64(s.st_mtim.tv_sec) * 1000000000 + qint64(s.st_mtim.tv_nsec);
    return true;
}

}  // namespace

ArchiveFileStamp ArchiveFileStamp::of(const QString &path)
{
    ArchiveFileStamp st;
    if (!statOf(path, st.size, st.mtimeNs))
        return st;
    // The file change counter (bytes 24..27, big-endian): every write
    // transaction of a journalled database moves it, even one within the
    // file system's time granularity that leaves the size as it was.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
        return st;
    const QByteArray c = f.read(4);
    if (c.size() != 4)
        return st;
    st.changeCounter = (quint32(uchar(c[0])) << 24) | (quint32(uchar(c[1])) << 16) | (quint32(uchar(c[2])) << 8)
                       | quint32(uchar(c[3]));
    // Writes of a database in write-ahead mode go to its log first.
    statOf(path + QStringLiteral("-wal"), st.walSize, st.walMtimeNs);
    st.valid = true;
    return st;
}

std::shared_ptr<const ArchiveWalks::Order> ArchiveWalks::find(const QString &path, int table,
                                                              const ArchiveFileStamp &now) const
{
    if (!now.valid)
        return nullptr;
    const auto it = kept_.find({path, table});
    if (it == kept_.end() || !(it->second.first == now))
        return nullptr;
    return it->second.second;
}

void ArchiveWalks::keep(const QString &path, int table, const ArchiveFileStamp &at, Order order)
{
    if (!at.valid)
        return;
    kept_[{path, table}] = {at, std::make_shared<const Order>(std::move(order))};
}
