#pragma once

#include <QString>
#include <QStringList>

// The server's data folder holds the database file, the parameter files (a
// database password among them), the certificate and its password: none of
// it is for other users of the machine.
namespace DataFolder {

// Creates the folder when missing, and takes from the folder and from every
// file and folder directly in it what other users could read, write or enter
// (the owner's bits stay as they are): an install of an older release, or a
// copy that came in with the default modes, is closed at the next start. Not
// deeper: the folder's own mode already keeps others out of what is below.
// Symbolic links and other users' files are left alone. One line per change,
// for the log. Throws EQuorError when the folder cannot be made or closed, or
// is one that every user shares (sticky, as /tmp).
QStringList Secure(const QString& folder);

}  // namespace DataFolder
