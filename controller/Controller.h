#pragma once

#include <QString>
#include <memory>

#include "controller/ControllerRegistry.h"
#include "controller/Value.h"
#include "model/VO.h"

// The one entry through which the client reaches data. The caller names a
// controller class, an operation, its arguments, an HTTP verb and a result
// kind. The calling thread's call context (CallContext.h) gives the tier
// count: with two tiers the registered controller runs here, with three tiers
// the call becomes one REST request (RestProtocol.h) to the application server.
//
// Every error of a call is caught here and shown in the error box; the call
// then returns its empty result. The return slots are per thread: the client
// has one thread, and the server's worker threads never see each other's slots.
class TController {
public:
    TController() = delete;

    // A "POST" or "PUT" sends its object with every secret blank (TSecrets); only
    // a call that sets a password passes TSecrets::Kept.
    static void ExecutarMetodo(const QString& pNomeClasseController, const QString& pNomeMetodo,
                               const TParametros& pParametros, const QString& pMetodoRest, const QString& pTipoRetorno,
                               TSecrets pSegredos = TSecrets::Blanked);
    static std::unique_ptr<TVOList> BuscarLista(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                                const TParametros& pParametros, const QString& pMetodoRest);
    static std::unique_ptr<TVO> BuscarObjeto(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                             const TParametros& pParametros, const QString& pMetodoRest);
    static QString BuscarArquivo(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                 const TParametros& pParametros, const QString& pMetodoRest);
    static bool ServidorAtivo();

    // What a call served for a remote caller gives back, by result kind.
    struct TChamadaServida {
        std::unique_ptr<TVO> Objeto;
        std::unique_ptr<TObjectListBase> Lista;
        bool Flag = false;
        QString Texto;
    };
    // Runs the registered operation on this thread for the application
    // server, whatever the tier count, inside the same frame as a dispatcher
    // call (separator, ClasseControllerAtual, emptied slots), and collects
    // what pTipoRetorno asks for:
    //   "Objeto": the operation's object, else what it left in ObjetoRetorno;
    //   "Lista": the operation's list, else what the dataset fill kept;
    //   "Boolean": the operation's flag, else the one given to TratarRetorno,
    //              else true (the operation ran without one);
    //   any kind: a text result in Texto.
    // Errors are thrown, never shown: the server answers them.
    static TChamadaServida ServirChamada(const QString& pNomeClasseController, const QString& pNomeMetodo,
                                         const TParametros& pParametros, const QString& pTipoRetorno);

    template <class T>
    static std::unique_ptr<T> BuscarObjetoAs(const QString& controller, const QString& method,
                                             const TParametros& parameters, const QString& verb) {
        std::unique_ptr<TVO> object = BuscarObjeto(controller, method, parameters, verb);
        if (object && !dynamic_cast<T*>(object.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }

    // Called by two-tier controller operations that produce a flag.
    static void TratarRetorno(bool pRetornoBoolean);
    // Hands a freshly read VO to the caller of ExecutarMetodo.
    static void TratarRetorno(std::unique_ptr<TVO> pObjeto);
    // Delivers a list into the dataset of the controller named by the call in
    // progress. With two tiers the list stays in ListaObjetosRetorno until
    // ExecutarMetodo ends; otherwise it is freed here.
    static void TratarRetorno(std::unique_ptr<TObjectListBase> pListaObjetos);
    // The list operation of three tiers: fills the dataset from a list that the caller keeps.
    static void TratarListaRetorno(TVOList* pListaObjetos);
    // Fills the dataset of the controller named in ClasseControllerAtual, if it has one.
    static void PreencherDataSet(const TObjectListBase& pListaObjetos);
    // The VO reached from pObjeto through to-one associations whose class has
    // the qualified name, depth first; nullptr when none.
    static const TVO* LocalizarObjetoAssociado(const TVO& pObjeto, const QString& pNomeQualificado);

    // The return slots.
    static QString ClasseControllerAtual();
    static bool RetornoBoolean();
    // The object of the last "Objeto" call. The slot hands it over: the caller owns what it takes.
    static std::unique_ptr<TVO> TakeObjetoRetorno();
    static TVO* ObjetoRetorno();
    static void SetObjetoRetorno(std::unique_ptr<TVO> object);
    static TObjectListBase* ListaObjetosRetorno();
    static void SetListaObjetosRetorno(std::unique_ptr<TObjectListBase> list);

    // The text of the parameter segment of a URL: texts joined by "|", "%" sent
    // as "*", a double quote as backslash-quote, empty arguments left out.
    static QString CodificarParametros(const TParametros& pParametros);

    // The caption and preamble of the error box.
    static const QString& TituloErro();
    static QString TextoErro(const QString& message);
    // The message of a text that TextoErro made, without the preamble; any other text as it is.
    static QString MensagemDoErro(const QString& texto);
};
