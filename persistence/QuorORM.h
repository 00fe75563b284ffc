#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

#include "model/VO.h"
#include "persistence/DBXReader.h"
#include "persistence/Filter.h"
#include "persistence/GenericVO.h"

// The mapper: SQL for a VO class, written from its mapping attributes in the
// dialect of the connection's kind, and run on the connection that is current
// on the calling thread (TFDataModuleConexao::Atual()).
//
// Filters are conditions without the word WHERE over the class's mapped
// columns (persistence/Filter.h): each one is parsed before anything runs and
// reaches the database with its literals bound; square brackets mark columns
// compared without regard to case. Conditions built in code
// (persistence/FilterBuilder.h) take the same path. Pages are decimal integer
// texts: not a page number but the count of rows to skip (0, 50, 100, ...),
// the read bringing at most TamanhoPagina rows from there; a negative page
// means the whole result. A page is in a defined order only when the read
// names one (pOrdem): the rows are then sorted by that column and then by
// the id, so that consecutive pages neither overlap nor skip a row.
//
// The statement texts are built by the Sql* functions, which need no
// connection; the running functions use them.
class TQuorORM {
public:
    // The most rows of one paged read.
    static constexpr int TamanhoPagina = 50;

    // A statement with its bound values, in order.
    struct TComando {
        QString Sql;
        QVariantList Valores;
        // MySQL: the statement that reads the new id back on the same connection.
        QString SqlNovoId;
        // Oracle: the new id arrives in an output parameter, the last placeholder.
        bool IdEmParametroDeSaida = false;
    };

    // ---- statement texts ----
    static QString TratarFiltro(const QString& pFiltro);
    static TComando SqlConsultar(const QString& pBanco, const TVOClass& pClasse, const QString& pFiltro,
                                 const QString& pPagina);
    // pOrdem: a stored column of pClasse by which the rows are sorted (then by the id), or none.
    static TComando SqlConsultar(const QString& pBanco, const TVOClass& pClasse, const Filter::Condition& pFiltro,
                                 const QString& pPagina, const TProperty* pOrdem = nullptr);
    // The filter's columns are those of every registered class; it is appended in parentheses.
    static TComando SqlConsultar(const QString& pBanco, const QString& pConsulta, const QString& pFiltro);
    static TComando SqlInserir(const QString& pBanco, const TVO& pObjeto);
    static TComando SqlAlterar(const QString& pBanco, const TVO& pObjeto);
    // Only the columns that changed; nullopt when none did.
    static std::optional<TComando> SqlAlterar(const QString& pBanco, const TVO& pObjeto, const TVO& pObjetoOld);
    static TComando SqlExcluir(const QString& pBanco, const TVO& pObjeto);
    // The table must be one that a registered class maps; the filter is over its columns.
    static TComando SqlSelectMax(const QString& pBanco, const QString& pTabela, const QString& pFiltro);
    static TComando SqlSelectMin(const QString& pBanco, const QString& pTabela, const QString& pFiltro);
    static QString SqlSelectCount(const QString& pTabela);
    // The value of the property mapped to a column, as text ("0" when none is).
    static QString ValorColuna(const TVO& pObjeto, const QString& pColuna);
    // "yyyy-MM-dd hh:mm:ss.zzz" and "0.000000": the bound forms of date-times and reals.
    static QString FormatarReal(long double pValor);

    // ---- reads ----
    // The reader owns its statement; release it before the connection closes.
    static std::unique_ptr<TDBXReader> Consultar(const TVO& pObjeto, const QString& pFiltro, const QString& pPagina);
    static std::unique_ptr<TDBXReader> Consultar(const TVOClass& pClasse, const QString& pFiltro,
                                                 const QString& pPagina);
    static std::unique_ptr<TDBXReader> Consultar(const TVOClass& pClasse, const Filter::Condition& pFiltro,
                                                 const QString& pPagina);
    // A statement of the caller's with its values bound ("UPDATE ... RETURNING"
    // included). Read its rows to the end before the next statement: where the
    // kind allows, the statement stays prepared for the next call.
    static std::unique_ptr<TDBXReader> ConsultarComando(const TComando& pComando);
    // pConsulta already has a WHERE clause; the filter is appended with " and ".
    static std::unique_ptr<TDBXReader> Consultar(const QString& pConsulta, const QString& pFiltro,
                                                 const QString& pPagina);

