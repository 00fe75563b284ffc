#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <rapidjson/document.h>

#include "controller/Value.h"
#include "model/VO.h"

class TObjectListBase;

// The REST protocol between the client and the application server, in both
// directions: what one side writes, the other reads with the same code.
//
// A call travels as
//   <base URL><session id>/<controller>/<method>/<kind>/<parameter segment>
// The base URL ends with BasePath; the session id may be empty (the path then
// holds "//"); every segment is percent-encoded as UTF-8. "GET" and "DELETE"
// carry the arguments in the parameter segment (CodificarParametros); "POST"
// and "PUT" carry the first argument, a VO, as the JSON body and end the URL
// with the "/" after the kind.
//
// Every answer is the envelope {"result":[[ ... ]]}: the inner array (the
// answer array) holds the result, or "ERRO" and the message of a failed call.
namespace RestProtocol {

inline constexpr QLatin1String BasePath("/datasnap/restQuor/TController/ObjetoJson/");

// The result kinds that a URL can name; any other text asks for no result.
inline constexpr QLatin1String KindObjeto("Objeto");
inline constexpr QLatin1String KindLista("Lista");
inline constexpr QLatin1String KindBoolean("Boolean");
inline constexpr QLatin1String KindArquivo("Arquivo");

// "http://" host ":" port BasePath.
QString BaseUrl(const QString& host, int port);

// One call as its URL names it.
struct TRestCall {
    QString SessionId;
    QString Controller;  // qualified class name, "VendaController.TVendaController"
    QString Method;
    QString Kind;
    QString Parameters;  // the encoded parameter segment; empty for "POST" and "PUT"

    bool operator==(const TRestCall&) const = default;
};

// The request URL: baseUrl (which ends with "/") and the call's segments.
QUrl CallUrl(const QString& baseUrl, const TRestCall& call);

// A request target as it arrives in the request line (percent-encoded or
// raw, possibly followed by a query): whether it is the base path itself,
// which the client asks for to see whether the server answers.
bool IsBasePath(QByteArrayView target);
// The call that a request target names. The path must start with BasePath
// and hold the session id, controller, method and kind segments; everything
// after the kind's "/" (further "/" included) is the parameter segment. Each
// segment is percent-decoded as UTF-8, and characters that travel raw are
// taken as they stand. Throws EQuorError for any other path.
TRestCall ParseCallTarget(QByteArrayView target);

// The parameter segment: the text form of each argument (a number in
// decimal), "%" sent as "*" and a double quote as backslash-quote, joined by
// "|". An empty argument leaves no position behind, so the arguments a, "", b
// give "a|b" and one empty text gives the empty segment. A "|" or "*" inside
// an argument cannot be told apart on the other side.
QString CodificarParametros(const TParametros& pParametros);
// The receiving side: the segment split at "|", then "*" back to "%" and
// backslash-quote back to a quote. The empty segment gives no argument at all,
// so a receiver that expects trailing texts reads the missing ones as empty;
// an empty position inside the segment stays an empty text.
QStringList DecodificarParametros(const QString& pSegmento);

// The body of a "POST" or "PUT": the JSON form of the VO in UTF-8, and back.
// Secrets (TProperty::Secret) are sent blank, at any depth, unless the call
// sets a password and says so with TSecrets::Kept.
QByteArray RequestBody(const TVO& object, TSecrets secrets = TSecrets::Blanked);
std::unique_ptr<TVO> ReadRequestBody(QByteArrayView body);

// Answers as the server writes them. An object in an answer never carries a secret's value.
QByteArray WriteObjectAnswer(const TVO* object);  // [object] or [null]
QByteArray WriteListAnswer(const TObjectListBase& list);
QByteArray WriteBooleanAnswer(bool value);
QByteArray WriteEmptyAnswer();  // [], for a kind that carries no result
QByteArray WriteErrorAnswer(const QString& message);
// A file: its bytes as decimal text ("37,80,68,70"), the file's base name and
// a third string that the client reads and does not use.
QByteArray WriteFileAnswer(const QByteArray& content, const QString& fileName, const QString& third);
// ["RESPOSTA"]: there is no file.
QByteArray WriteNoFileAnswer();

struct TRestFile {
    QByteArray Content;
    QString FileName;  // as sent; the receiver reduces it to a base name before it writes
    QString Third;
};

// The answer array of an answer, as the client reads it. The body must be a
// JSON object whose first member (by position; its name is not looked at) is
// an array whose first element is an array; anything else fails with
// EQuorError. So does an "ERRO" answer, with the JSON text of its second
// element as the message (quotes and escapes included; empty without one).
class TRestAnswer {
public:
    explicit TRestAnswer(QByteArrayView body);
    TRestAnswer(const TRestAnswer&) = delete;
    TRestAnswer& operator=(const TRestAnswer&) = delete;

    const rapidjson::Value& Array() const { return *m_array; }
    rapidjson::SizeType Size() const { return m_array->Size(); }
    const rapidjson::Value& operator[](rapidjson::SizeType i) const { return (*m_array)[i]; }

    // "Objeto": the first element, which must be a JSON object.
    std::unique_ptr<TVO> Object() const;
    // A fetched object: none for [] or a first element null, else Object().
    std::unique_ptr<TVO> OptionalObject() const;
    // "Lista": every element, each a JSON object, appended to list in order.
    // An element that is not an object fails, and the ones before it stay.
    void AppendObjects(TVOList& list) const;
    // "Boolean": true for exactly [true], false for anything else.
    bool Boolean() const;
    // The file answer, or no file for "RESPOSTA". An empty answer array, fewer
    // than three strings, or content that is not comma-separated integers fail;
    // each integer gives its low eight bits.
    std::optional<TRestFile> File() const;

private:
    rapidjson::Document m_document;
    const rapidjson::Value* m_array = nullptr;
};

// The name under which a delivered file is written. A file name that arrives
// from the network may not choose the folder: only its last path component is
// kept, and a name that still points elsewhere fails with EQuorError.
QString PlainFileName(const QString& name);

}  // namespace RestProtocol
