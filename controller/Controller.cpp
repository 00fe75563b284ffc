#include "controller/Controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <optional>

#include "controller/CallContext.h"
#include "controller/ErrorBox.h"
#include "controller/HttpClient.h"
#include "controller/RestProtocol.h"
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
        // The till's own operator reads what the database said; the statement is for the log.
        if (!error.Statement().isEmpty())
            qWarning().noquote() << error.Message() << error.Detail() << "Comando:" << error.Statement();
        ShowError(error.Detail().isEmpty()
                      ? error.Message()
                      : error.Message() + QStringLiteral(" (") + error.Detail() + QLatin1Char(')'));
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

// The calling thread's context; a thread without one cannot make a call.
const TCallContext& RequireContext() {
    const TCallContext* context = TCallContext::Current();
    if (!context)
        throw EQuorError(QStringLiteral("Não há contexto de chamada nesta thread."));
    return *context;
}

enum class Tier { Local, Rest, None };

Tier TierOf(const TCallContext& context) {
    switch (context.Tiers) {
    case 2:
        return Tier::Local;
    case 3:
        return Tier::Rest;
    default:
        return Tier::None;
    }
}

// The flag of a "Boolean" call that ran here: the operation's own, else the
// one it gave to TratarRetorno, else true (it succeeded without one).
bool FlagOf(const TResultado& result) {
    if (result.IsFlag())
        return result.Flag();
    return t_retornoBooleanEscrito ? t_retornoBoolean : true;
}

TResultado InvokeLocal(const QString& controllerName, const QString& methodName, const TParametros& parameters) {
    const TControllerClass& controller = TControllerRegistry::Require(controllerName);
    return TControllerRegistry::RequireMethod(controller, methodName)(parameters);
}

THttpClient& RequireHttp(const TCallContext& context) {
    if (!context.Http)
        throw EQuorError(QStringLiteral("Não há cliente HTTP para chamar o servidor."));
    return *context.Http;
}

QUrl RestUrl(const TCallContext& context, const QString& controller, const QString& method, const QString& kind,
             const QString& parameters) {
    return RestProtocol::CallUrl(context.BaseUrl, {context.SessionId, controller, method, kind, parameters});
}

QByteArray SendRest(const TCallContext& context, const QString& verb, const QUrl& url, const TParametros& parameters,
                    TSecrets secrets = TSecrets::Blanked) {
    if (verb == QLatin1String("GET"))
        return RequireHttp(context).Get(url);
    if (verb == QLatin1String("DELETE"))
        return RequireHttp(context).Delete(url);
    if (verb == QLatin1String("POST") || verb == QLatin1String("PUT")) {
        // An operation without an object has its arguments in the URL and an empty body.
        const bool withObject = !parameters.empty() && parameters.front().IsObject();
        if (withObject && !parameters.front().AsObject())
            throw EQuorError(QStringLiteral("%1 exige um objeto como primeiro argumento.").arg(verb));
        const QByteArray body =
            withObject ? RestProtocol::RequestBody(*parameters.front().AsObject(), secrets) : QByteArray();
        return verb == QLatin1String("POST") ? RequireHttp(context).Post(url, body)
                                             : RequireHttp(context).Put(url, body);
    }
    return QByteArray();  // an unknown verb sends nothing; the empty answer fails to parse
}

// Writes a delivered file into the "Temp" folder beside the program; its path, or empty for no file.
QString DeliverFile(const RestProtocol::TRestAnswer& answer) {
    const std::optional<RestProtocol::TRestFile> file = answer.File();
    if (!file)
        return QString();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Temp/");
    if (!QDir().mkpath(folder))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    const QString path = folder + RestProtocol::PlainFileName(file->FileName);
    QFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(file->Content) != file->Content.size())
        throw EQuorError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, output.errorString()));
    return path;
}

}  // namespace