    template <class T>
    static std::unique_ptr<TObjectList<T>> ConsultarLista(const QString& pFiltro, const QString& pPagina,
                                                          bool pConsultaCompleta) {
        auto lista = std::make_unique<TObjectList<T>>();
        ConsultarLista(T::StaticClassInfo(), *lista, pFiltro, pPagina, pConsultaCompleta);
        return lista;
    }
    template <class T>
    static std::unique_ptr<TObjectList<T>> ConsultarLista(const Filter::Condition& pFiltro, const QString& pPagina,
                                                          bool pConsultaCompleta) {
        auto lista = std::make_unique<TObjectList<T>>();
        ConsultarLista(T::StaticClassInfo(), *lista, pFiltro, pPagina, pConsultaCompleta);
        return lista;
    }
    // The rows in the order of a stored column of T, then of the id.
    template <class T>
    static std::unique_ptr<TObjectList<T>> ConsultarLista(const Filter::Condition& pFiltro, const TProperty& pOrdem,
                                                          const QString& pPagina, bool pConsultaCompleta) {
        auto lista = std::make_unique<TObjectList<T>>();
        ConsultarLista(T::StaticClassInfo(), *lista, pFiltro, pPagina, pConsultaCompleta, &pOrdem);
        return lista;
    }
    template <class T>
    static std::unique_ptr<T> ConsultarUmObjeto(const QString& pFiltro, bool pConsultaCompleta) {
        std::unique_ptr<TVO> objeto = ConsultarUmObjeto(T::StaticClassInfo(), pFiltro, pConsultaCompleta);
        return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
    }
    template <class T>
    static std::unique_ptr<T> ConsultarUmObjeto(const Filter::Condition& pFiltro, bool pConsultaCompleta) {
        std::unique_ptr<TVO> objeto = ConsultarUmObjeto(T::StaticClassInfo(), pFiltro, pConsultaCompleta);
        return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
    }
    static void ConsultarLista(const TVOClass& pClasse, TObjectListBase& pLista, const QString& pFiltro,
                               const QString& pPagina, bool pConsultaCompleta);
    static void ConsultarLista(const TVOClass& pClasse, TObjectListBase& pLista, const Filter::Condition& pFiltro,
                               const QString& pPagina, bool pConsultaCompleta, const TProperty* pOrdem = nullptr);
    static std::unique_ptr<TVO> ConsultarUmObjeto(const TVOClass& pClasse, const QString& pFiltro,
                                                  bool pConsultaCompleta);
    static std::unique_ptr<TVO> ConsultarUmObjeto(const TVOClass& pClasse, const Filter::Condition& pFiltro,
                                                  bool pConsultaCompleta);

    // Loads the to-one children always and the lists while ConsultaCompleta() holds,
    // one statement per association of this object and of each one it loads.
    // The typed queries load the associations of all their objects at once
    // instead (persistence/BatchLoader.h), with the same result.
    static void PopularObjetosRelacionados(TVO& pObjeto);
    // The same for one association of the object (a property of its class).
    static void PopularAssociacao(TVO& pObjeto, const TProperty& pAssociacao);

    // Per thread: each typed query sets it; the association loader reads it.
    static bool ConsultaCompleta();
    static void SetConsultaCompleta(bool pValor);
    // The most rows that one list read may bring into memory on this thread
    // (0: no cap). Past it the read fails and asks for pages, so that a filter
    // that matches everything cannot fill a server's memory.
    static void SetLimiteLinhas(int pLimite);
    static int LimiteLinhas();
    // Throws the error of a read that went past LimiteLinhas().
    [[noreturn]] static void FalharLimiteLinhas();

    // ---- scalar statements: false / -1 on any error ----
    static bool ComandoSQL(const QString& pConsulta);
    static int SelectMax(const QString& pTabela, const QString& pFiltro);
    static int SelectMin(const QString& pTabela, const QString& pFiltro);
    static int SelectCount(const QString& pTabela);
    // The same for code that must tell an error from an empty answer (the
    // controllers): an SQL error throws EQuorError. The values are bound to
    // the placeholders of the statement in order.
    static void ComandoSQLOuErro(const QString& pConsulta, const QVariantList& pValores = {});
    // The same, answering how many rows the statement changed: a claim
    // ("UPDATE … WHERE state = the one read") is won by the caller that
    // changed one row.
    static int ComandoSQLContando(const QString& pConsulta, const QVariantList& pValores = {});
    // -1 when no row matches.
    static int SelectMaxOuErro(const QString& pTabela, const QString& pFiltro);

    // ---- writes: errors throw EQuorError ----
    // The new row's id; the object is not changed.
    static int Inserir(const TVO& pObjeto);
    static bool Alterar(const TVO& pObjeto);
    static bool Alterar(const TVO& pObjeto, const TVO& pObjetoOld);
    static bool Excluir(const TVO& pObjeto);
};
