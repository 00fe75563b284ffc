#include "sale/KeptDanfes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "fiscal/AccessKey.h"

namespace KeptDanfes {

QString Folder(const QString& pTillFile) {
    const QString base =
        pTillFile.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(pTillFile).absolutePath();
    return QDir(base).filePath(QStringLiteral("danfe"));
}

QString Keep(const QString& pDelivered, const QString& pAccessKey, const QString& pFolder) {
    // Only a valid key names a file: nothing from outside picks the path.
    if (!AccessKey::IsValid(pAccessKey) || !QDir().mkpath(pFolder))
        return QString();
    QFile delivered(pDelivered);
    if (!delivered.open(QIODevice::ReadOnly))
        return QString();
    const QString path = QDir(pFolder).filePath(pAccessKey + QStringLiteral(".pdf"));
    QSaveFile kept(path);
    const QByteArray content = delivered.readAll();
    if (!kept.open(QIODevice::WriteOnly) || kept.write(content) != content.size() || !kept.commit())
        return QString();
    return path;
}

QString FindByNumber(const QString& pFolder, int pNumber) {
    QString found;
    QDateTime newest;
    const QFileInfoList files = QDir(pFolder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const QString key = file.completeBaseName();
        if (!AccessKey::IsValid(key))
            continue;
        const TAccessKeyFields fields = AccessKey::Parse(key);
        if (fields.Model != 65 || fields.Number != pNumber)
            continue;
        if (found.isEmpty() || file.lastModified() > newest) {
            found = file.absoluteFilePath();
            newest = file.lastModified();
        }
    }
    return found;
}

}  // namespace KeptDanfes
