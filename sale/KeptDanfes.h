#pragma once

#include <QString>

// The DANFEs that a till printed, each kept under its invoice's access key
// ("<key>.pdf") in the till's DANFE folder, so that any of them can be
// printed again, and no sale's file takes the place of another's.
namespace KeptDanfes {

// The folder: "danfe" beside the till's settings file, or beside the program without one.
QString Folder(const QString& pTillFile);
// Copies the delivered PDF into the folder under the key; the kept path, or
// empty when the key is no access key or the copy failed.
QString Keep(const QString& pDelivered, const QString& pAccessKey, const QString& pFolder);
// The kept DANFE of the NFC-e (model 65) numbered pNumber, the newest when
// several series have one; empty when none is kept.
QString FindByNumber(const QString& pFolder, int pNumber);
// The DANFE kept last, of any NFC-e: the till's last authorized sale; empty when none is kept.
QString Newest(const QString& pFolder);
// The access key that names a kept DANFE; empty when the path is no kept DANFE.
QString KeyOf(const QString& pKept);

}  // namespace KeptDanfes
