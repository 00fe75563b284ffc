/*
 * Builds and reads the HTTP format that client and server share. A call URL holds percent-encoded
 * segments for session, controller, method and kind, followed by one parameter segment. A request
 * body is one object as JSON. Every answer is written by AnswerWriter in the shape
 * {"result":[[...]]}. TRestAnswer parses such a body, throws at once on an error answer, and reads
 * the inner array back as an object, a list, a boolean or a file.
 */
#include "controller/RestProtocol.h"

#include <algorithm>
#include <array>

#include "model/JSonVO.h"
#include "model/VO.h"
#include "util/Biblioteca.h"
#include "util/QuorError.h"

namespace RestProtocol {

namespace {

// The one place where an object becomes JSON for the wire, in requests and
// answers alike. Secrets are blanked unless a request that sets one asks to send it.
std::string ObjectJson(const TVO& object, TSecrets secrets = TSecrets::Blanked) {
    return TJSonVO::ObjectToJSON(object, secrets);
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// {"result":[[<answer array's elements>]]}
class AnswerWriter {
public:
    // The writer starts inside the inner array; Finish closes both brackets and the object.
    AnswerWriter() { m_out = R"({"result":[[)"; }

    AnswerWriter& Raw(std::string_view json) {
        Separate();
        m_out += json;
        return *this;
    }
    AnswerWriter& String(const QString& text) {
        Separate();
        TJSonVO::AppendString(m_out, text);
        return *this;
    }
    AnswerWriter& Object(const TVO& object) { return Raw(ObjectJson(object)); }

    QByteArray Finish() {
        m_out += "]]}";
        return Bytes(m_out);
    }

private:
    void Separate() {
        // The count is read before it is incremented, so only the first element gets no comma:
        // three elements give a,b,c.
        if (m_count++ > 0)
            m_out += ',';
    }

    std::string m_out;
    int m_count = 0;
};

// The segments of a target, split at the first "?" (the query is not part of the path).
QByteArrayView PathOf(QByteArrayView target) {
    // For "/x/y?a=1" the path is "/x/y"; a target without "?" is the whole path.
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.first(query);
}

QString DecodeSegment(QByteArrayView segment) {
    // Percent-decoding runs on the bytes before UTF-8 decoding, so a character sent as %C3%A9 is
    // rebuilt whole.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toByteArray()));
}

// The text inside a JSON string's quotes, as it stands in the answer (escapes not interpreted).
QString StringContent(const rapidjson::Value& value) {
    const std::string text = TJSonVO::ValueToText(value);
    // ValueToText returns the value's JSON source, quotes included; dropping the first and last
    // characters leaves what lay between them.
    return QString::fromStdString(text.substr(1, text.size() - 2));
}

std::unique_ptr<TVO> ObjectFrom(const rapidjson::Value& value) {
    if (!value.IsObject())
        throw EQuorError(QStringLiteral("A resposta do servidor não traz um objeto."));
    return TJSonVO::JSONToObject(value);
}

}  // namespace

QString BaseUrl(const QString& host, int port) {
    return QStringLiteral("http://%1:%2").arg(host).arg(port) + BasePath;
}

QUrl CallUrl(const QString& baseUrl, const TRestCall& call) {
    QByteArray url = baseUrl.toUtf8();
    // Each segment is encoded and then closed by "/", so a "/" inside a name becomes %2F and
    // cannot split segments.
    for (const QString* segment : {&call.SessionId, &call.Controller, &call.Method, &call.Kind}) {
        url += QUrl::toPercentEncoding(*segment);
        url += '/';
    }
    url += QUrl::toPercentEncoding(call.Parameters);
    // The bytes are already encoded, so fromEncoded keeps the escapes instead of encoding them a
    // second time.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

bool IsBasePath(QByteArrayView target) {
    const QByteArrayView path = PathOf(target);
    const QByteArray base = QByteArray(BasePath.data(), BasePath.size());
    // Also accepts BasePath minus its last character, which covers a request for the base without
    // its trailing slash.
    return path == base || path == QByteArrayView(base).chopped(1);
}

TRestCall ParseCallTarget(QByteArrayView target) {
    const QByteArrayView path = PathOf(target);
    const QByteArrayView base(BasePath.data(), BasePath.size());
    if (!path.startsWith(base))
        throw EQuorError(QStringLiteral("Caminho fora do serviço: %1").arg(QString::fromUtf8(path)));

    // Session id, controller, method and kind each end at a "/"; the kind's
    // "/" may be missing when no parameter segment follows.
    QByteArrayView rest = path.sliced(base.size());
    std::array<QString, 4> segments;
    // For "s/C/M/K/a|b" the loop takes s, C, M and K and leaves "a|b"; for "s/C/M/K" the kind
    // takes the rest and the parameters are empty.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0 && i + 1 < segments.size())
            throw EQuorError(QStringLiteral("Chamada incompleta: esperados sessão, controller, método e tipo em %1")
                                 .arg(QString::fromUtf8(path)));
        segments[i] = DecodeSegment(slash < 0 ? rest : rest.first(slash));
        rest = slash < 0 ? QByteArrayView() : rest.sliced(slash + 1);
    }
    TRestCall call{segments[0], segments[1], segments[2], segments[3], DecodeSegment(rest)};
    // Session and kind may be empty; only the controller and the method are required.
    if (call.Controller.isEmpty() || call.Method.isEmpty())
        throw EQuorError(
            QStringLiteral("A chamada não nomeia o controller e o método: %1").arg(QString::fromUtf8(path)));
    return call;
}

QString CodificarParametros(const TParametros& pParametros) {
    QString encoded;
    for (const TValue& parameter : pParametros) {
        QString text = parameter.ToText();
        // "%" travels as "*" and a double quote as \", and DecodificarParametros reverses both.
        text.replace(QLatin1Char('%'), QLatin1Char('*'));
        text.replace(QLatin1String("\""), QLatin1String("\\\""));
        // An empty parameter is dropped, so the ones after it move up: ("a", "", "b") is sent as
        // "a|b".
        if (!text.isEmpty()) {
            encoded += text;
            encoded += QLatin1Char('|');
        }
    }
    // Removes the "|" after the last parameter; with no parameters the string is empty and chop
    // changes nothing.
    encoded.chop(1);
    return encoded;
}

QStringList DecodificarParametros(const QString& pSegmento) {
    // An empty segment means no parameters, not the one empty parameter that split would return.
    if (pSegmento.isEmpty())
        return {};
    QStringList parameters = pSegmento.split(QLatin1Char('|'));
    for (QString& parameter : parameters) {
        parameter.replace(QLatin1Char('*'), QLatin1Char('%'));
        parameter.replace(QLatin1String("\\\""), QLatin1String("\""));
    }
    return parameters;
}

QByteArray RequestBody(const TVO& object, TSecrets secrets) {
    return Bytes(ObjectJson(object, secrets));
}

std::unique_ptr<TVO> ReadRequestBody(QByteArrayView body) {
    return TJSonVO::JSONToObject(std::string_view(body.data(), static_cast<std::size_t>(body.size())));
}

QByteArray WriteObjectAnswer(const TVO* object) {
    AnswerWriter writer;
    // A missing object is sent as JSON null, which OptionalObject reads back as nullptr and Object
    // rejects.
    if (object)
        writer.Object(*object);
    else
        writer.Raw("null");
    return writer.Finish();
}

QByteArray WriteListAnswer(const TObjectListBase& list) {
    AnswerWriter writer;
    for (int i = 0; i < list.Count(); ++i)
        writer.Object(*list.ItemAt(i));
    return writer.Finish();
}

QByteArray WriteBooleanAnswer(bool value) {
    return AnswerWriter().Raw(value ? "true" : "false").Finish();
}

QByteArray WriteEmptyAnswer() {
    // The empty answer is {"result":[[]]}, which Boolean reads as false.
    return AnswerWriter().Finish();
}

QByteArray WriteErrorAnswer(const QString& message) {
    // TRestAnswer recognizes "ERRO" as the first element and throws with the message.
    return AnswerWriter().String(QStringLiteral("ERRO")).String(message).Finish();
}

QByteArray WriteFileAnswer(const QByteArray& content, const QString& fileName, const QString& third) {
    QString numbers;
    // Each byte takes at most three digits and a comma, hence four characters reserved per byte.
    numbers.reserve(content.size() * 4);
    for (const char byte : content) {
        if (!numbers.isEmpty())
            numbers += QLatin1Char(',');
        // The cast keeps values between 0 and 255: byte 0xFF becomes "255", not "-1".
        numbers += QString::number(static_cast<unsigned char>(byte));
    }
    return AnswerWriter().String(numbers).String(fileName).String(third).Finish();
}

QByteArray WriteNoFileAnswer() {
    return AnswerWriter().String(QStringLiteral("RESPOSTA")).Finish();
}

TRestAnswer::TRestAnswer(QByteArrayView body) {
    try {
        TJSonVO::Parse(m_document, std::string_view(body.data(), static_cast<std::size_t>(body.size())));
    } catch (const EQuorError& error) {
        throw EQuorError(QStringLiteral("Resposta inválida do servidor: %1").arg(error.Message()));
    }
    if (!m_document.IsObject() || m_document.MemberCount() == 0)
        throw EQuorError(QStringLiteral("Resposta inválida do servidor."));
    // Only the first member is read, whatever its key.
    const rapidjson::Value& outer = m_document.MemberBegin()->value;
    if (!outer.IsArray() || outer.Empty() || !outer[0].IsArray())
        throw EQuorError(QStringLiteral("Resposta inválida do servidor."));
    // m_array points into m_document, so it is valid only while this answer lives.
    m_array = &outer[0];
    // Only the exact string ERRO matches; the message is the second element's JSON text, quotes
    // included.
    if (!m_array->Empty() && TJSonVO::ValueToText((*m_array)[0]) == "\"ERRO\"")
        throw EQuorError(m_array->Size() > 1 ? QString::fromStdString(TJSonVO::ValueToText((*m_array)[1])) : QString());
}

std::unique_ptr<TVO> TRestAnswer::Object() const {
    if (Size() == 0)
        throw EQuorError(QStringLiteral("O servidor não devolveu o objeto."));
    return ObjectFrom((*this)[0]);
}

std::unique_ptr<TVO> TRestAnswer::OptionalObject() const {
    if (Size() == 0 || (*this)[0].IsNull())
        return nullptr;
    return ObjectFrom((*this)[0]);
}

void TRestAnswer::AppendObjects(TVOList& list) const {
    // The first element that is not an object throws, leaving the ones already appended in the
    // list.
    for (const auto& element : Array().GetArray())
        list.AddVO(ObjectFrom(element));
}

bool TRestAnswer::Boolean() const {
    // True only for exactly one element that is JSON true; anything else, an empty answer
    // included, is false.
    return Size() == 1 && (*this)[0].IsTrue();
}

std::optional<TRestFile> TRestAnswer::File() const {
    if (Size() == 0)
        throw EQuorError(QStringLiteral("O servidor não enviou o arquivo."));
    if (TJSonVO::ValueToText((*this)[0]) == "\"RESPOSTA\"")
        return std::nullopt;
    if (Size() < 3 || !(*this)[0].IsString() || !(*this)[1].IsString() || !(*this)[2].IsString())
        throw EQuorError(QStringLiteral("Resposta de arquivo incompleta."));

    QStringList numbers;
    SeparaTextoDelimitado(QLatin1Char(','), StringContent((*this)[0]), &numbers);
    TRestFile file;
    file.Content.reserve(numbers.size());
    for (const QString& number : numbers) {
        bool ok = false;
        const int value = number.toInt(&ok);
        if (!ok)
            throw EQuorError(QStringLiteral("Conteúdo de arquivo inválido: %1").arg(number));
        // Only the low eight bits are kept: 256 would become 0 and -1 would become 255.
        file.Content.append(static_cast<char>(value & 0xFF));
    }
    file.FileName = StringContent((*this)[1]);
    file.Third = StringContent((*this)[2]);
    return file;
}

QString PlainFileName(const QString& name) {
    // With neither separator cut is -1 and mid(0) keeps the whole name; "a\b/c.xml" gives "c.xml".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(cut + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") || base.contains(QChar(0)))
        throw EQuorError(QStringLiteral("Nome de arquivo inválido recebido do servidor: %1").arg(name));
    return base;
}

}  // namespace RestProtocol
