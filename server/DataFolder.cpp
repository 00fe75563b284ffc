#include "server/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "util/QuorError.h"

namespace DataFolder {

namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

QString Octal(mode_t mode) {
    return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

// Clears the group's and others' bits of one entry; a line when it changed anything.
QString Close(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // Another user's file is not the server's to close.
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode) ||
        (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) || status.st_uid != ::geteuid() ||
        (status.st_mode & kOthers) == 0)
        return {};
    const mode_t closed = status.st_mode & 07777 & ~kOthers;
    if (::chmod(name.constData(), closed) != 0)
        throw EQuorError(
            QStringLiteral("Não foi possível restringir o acesso a %1 (modo %2)").arg(path, Octal(status.st_mode)));
    return QStringLiteral("%1 was open to other users (mode %2): now %3")
        .arg(path, Octal(status.st_mode), Octal(closed));
}

}  // namespace

QStringList Secure(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
            (::mkdir(name.constData(), S_IRWXU) != 0 && !QDir(folder).exists()))
            throw EQuorError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(folder));
    }
    // A folder that every user shares (/tmp) is no data folder: closing it would lock the others out.
    struct stat status {};
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & S_ISVTX))
        throw EQuorError(
            QStringLiteral("A pasta de dados %1 é compartilhada por todos os usuários: use uma pasta própria (--data)")
                .arg(folder));
    QStringList changed;
    if (const QString line = Close(folder); !line.isEmpty())
        changed << line;
    const QDir dir(folder);
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (const QString line = Close(dir.filePath(entry)); !line.isEmpty())
            changed << line;
    return changed;
}

}  // namespace DataFolder
