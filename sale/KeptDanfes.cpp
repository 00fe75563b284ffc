/*
 * Stores each delivered DANFE PDF in a per-till folder under the invoice's full access key and
 * finds it again later. Keep copies through QSaveFile, so a failed write leaves no partial file
 * under the key. FindByNumber and Newest scan the folder, parse the key out of each file name and
 * keep the most recently modified match, and KeyOf reads the key back from a kept path.
 */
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
    // mkpath above also creates any missing parent folders; if it fails, nothing is read or
    // written.
    QFile delivered(pDelivered);
    if (!delivered.open(QIODevice::ReadOnly))
        return QString();
    const QString path = QDir(pFolder).filePath(pAccessKey + QStringLiteral(".pdf"));
    QSaveFile kept(path);
    const QByteArray content = delivered.readAll();
    // The whole source is read first; a short write or a failed commit returns empty and leaves
    // any earlier file under this key as it was.
    if (!kept.open(QIODevice::WriteOnly) || kept.write(content) != content.size() || !kept.commit())
        return QString();
    return path;
}

namespace {

// The newest kept DANFE of an NFC-e (model 65) whose key passes pWanted.
template <class F>
QString NewestWhere(const QString& pFolder, F pWanted) {
    QString found;
    QDateTime newest;
    const QFileInfoList files = QDir(pFolder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const QString key = file.completeBaseName();
        // Names that are no valid access key are skipped, so other PDFs in the folder never match.
        if (!AccessKey::IsValid(key))
            continue;
        const TAccessKeyFields fields = AccessKey::Parse(key);
        if (fields.Model != 65 || !pWanted(fields))
            continue;
        // Compared by modification time; when two times are equal, the file listed first stays.
        if (found.isEmpty() || file.lastModified() > newest) {
            found = file.absoluteFilePath();
            newest = file.lastModified();
        }
    }
    return found;
}

}  // namespace

QString FindByNumber(const QString& pFolder, int pNumber) {
    return NewestWhere(pFolder, [pNumber](const TAccessKeyFields& pFields) { return pFields.Number == pNumber; });
}

QString Newest(const QString& pFolder) {
    return NewestWhere(pFolder, [](const TAccessKeyFields&) { return true; });
}

QString KeyOf(const QString& pKept) {
    const QString key = QFileInfo(pKept).completeBaseName();
    return AccessKey::IsValid(key) ? key : QString();
}

}  // namespace KeptDanfes
