// ./run keeps quor-server's output in a log file (scripts/server-log): the
// demo operator's one-time password reaches the terminal and no file, neither
// the log nor anything the server writes.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RunServerLog, TheDemoPasswordReachesTheTerminalAndNoFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("servidor/quor-server.log"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("servidor"))));
    // An older log that another umask left readable by all.
    {
        QFile old(log);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older run\n");
        old.setPermissions(old.permissions() | QFileDevice::ReadOther);
    }
    QProcess server;
    server.start(QStringLiteral("bash"),
                 {QStringLiteral(QUOR_SERVER_LOG), log, QStringLiteral(QUOR_SERVER_BINARY), QStringLiteral("--port"),
                  QStringLiteral("0"), QStringLiteral("--data"), folder.filePath(QStringLiteral("dados"))});
    ASSERT_TRUE(server.waitForStarted(30000));
    const auto logText = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The ready line comes after the password's, through the same filter.
    for (int attempt = 0; attempt < 1200 && !logText().contains("ready on"); ++attempt)
        server.waitForReadyRead(100);
    const QByteArray terminal = server.readAllStandardOutput();
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(60000));
    const QByteArray written = logText();
    ASSERT_TRUE(written.contains("ready on")) << written.constData();
    EXPECT_FALSE(written.contains("an older run"));
    EXPECT_EQ(QFile::permissions(log) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^run: .*login demo, password (\\S+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(terminal));
    ASSERT_TRUE(shown.hasMatch()) << terminal.constData();
    const QByteArray password = shown.captured(1).toUtf8();
    ASSERT_GE(password.size(), 12);
    QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(password)) << file.fileName().toStdString();
        ++read;
    }
    EXPECT_GE(read, 3);  // the log, the database, the certificate at least
}
