#include "controller/Controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <rapidjson/document.h>

#include "controller/ErrorBox.h"
#include "model/JSonVO.h"
#include "session/SessaoUsuario.h"
#include "util/Biblioteca.h"
#include "util/FormatSettings.h"
#include "util/QuorError.h"

namespace {

thread_local QString t_classeControllerAtual;
thread_local std::unique_ptr<TVO> t_objetoRetorno;
thread_local std::unique_ptr<TObjectListBase> t_listaObjetosRetorno;
thread_local bool t_retornoBoolean = false;
thread_local bool t_retornoBooleanEscrito = false;

// JSON and SQL carry "." while a call runs; the client shows "," otherwise.
class DecimalSeparatorFrame {
public:
    DecimalSeparatorFrame() { SetDecimalSeparator(QLatin1Char('.')); }
    ~DecimalSeparatorFrame() { SetDecimalSeparator(QLatin1Char(',')); }
    DecimalSeparatorFrame(const DecimalSeparatorFrame&) = delete;
    DecimalSeparatorFrame& operator=(const DecimalSeparatorFrame&) = delete;
};

void ShowError(const QString& message) {
    ErrorBox::Current().ShowError(TController::TituloErro(), TController::TextoErro(message));
}

// Runs the body of a dispatcher call inside the separator frame; any error
// ends in the error box and the call returns normally.
template <class Body>
void Guarded(Body&& body) {
    DecimalSeparatorFrame frame;
    try {
        body();
    } catch (const EQuorError& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

enum class Tier { Local, Rest, None };

Tier CurrentTier() {
    switch (TSessaoUsuario::Instance().Camadas()) {
    case 2:
        return Tier::Local;
    case 3:
        return Tier::Rest;
    default:
        return Tier::None;
    }
}

TResultado InvokeLocal(const QString& controllerName, const QString& methodName, const TParametros& parameters) {
    const TControllerClass& controller = TControllerRegistry::Require(controllerName);
    return TControllerRegistry::RequireMethod(controller, methodName)(parameters);
}

// base URL + session id "/" controller "/" method "/" kind "/" [parameters].
// Every segment is percent-encoded, so spaces, quotes and "=" never travel raw.
QUrl RestUrl(const QString& controller, const QString& method, const QString& kind, const QString& parameters) {
    const TSessaoUsuario& session = TSessaoUsuario::Instance();
    QByteArray url = session.URL().toUtf8();
    for (const QString* segment : {&session.IdSessao(), &controller, &method, &kind}) {
        url += QUrl::toPercentEncoding(*segment);
        url += '/';
    }
    url += QUrl::toPercentEncoding(parameters);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QByteArray SendRest(const QString& verb, const QUrl& url, const TParametros& parameters) {
    THttpClient& http = TSessaoUsuario::Instance().HTTP();
    if (verb == QLatin1String("GET"))
        return http.Get(url);
    if (verb == QLatin1String("DELETE"))
        return http.Delete(url);
    if (verb == QLatin1String("POST") || verb == QLatin1String("PUT")) {
        if (parameters.empty() || !parameters.front().IsObject() || !parameters.front().AsObject())
            throw EQuorError(QStringLiteral("%1 exige um objeto como primeiro argumento.").arg(verb));
        const std::string body = parameters.front().AsObject()->ToJSON();
        const QByteArray bytes(body.data(), static_cast<qsizetype>(body.size()));
        return verb == QLatin1String("POST") ? http.Post(url, bytes) : http.Put(url, bytes);
    }
    return QByteArray();  // an unknown verb sends nothing; the empty answer fails to parse
}

// The server's answer: {"<any>":[[ answer array ]]}. An answer array that
// starts with the string "ERRO" carries the server's message in its second element.
class Answer {
public:
    explicit Answer(const QByteArray& body) {
        try {
            TJSonVO::Parse(m_document, std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        } catch (const EQuorError& error) {
            throw EQuorError(QStringLiteral("Resposta inválida do servidor: %1").arg(error.Message()));
        }
        if (!m_document.IsObject() || m_document.MemberCount() == 0)
            throw EQuorError(QStringLiteral("Resposta inválida do servidor."));
        const rapidjson::Value& outer = m_document.MemberBegin()->value;
        if (!outer.IsArray() || outer.Empty() || !outer[0].IsArray())
            throw EQuorError(QStringLiteral("Resposta inválida do servidor."));
        m_array = &outer[0];
        if (!m_array->Empty() && TJSonVO::ValueToText((*m_array)[0]) == "\"ERRO\"")
            throw EQuorError(m_array->Size() > 1 ? QString::fromStdString(TJSonVO::ValueToText((*m_array)[1]))
                                                 : QString());
    }

    const rapidjson::Value& Array() const { return *m_array; }
    rapidjson::SizeType Size() const { return m_array->Size(); }
    const rapidjson::Value& operator[](rapidjson::SizeType i) const { return (*m_array)[i]; }

private:
    rapidjson::Document m_document;
    const rapidjson::Value* m_array = nullptr;
};

std::unique_ptr<TVO> ObjectFrom(const rapidjson::Value& value) {
    if (!value.IsObject())
        throw EQuorError(QStringLiteral("A resposta do servidor não traz um objeto."));
    return TJSonVO::JSONToObject(value);
}

// The text inside a JSON string's quotes, as it stands in the answer.
QString StringContent(const rapidjson::Value& value) {
    const std::string text = TJSonVO::ValueToText(value);
    return QString::fromStdString(text.substr(1, text.size() - 2));
}

// A file name that arrives from the network may not choose the folder: keep
// only its last path component, and refuse names that still point elsewhere.
QString PlainFileName(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(cut + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") || base.contains(QChar(0)))
        throw EQuorError(QStringLiteral("Nome de arquivo inválido recebido do servidor: %1").arg(name));
    return base;
}

QString DeliverFile(const Answer& answer) {
    if (answer.Size() == 0)
        throw EQuorError(QStringLiteral("O servidor não enviou o arquivo."));
    if (TJSonVO::ValueToText(answer[0]) == "\"RESPOSTA\"")
        return QString();
    if (answer.Size() < 3 || !answer[0].IsString() || !answer[1].IsString() || !answer[2].IsString())
        throw EQuorError(QStringLiteral("Resposta de arquivo incompleta."));

    QStringList numbers;
    SeparaTextoDelimitado(QLatin1Char(','), StringContent(answer[0]), &numbers);
    QByteArray bytes;
    bytes.reserve(numbers.size());
    for (const QString& number : numbers) {
        bool ok = false;
        const int value = number.toInt(&ok);
        if (!ok)
            throw EQuorError(QStringLiteral("Conteúdo de arquivo inválido: %1").arg(number));
        bytes.append(static_cast<char>(value & 0xFF));
    }

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Temp/");
    if (!QDir().mkpath(folder))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    const QString path = folder + PlainFileName(StringContent(answer[1]));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw EQuorError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    return path;
}

}  // namespace

void TController::ExecutarMetodo(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                 const TParametros& pParametros, const QString& pMetodoRest,
                                 const QString& pTipoRetorno) {
    Guarded([&] {
        t_classeControllerAtual = pNomeClasseController;
        t_objetoRetorno.reset();
        switch (CurrentTier()) {
        case Tier::Local: {
            const bool askedForFlag = pTipoRetorno == QLatin1String("Boolean");
            if (askedForFlag) {
                // A failed call must not leave the flag of an earlier one behind.
                t_retornoBoolean = false;
                t_retornoBooleanEscrito = false;
            }
            const TResultado result = InvokeLocal(pNomeClasseController, pNomeMetodo, pParametros);
            // A list kept by the dataset fill has served its purpose.
            t_listaObjetosRetorno.reset();
            if (askedForFlag && result.IsFlag())
                t_retornoBoolean = result.Flag();
            else if (askedForFlag && !t_retornoBooleanEscrito)
                t_retornoBoolean = true;  // an operation without a flag of its own succeeded
            break;
        }
        case Tier::Rest: {
            const bool withBody = pMetodoRest == QLatin1String("POST") || pMetodoRest == QLatin1String("PUT");
            const QUrl url = RestUrl(pNomeClasseController, pNomeMetodo, pTipoRetorno,
                                     withBody ? QString() : CodificarParametros(pParametros));
            const Answer answer(SendRest(pMetodoRest, url, pParametros));
            if (pTipoRetorno == QLatin1String("Objeto")) {
                if (answer.Size() == 0)
                    throw EQuorError(QStringLiteral("O servidor não devolveu o objeto."));
                t_objetoRetorno = ObjectFrom(answer[0]);
            } else if (pTipoRetorno == QLatin1String("Lista")) {
                auto list = std::make_unique<TVOList>();
                TVOList* elements = list.get();
                // The slot keeps what was read even if a later element fails.
                t_listaObjetosRetorno = std::move(list);
                for (const auto& element : answer.Array().GetArray())
                    elements->AddVO(ObjectFrom(element));
                const TControllerClass& controller = TControllerRegistry::Require(pNomeClasseController);
                TControllerRegistry::RequireMethod(controller, QStringLiteral("TratarListaRetorno"))({elements});
                t_listaObjetosRetorno.reset();
            } else if (pTipoRetorno == QLatin1String("Boolean")) {
                t_retornoBoolean = TJSonVO::ValueToText(answer.Array()) == "[true]";
            }
            break;
        }
        case Tier::None:
            break;
        }
    });
}

namespace {

// The three fetch operations differ only in how a result comes out of a local
// call and out of an answer. They send only "GET": with any other verb nothing
// is sent, and the empty answer fails to parse. The answer reader fills the
// result as it goes, so a failure part-way leaves what was read before it.
template <class Result, class FromLocal, class FromAnswer>
Result Fetch(const QString& controller, const QString& method, const TParametros& parameters, const QString& verb,
             const QString& kind, FromLocal fromLocal, FromAnswer fromAnswer) {
    Result result{};
    Guarded([&] {
        t_classeControllerAtual = controller;
        switch (CurrentTier()) {
        case Tier::Local:
            result = fromLocal(InvokeLocal(controller, method, parameters));
            break;
        case Tier::Rest: {
            const QUrl url = RestUrl(controller, method, kind, TController::CodificarParametros(parameters));
            const Answer answer(verb == QLatin1String("GET") ? SendRest(verb, url, parameters) : QByteArray());
            fromAnswer(answer, result);
            break;
        }
        case Tier::None:
            break;
        }
    });
    return result;
}

}  // namespace

std::unique_ptr<TVOList> TController::BuscarLista(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                                  const TParametros& pParametros, const QString& pMetodoRest) {
    return Fetch<std::unique_ptr<TVOList>>(
        pNomeClasseController, pNomeMetodo, pParametros, pMetodoRest, QStringLiteral("Lista"),
        [](TResultado result) { return result.TakeList(); },
        [](const Answer& answer, std::unique_ptr<TVOList>& list) {
            list = std::make_unique<TVOList>();
            for (const auto& element : answer.Array().GetArray())
                list->AddVO(ObjectFrom(element));
        });
}

std::unique_ptr<TVO> TController::BuscarObjeto(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                               const TParametros& pParametros, const QString& pMetodoRest) {
    return Fetch<std::unique_ptr<TVO>>(
        pNomeClasseController, pNomeMetodo, pParametros, pMetodoRest, QStringLiteral("Objeto"),
        [](TResultado result) { return result.TakeObject(); },
        [](const Answer& answer, std::unique_ptr<TVO>& object) {
            if (answer.Size() > 0 && !answer[0].IsNull())
                object = ObjectFrom(answer[0]);
        });
}

QString TController::BuscarArquivo(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                   const TParametros& pParametros, const QString& pMetodoRest) {
    return Fetch<QString>(
        pNomeClasseController, pNomeMetodo, pParametros, pMetodoRest, QStringLiteral("Arquivo"),
        [](const TResultado& result) { return result.Text(); },
        [](const Answer& answer, QString& path) { path = DeliverFile(answer); });
}

bool TController::ServidorAtivo() {
    TSessaoUsuario& session = TSessaoUsuario::Instance();
    try {
        session.HTTP().Get(QUrl(session.URL()));
        return true;
    } catch (const EQuorError&) {
        return false;
    }
}

void TController::TratarRetorno(bool pRetornoBoolean) {
    t_retornoBoolean = pRetornoBoolean;
    t_retornoBooleanEscrito = true;
}

QString TController::ClasseControllerAtual() {
    return t_classeControllerAtual;
}

bool TController::RetornoBoolean() {
    return t_retornoBoolean;
}

std::unique_ptr<TVO> TController::TakeObjetoRetorno() {
    return std::move(t_objetoRetorno);
}

TVO* TController::ObjetoRetorno() {
    return t_objetoRetorno.get();
}

void TController::SetObjetoRetorno(std::unique_ptr<TVO> object) {
    t_objetoRetorno = std::move(object);
}

TObjectListBase* TController::ListaObjetosRetorno() {
    return t_listaObjetosRetorno.get();
}

void TController::SetListaObjetosRetorno(std::unique_ptr<TObjectListBase> list) {
    t_listaObjetosRetorno = std::move(list);
}

QString TController::CodificarParametros(const TParametros& pParametros) {
    QString encoded;
    for (const TValue& parameter : pParametros) {
        QString text = parameter.ToText();
        text.replace(QLatin1Char('%'), QLatin1Char('*'));
        text.replace(QLatin1String("\""), QLatin1String("\\\""));
        if (!text.isEmpty()) {
            encoded += text;
            encoded += QLatin1Char('|');
        }
    }
    encoded.chop(1);
    return encoded;
}

const QString& TController::TituloErro() {
    static const QString caption = QStringLiteral("Erro do sistema");
    return caption;
}

QString TController::TextoErro(const QString& message) {
    return QStringLiteral("Ocorreu um erro durante a execução do método. Informe a mensagem ao Administrador do "
                          "sistema.\r\r") +
           message;
}
