// The client's reading of an answer body: the envelope, the "ERRO" answer, and
// each kind of result read from it (an object, a list, a flag, a file and the
// name that a file is written under).
//
// A file that the client accepts keeps its bytes when the server's writer
// sends them again.

#include <QByteArray>
#include <optional>

#include "FuzzSupport.h"
#include "controller/RestProtocol.h"
#include "util/QuorError.h"

namespace {

template <class Read>
void Try(Read read) {
    try {
        read();
    } catch (const EQuorError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::Start();
    const QByteArrayView body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<RestProtocol::TRestAnswer> answer;
    try {
        answer.emplace(body);
    } catch (const EQuorError&) {
        return 0;
    }

    Try([&] { answer->Object(); });
    Try([&] { answer->OptionalObject(); });
    Try([&] {
        TVOList list;
        answer->AppendObjects(list);
    });
    answer->Boolean();
    Try([&] {
        const std::optional<RestProtocol::TRestFile> file = answer->File();
        if (!file)
            return;
        Try([&] { RestProtocol::PlainFileName(file->FileName); });
        const QByteArray sent =
            RestProtocol::WriteFileAnswer(file->Content, QStringLiteral("a.pdf"), QStringLiteral("application/pdf"));
        const std::optional<RestProtocol::TRestFile> back = RestProtocol::TRestAnswer(sent).File();
        FuzzSupport::Check(back && back->Content == file->Content, "a file changes when it is sent again");
    });
    return 0;
}