void TController::ExecutarMetodo(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                 const TParametros& pParametros, const QString& pMetodoRest,
                                 const QString& pTipoRetorno, TSecrets pSegredos) {
    Guarded([&] {
        t_classeControllerAtual = pNomeClasseController;
        t_objetoRetorno.reset();
        const TCallContext& context = RequireContext();
        switch (TierOf(context)) {
        case Tier::Local: {
            const bool askedForFlag = pTipoRetorno == RestProtocol::KindBoolean;
            if (askedForFlag) {
                // A failed call must not leave the flag of an earlier one behind.
                t_retornoBoolean = false;
                t_retornoBooleanEscrito = false;
            }
            const TResultado result = InvokeLocal(pNomeClasseController, pNomeMetodo, pParametros);
            // A list kept by the dataset fill has served its purpose.
            t_listaObjetosRetorno.reset();
            if (askedForFlag)
                t_retornoBoolean = FlagOf(result);
            break;
        }
        case Tier::Rest: {
            // As in two tiers: a failed call must not leave the flag of an earlier one behind.
            if (pTipoRetorno == RestProtocol::KindBoolean)
                t_retornoBoolean = false;
            const bool withBody = (pMetodoRest == QLatin1String("POST") || pMetodoRest == QLatin1String("PUT")) &&
                                  !pParametros.empty() && pParametros.front().IsObject();
            const QUrl url = RestUrl(context, pNomeClasseController, pNomeMetodo, pTipoRetorno,
                                     withBody ? QString() : CodificarParametros(pParametros));
            const RestProtocol::TRestAnswer answer(SendRest(context, pMetodoRest, url, pParametros, pSegredos));
            if (pTipoRetorno == RestProtocol::KindObjeto) {
                t_objetoRetorno = answer.Object();
            } else if (pTipoRetorno == RestProtocol::KindLista) {
                auto list = std::make_unique<TVOList>();
                TVOList* elements = list.get();
                // The slot keeps what was read even if a later element fails.
                t_listaObjetosRetorno = std::move(list);
                answer.AppendObjects(*elements);
                const TControllerClass& controller = TControllerRegistry::Require(pNomeClasseController);
                TControllerRegistry::RequireMethod(controller, QStringLiteral("TratarListaRetorno"))({elements});
                t_listaObjetosRetorno.reset();
            } else if (pTipoRetorno == RestProtocol::KindBoolean) {
                t_retornoBoolean = answer.Boolean();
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
        const TCallContext& context = RequireContext();
        switch (TierOf(context)) {
        case Tier::Local:
            result = fromLocal(InvokeLocal(controller, method, parameters));
            break;
        case Tier::Rest: {
            // A fetch that changes something (taking the next number) goes as
            // POST: never as GET, which a link can make.
            const bool known = verb == QLatin1String("GET") || verb == QLatin1String("POST");
            const QUrl url = RestUrl(context, controller, method, kind, TController::CodificarParametros(parameters));
            const RestProtocol::TRestAnswer answer(known ? SendRest(context, verb, url, parameters) : QByteArray());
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
        pNomeClasseController, pNomeMetodo, pParametros, pMetodoRest, RestProtocol::KindLista,
        [](TResultado result) { return result.TakeList(); },
        [](const RestProtocol::TRestAnswer& answer, std::unique_ptr<TVOList>& list) {
            list = std::make_unique<TVOList>();
            answer.AppendObjects(*list);
        });
}

std::unique_ptr<TVO> TController::BuscarObjeto(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                               const TParametros& pParametros, const QString& pMetodoRest) {
    return Fetch<std::unique_ptr<TVO>>(
        pNomeClasseController, pNomeMetodo, pParametros, pMetodoRest, RestProtocol::KindObjeto,
        [](TResultado result) { return result.TakeObject(); },
        [](const RestProtocol::TRestAnswer& answer, std::unique_ptr<TVO>& object) {
            object = answer.OptionalObject();
        });
}

QString TController::BuscarArquivo(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                   const TParametros& pParametros, const QString& pMetodoRest) {
    return Fetch<QString>(
        pNomeClasseController, pNomeMetodo, pParametros, pMetodoRest, RestProtocol::KindArquivo,
        [](const TResultado& result) { return result.Text(); },
        [](const RestProtocol::TRestAnswer& answer, QString& path) { path = DeliverFile(answer); });
}

TController::TChamadaServida TController::ServirChamada(const QString& pNomeClasseController,
                                                        const QString& pNomeMetodo, const TParametros& pParametros,
                                                        const QString& pTipoRetorno) {
    DecimalSeparatorFrame frame;
    t_classeControllerAtual = pNomeClasseController;
    t_objetoRetorno.reset();
    t_listaObjetosRetorno.reset();
    t_retornoBoolean = false;
    t_retornoBooleanEscrito = false;
    TResultado result = InvokeLocal(pNomeClasseController, pNomeMetodo, pParametros);

    TChamadaServida served;
    if (pTipoRetorno == RestProtocol::KindObjeto) {
        served.Objeto = result.TakeObject();
        if (!served.Objeto)
            served.Objeto = std::move(t_objetoRetorno);
    } else if (pTipoRetorno == RestProtocol::KindLista) {
        served.Lista = result.TakeList();
        if (!served.Lista)
            served.Lista = std::move(t_listaObjetosRetorno);
    } else if (pTipoRetorno == RestProtocol::KindBoolean) {
        served.Flag = FlagOf(result);
    }
    served.Texto = result.Text();
    // Nothing of this call stays behind for the next one on this worker.
    t_objetoRetorno.reset();
    t_listaObjetosRetorno.reset();
    return served;
}

bool TController::ServidorAtivo() {
    const TCallContext* context = TCallContext::Current();
    if (!context || !context->Http)
        return false;
    try {
        context->Http->Get(QUrl(context->BaseUrl));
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
    return RestProtocol::CodificarParametros(pParametros);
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

QString TController::MensagemDoErro(const QString& texto) {
    const QString preambulo = TextoErro(QString());
    return texto.startsWith(preambulo) ? texto.mid(preambulo.size()) : texto;
}
