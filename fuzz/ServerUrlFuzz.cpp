// The server's reading of a request: the target as it stands in the request
// line, the parameter segment typed to the operation's signature, and the body
// of a PUT or POST. Everything the server does before it needs its database.
//
// Input: the first byte picks the verb, the target runs to the first newline
// and the rest is the body. A call that parses must come back unchanged from
// the URL that the client would write for it.

#include <QByteArray>

#include "FuzzSupport.h"
#include "controller/ControllerRegistry.h"
#include "controller/RestProtocol.h"
#include "server/RestFront.h"
#include "util/QuorError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::Start();
    if (size == 0)
        return 0;
    const bool withBody = (data[0] & 2) != 0;  // PUT and POST carry the object in the body
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray target = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);

    RestProtocol::IsBasePath(target);
    TRestFront::LogPath(target);
    RestProtocol::TRestCall call;
    try {
        call = RestProtocol::ParseCallTarget(target);
    } catch (const EQuorError&) {
        return 0;
    }

    const QUrl url = RestProtocol::CallUrl(RestProtocol::BaseUrl(QStringLiteral("localhost"), 8080), call);
    FuzzSupport::Check(url.isValid(), "the client writes an invalid URL for a call", url.errorString());
    const QByteArray written = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    try {
        FuzzSupport::Check(RestProtocol::ParseCallTarget(written) == call, "a call changes on its way through a URL",
                           QString::fromUtf8(written));
    } catch (const EQuorError& error) {
        FuzzSupport::Fail("the server refuses the URL that the client writes", error.Message());
    }

    const TControllerClass* controller = TControllerRegistry::Find(call.Controller);
    const TAssinatura* signature = controller ? controller->FindSignature(call.Method) : nullptr;
    try {
        std::unique_ptr<TVO> object;
        if (withBody)
            object = RestProtocol::ReadRequestBody(body);
        const QStringList texts = RestProtocol::DecodificarParametros(call.Parameters);
        if (signature)
            TRestFront::TypedArguments(call.Method, *signature, withBody ? QStringList() : texts, object.get(),
                                       withBody);
    } catch (const EQuorError&) {
    }
    return 0;
}
