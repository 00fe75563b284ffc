#pragma once

#include <QString>
#include <memory>

#include "controller/Controller.h"
#include "controller/ControllerRegistry.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"

// The operations that every entity controller shares, over its VO class T.
// Each controller registers the ones it has by name; the operations that
// differ are written in the controller's own module.
template <class T>
struct TEntityOperations {
    // Rows into the controller's dataset.
    static void Consulta(const QString& pFiltro, const QString& pPagina, bool pConsultaCompleta) {
        TController::TratarRetorno(
            std::unique_ptr<TObjectListBase>(TQuorORM::ConsultarLista<T>(pFiltro, pPagina, pConsultaCompleta)));
    }

    // The same for a condition written in code.
    static void DeliverRows(const Filter::Condition& pFiltro, const QString& pPagina, bool pConsultaCompleta) {
        TController::TratarRetorno(
            std::unique_ptr<TObjectListBase>(TQuorORM::ConsultarLista<T>(pFiltro, pPagina, pConsultaCompleta)));
    }

    // The stored row of an id into the controller's dataset.
    static void DeliverStored(int pId) { DeliverRows(Filter::Build::c(&T::Id) == pId, QStringLiteral("0"), false); }

    // Every matching row, with its lists.
    static std::unique_ptr<TObjectList<T>> ConsultaLista(const QString& pFiltro) {
        return TQuorORM::ConsultarLista<T>(pFiltro, QStringLiteral("-1"), true);
    }

    // The first matching row, with its lists, or nothing.
    static std::unique_ptr<T> ConsultaObjeto(const QString& pFiltro) {
        return TQuorORM::ConsultarUmObjeto<T>(pFiltro, true);
    }

    // Stores the object; the stored row reaches the controller's dataset.
    static void Insere(T* pObjeto) { DeliverStored(TQuorORM::Inserir(*pObjeto)); }

    static bool Altera(T* pObjeto) { return TQuorORM::Alterar(*pObjeto); }

    static bool Exclui(int pId) {
        T objeto;
        objeto.Id = pId;
        const bool excluido = TQuorORM::Excluir(objeto);
        TController::TratarRetorno(excluido);
        return excluido;
    }
};

// Registration helpers: the query operations (with the list delivery of three
// tiers) and the write operations of the common set, each set with who may
// call it.
template <class T>
TControllerClassBuilder& WithQueries(TControllerClassBuilder& builder, TAccess reads) {
    return builder.Method(QStringLiteral("Consulta"), &TEntityOperations<T>::Consulta, reads)
        .Method(QStringLiteral("ConsultaLista"), &TEntityOperations<T>::ConsultaLista, reads)
        .Method(QStringLiteral("ConsultaObjeto"), &TEntityOperations<T>::ConsultaObjeto, reads)
        .Method(QStringLiteral("TratarListaRetorno"), &TController::TratarListaRetorno, reads);
}

template <class T>
TControllerClassBuilder& WithWrites(TControllerClassBuilder& builder, TAccess writes) {
    return builder.Method(QStringLiteral("Insere"), &TEntityOperations<T>::Insere, writes)
        .Method(QStringLiteral("Altera"), &TEntityOperations<T>::Altera, writes)
        .Method(QStringLiteral("Exclui"), &TEntityOperations<T>::Exclui, writes);
}

template <class T>
TControllerClassBuilder& WithCommonSet(TControllerClassBuilder& builder, TAccess reads, TAccess writes) {
    return WithWrites<T>(WithQueries<T>(builder, reads), writes);
}
