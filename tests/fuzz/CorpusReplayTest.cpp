#include <QDir>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

#include "FuzzEntries.h"

namespace {

// The seeds of a target and the inputs of the crashes fixed since.
QStringList InputsOf(const char* target) {
    QStringList files;
    for (const char* folder : {"corpus", "crashes"}) {
        const QDir dir(QStringLiteral(QUOR_FUZZ_DIR "/%1/%2").arg(QLatin1String(folder), QLatin1String(target)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

class CorpusReplay : public ::testing::TestWithParam<FuzzEntry> {};

TEST_P(CorpusReplay, EveryInputPasses) {
    const FuzzEntry entry = GetParam();
    const QStringList files = InputsOf(entry.name);
    ASSERT_FALSE(files.isEmpty()) << "no seed for " << entry.name;
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray input = file.readAll();
        // A broken input aborts the program: its name is the last line written.
        std::fprintf(stderr, "%s\n", path.toUtf8().constData());
        EXPECT_EQ(entry.run(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kFuzzEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
