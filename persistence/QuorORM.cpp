#include "persistence/QuorORM.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <charconv>
#include <cmath>

#include "persistence/DataModuleConexao.h"
#include "util/Biblioteca.h"
#include "util/QuorError.h"

namespace {

thread_local bool t_consultaCompleta = false;
thread_local int t_limiteLinhas = 0;

const QString kTamanhoPagina = QStringLiteral("50");

bool Eh(const QString& banco, const char* nome) {
    return banco == QLatin1String(nome);
}

bool PaginaNoSufixo(const QString& banco) {
    return Eh(banco, "MySQL") || Eh(banco, "Postgres") || Eh(banco, "SQLite");
}

int LerPagina(const QString& pagina) {
    bool ok = false;
    const int numero = pagina.toInt(&ok);
    if (!ok)
        throw EQuorError(QStringLiteral("'%1' não é um número de página válido").arg(pagina));
    return numero;
}

QString PrepararFiltro(const QString& banco, QString filtro) {
    if (Eh(banco, "Postgres")) {
        filtro.replace(QLatin1String("LIKE"), QLatin1String("ILIKE"));
        filtro.replace(QLatin1String("["), QLatin1String(" CAST("));
        filtro.replace(QLatin1String("]"), QLatin1String(" as VARCHAR)"));
        filtro.replace(QLatin1Char('"'), QLatin1Char('\''));
    } else if (Eh(banco, "Firebird")) {
        filtro.replace(QLatin1String("["), QLatin1String(" CAST(["));
        filtro.replace(QLatin1String("]"), QLatin1String(" as TEXT)] COLLATE PT_BR "));
    }
    return filtro;
}

QString Aspas(const QString& texto) {
    QString copia = texto;
    copia.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + copia + QLatin1Char('\'');
}

QString Tabela(const TVOClass& classe) {
    return classe.TableName();
}

// ---- columns that take part in a write --------------------------------------

enum class TModo { Inserir, AlterarUm, AlterarMudou };

QVariant Nulo(TPropertyKind kind) {
    switch (kind) {
    case TPropertyKind::Integer: return QVariant(QMetaType(QMetaType::Int));
    case TPropertyKind::DateTime: return QVariant(QMetaType(QMetaType::QDateTime));
    default: return QVariant(QMetaType(QMetaType::QString));
    }
}

bool UsaDataHoraNativa(const QString& banco) {
    return Eh(banco, "Firebird") || Eh(banco, "Interbase");
}

QVariant ValorDataHora(const QString& banco, TDateTime valor) {
    if (UsaDataHoraNativa(banco)) {
        const QDateTime dt = QDateTimeFromDateTime(valor);
        return QDateTime(dt.date(), dt.time());
    }
    return DateTimeToSqlText(valor);
}

// The value of one column for the statement; nullopt leaves the column out,
// a null QVariant sets it to null.
std::optional<QVariant> ValorParaGravar(const QString& banco, const TProperty& p, const TVO& objeto, TModo modo) {
    const QString& nome = p.Column->Name();
    switch (p.Kind) {
    case TPropertyKind::Integer: {
        const int valor = p.IntValue(objeto);
        if (valor == 0 && nome.startsWith(QLatin1String("ID"))) {
            if (modo == TModo::AlterarMudou)
                return Nulo(p.Kind);
            return std::nullopt;
        }
        return QVariant(valor);
    }
    case TPropertyKind::String: {
        const QString& valor = p.StringValue(objeto);
        if (valor.isEmpty()) {
            if (modo == TModo::AlterarMudou)
                return Nulo(p.Kind);
            return std::nullopt;
        }
        return QVariant(valor);
    }
    case TPropertyKind::DateTime: {
        const TDateTime valor = p.DateTimeValue(objeto);
        const bool nulo = modo == TModo::Inserir ? valor <= 0 : valor == 0;
        if (nulo)
            return Nulo(p.Kind);
        return ValorDataHora(banco, valor);
    }
    case TPropertyKind::Extended: {
        const long double valor = p.ExtendedValue(objeto);
        if (modo != TModo::Inserir && valor == 0)
            return Nulo(p.Kind);
        return QVariant(TQuorORM::FormatarReal(valor));
    }
    case TPropertyKind::Child:
    case TPropertyKind::List:
        break;
    }
    return std::nullopt;
}

bool Participa(const TProperty& p) {
    return p.Column && !p.Column->Transiente() && p.Kind != TPropertyKind::Child && p.Kind != TPropertyKind::List;
}

QString TextoDoValor(const TProperty& p, const TVO& objeto) {
    switch (p.Kind) {
    case TPropertyKind::Integer: return QString::number(p.IntValue(objeto));
    case TPropertyKind::String: return p.StringValue(objeto);
    case TPropertyKind::Extended: return FloatToStrGeral(p.ExtendedValue(objeto), QLatin1Char('.'));
    case TPropertyKind::DateTime: return FloatToStrGeral(p.DateTimeValue(objeto), QLatin1Char('.'));
    default: return QString();
    }
}

const TProperty& Identificador(const TVO& objeto) {
    const TProperty* id = objeto.ClassInfo().IdProperty;
    if (!id)
        throw EQuorError(QStringLiteral("A classe %1 não mapeia um identificador.").arg(objeto.ClassInfo().QualifiedName));
    return *id;
}

TQuorORM::TComando MontarUpdate(const TVO& objeto, const QStringList& colunas, QVariantList valores) {
    const TProperty& id = Identificador(objeto);
    TQuorORM::TComando comando;
    QStringList atribuicoes;
    for (const QString& coluna : colunas)
        atribuicoes << coluna + QLatin1String(" = ?");
    comando.Sql = QStringLiteral("UPDATE ") + Tabela(objeto.ClassInfo()) + QLatin1String(" SET ") +
                  atribuicoes.join(QLatin1String(", ")) + QLatin1String(" WHERE ") + id.Id->NameField() +
                  QLatin1String(" = ?");
    valores << QVariant(id.IntValue(objeto));
    comando.Valores = std::move(valores);
    return comando;
}

// ---- running -----------------------------------------------------------------

[[noreturn]] void ErroComando(const QSqlQuery& query, const QString& sql) {
    throw EQuorError(QStringLiteral("Erro no banco de dados: %1\nComando: %2").arg(query.lastError().text(), sql));
}

std::unique_ptr<TDBXReader> Abrir(const QString& sql) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    auto query = std::make_unique<QSqlQuery>(conexao.getConexao());
    // QPSQL drops the rows of an unread forward-only result when the next
    // statement runs, and the association loader nests statements: buffer the
    // whole result there. The other drivers keep one result per statement.
    query->setForwardOnly(!Eh(conexao.getBanco(), "Postgres"));
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query->exec(sql))
        ErroComando(*query, sql);
    return std::make_unique<TDBXReader>(std::move(query));
}

void Vincular(QSqlQuery& query, const QVariantList& valores) {
    for (int i = 0; i < valores.size(); ++i)
        query.bindValue(i, valores.at(i));
}

// Drivers that must not keep a statement prepared between calls: on QIBASE an
// INSERT ... RETURNING commits only when its query object is destroyed.
bool PodeReaproveitar(const TFDataModuleConexao& conexao) {
    return !UsaDataHoraNativa(conexao.getBanco()) && conexao.getConexao().driverName() != QLatin1String("QODBC");
}

// Runs a statement with bound values; pLerId reads the first column of the
// first row it returns (or of SqlNovoId) as the new id.
int Executar(const TQuorORM::TComando& comando, bool lerId) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    std::unique_ptr<QSqlQuery> local;
    QSqlQuery* query = nullptr;
    if (PodeReaproveitar(conexao)) {
        query = &conexao.Preparada(comando.Sql);
    } else {
        local = std::make_unique<QSqlQuery>(conexao.getConexao());
        local->setForwardOnly(true);
        if (!local->prepare(comando.Sql))
            ErroComando(*local, comando.Sql);
        query = local.get();
    }
    Vincular(*query, comando.Valores);
    if (comando.IdEmParametroDeSaida)
        query->bindValue(static_cast<int>(comando.Valores.size()), QVariant(QMetaType(QMetaType::Int)), QSql::Out);
    if (!query->exec()) {
        const QString erro = query->lastError().text();
        query->finish();
        throw EQuorError(QStringLiteral("Erro no banco de dados: %1\nComando: %2").arg(erro, comando.Sql));
    }
    int id = 0;
    if (lerId) {
        if (comando.IdEmParametroDeSaida) {
            id = query->boundValue(static_cast<int>(comando.Valores.size())).toInt();
        } else if (!comando.SqlNovoId.isEmpty()) {
            QSqlQuery& novoId = conexao.Preparada(comando.SqlNovoId);
            if (!novoId.exec() || !novoId.next())
                ErroComando(novoId, comando.SqlNovoId);
            id = novoId.value(0).toInt();
            novoId.finish();
        } else {
            if (!query->next()) {
                query->finish();
                throw EQuorError(QStringLiteral("O banco de dados não devolveu o novo identificador.\nComando: %1")
                                     .arg(comando.Sql));
            }
            id = query->value(0).toInt();
        }
    }
    query->finish();
    return id;
}

int Escalar(const QString& sql) {
    try {
        TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
        QSqlQuery query(conexao.getConexao());
        query.setForwardOnly(true);
        if (!query.exec(sql) || !query.next() || query.isNull(0))
            return -1;
        bool ok = false;
        const int valor = query.value(0).toInt(&ok);
        return ok ? valor : -1;
    } catch (const EQuorError&) {
        return -1;
    }
}

}  // namespace

// ---- statement texts -------------------------------------------------------------

QString TQuorORM::TratarFiltro(const QString& pFiltro) {
    QString filtro = pFiltro;
    filtro.replace(QLatin1Char('*'), QLatin1Char('%'));
    filtro.replace(QLatin1Char('|'), QLatin1Char('/'));
    filtro.replace(QLatin1String("\\\""), QLatin1String("\""));
    return filtro;
}

QString TQuorORM::SqlConsultar(const QString& pBanco, const QString& pTabela, const QString& pFiltro,
                               const QString& pPagina) {
    const bool firebird = Eh(pBanco, "Firebird");
    const bool sufixo = PaginaNoSufixo(pBanco);
    const int pagina = (firebird || sufixo) ? LerPagina(pPagina) : -1;

    QString sql = firebird && pagina >= 0
                      ? QStringLiteral("SELECT first ") + kTamanhoPagina + QLatin1String(" skip ") +
                            QString::number(pagina) + QLatin1String(" * FROM ") + pTabela
                      : QStringLiteral("SELECT * FROM ") + pTabela;
    if (!pFiltro.isEmpty())
        sql += QLatin1String(" WHERE ") + TratarFiltro(PrepararFiltro(pBanco, pFiltro));
    if (sufixo && pagina >= 0)
        sql += QLatin1String(" limit ") + kTamanhoPagina + QLatin1String(" offset ") + QString::number(pagina);
    sql.remove(QLatin1Char('['));
    sql.remove(QLatin1Char(']'));
    return sql;
}

QString TQuorORM::SqlConsultar(const QString& pBanco, const QString& pConsulta, const QString& pFiltro) {
    if (pFiltro.isEmpty())
        return pConsulta;
    QString filtro = TratarFiltro(pFiltro);
    if (Eh(pBanco, "Postgres"))
        filtro.replace(QLatin1Char('"'), QLatin1Char('\''));
    return pConsulta + QLatin1String(" and ") + filtro;
}

QString TQuorORM::FormatarReal(long double pValor) {
    char texto[96];
    const auto resultado = std::to_chars(texto, texto + sizeof texto, pValor, std::chars_format::fixed, 6);
    QString numero = QString::fromLatin1(texto, static_cast<qsizetype>(resultado.ptr - texto));
    if (numero == QLatin1String("-0.000000"))
        numero.remove(0, 1);
    return numero;
}

TQuorORM::TComando TQuorORM::SqlInserir(const QString& pBanco, const TVO& pObjeto) {
    const TVOClass& classe = pObjeto.ClassInfo();
    QStringList colunas;
    QVariantList valores;
    for (const TProperty& p : classe.Properties) {
        if (p.Id) {
            if (p.Kind == TPropertyKind::Integer && p.IntValue(pObjeto) != 0) {
                colunas << p.Id->NameField();
                valores << QVariant(p.IntValue(pObjeto));
            }
            continue;
        }
        if (!Participa(p))
            continue;
        if (std::optional<QVariant> valor = ValorParaGravar(pBanco, p, pObjeto, TModo::Inserir)) {
            colunas << p.Column->Name();
            valores << *valor;
        }
    }

    const QString tabela = Tabela(classe);
    const QString id = classe.IdProperty ? classe.IdProperty->Id->NameField() : QStringLiteral("ID");
    QStringList marcas;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    const QString listaColunas = QLatin1String(" (") + colunas.join(QLatin1String(", ")) + QLatin1String(")");
    const QString listaValores = QLatin1String(" VALUES (") + marcas.join(QLatin1String(", ")) + QLatin1String(")");
    const bool vazio = colunas.isEmpty();

    TComando comando;
    comando.Valores = valores;
    if (Eh(pBanco, "MSSQL")) {
        comando.Sql = QStringLiteral("INSERT INTO ") + tabela + (vazio ? QString() : listaColunas) +
                      QLatin1String(" OUTPUT INSERTED.") + id +
                      (vazio ? QStringLiteral(" DEFAULT VALUES") : listaValores);
        return comando;
    }
    QString insert;
    if (vazio) {
        if (Eh(pBanco, "MySQL"))
            insert = QStringLiteral("INSERT INTO ") + tabela + QLatin1String(" () VALUES ()");
        else if (Eh(pBanco, "Oracle") || Eh(pBanco, "DB2"))
            insert = QStringLiteral("INSERT INTO ") + tabela + QLatin1String(" (") + id + QLatin1String(") VALUES (DEFAULT)");
        else
            insert = QStringLiteral("INSERT INTO ") + tabela + QLatin1String(" DEFAULT VALUES");
    } else {
        insert = QStringLiteral("INSERT INTO ") + tabela + listaColunas + listaValores;
    }
    if (Eh(pBanco, "MySQL")) {
        comando.Sql = insert;
        // LAST_INSERT_ID() knows only generated ids; an id given by the caller is the answer itself.
        if (!classe.IdProperty || classe.IdProperty->IntValue(pObjeto) == 0)
            comando.SqlNovoId = QStringLiteral("select LAST_INSERT_ID() as id");
    } else if (Eh(pBanco, "Oracle")) {
        comando.Sql = insert + QLatin1String(" RETURNING ") + id + QLatin1String(" INTO ?");
        comando.IdEmParametroDeSaida = true;
    } else if (Eh(pBanco, "DB2")) {
        comando.Sql = QStringLiteral("SELECT ") + id + QLatin1String(" FROM FINAL TABLE (") + insert + QLatin1Char(')');
    } else {
        // Postgres, Firebird, Interbase, SQLite
        comando.Sql = insert + QLatin1String(" RETURNING ") + id;
    }
    return comando;
}

TQuorORM::TComando TQuorORM::SqlAlterar(const QString& pBanco, const TVO& pObjeto) {
    Identificador(pObjeto);
    QStringList colunas;
    QVariantList valores;
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (!Participa(p))
            continue;
        if (std::optional<QVariant> valor = ValorParaGravar(pBanco, p, pObjeto, TModo::AlterarUm)) {
            colunas << p.Column->Name();
            valores << *valor;
        }
    }
    return MontarUpdate(pObjeto, colunas, std::move(valores));
}

std::optional<TQuorORM::TComando> TQuorORM::SqlAlterar(const QString& pBanco, const TVO& pObjeto,
                                                       const TVO& pObjetoOld) {
    Identificador(pObjeto);
    const TVOClass& classeOld = pObjetoOld.ClassInfo();
    QStringList colunas;
    QVariantList valores;
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (!Participa(p))
            continue;
        const TProperty* antiga = nullptr;
        for (const TProperty& q : classeOld.Properties) {
            if (q.Column && q.Column->Name() == p.Column->Name()) {
                antiga = &q;
                break;
            }
        }
        if (!antiga || TextoDoValor(p, pObjeto) == TextoDoValor(*antiga, pObjetoOld))
            continue;
        if (std::optional<QVariant> valor = ValorParaGravar(pBanco, p, pObjeto, TModo::AlterarMudou)) {
            colunas << p.Column->Name();
            valores << *valor;
        }
    }
    if (colunas.isEmpty())
        return std::nullopt;
    return MontarUpdate(pObjeto, colunas, std::move(valores));
}

TQuorORM::TComando TQuorORM::SqlExcluir(const QString& /*pBanco*/, const TVO& pObjeto) {
    const TProperty& id = Identificador(pObjeto);
    TComando comando;
    comando.Sql = QStringLiteral("DELETE FROM ") + Tabela(pObjeto.ClassInfo()) + QLatin1String(" WHERE ") +
                  id.Id->NameField() + QLatin1String(" = ?");
    comando.Valores << QVariant(id.IntValue(pObjeto));
    return comando;
}

QString TQuorORM::SqlSelectMax(const QString& pTabela, const QString& pFiltro) {
    QString sql = QStringLiteral("SELECT MAX(ID) AS MAXIMO FROM ") + pTabela;
    if (!pFiltro.isEmpty())
        sql += QLatin1String(" WHERE ") + pFiltro;
    return sql;
}

QString TQuorORM::SqlSelectMin(const QString& pTabela, const QString& pFiltro) {
    QString sql = QStringLiteral("SELECT MIN(ID) AS MINIMO FROM ") + pTabela;
    if (!pFiltro.isEmpty())
        sql += QLatin1String(" WHERE ") + pFiltro;
    return sql;
}

QString TQuorORM::SqlSelectCount(const QString& pTabela) {
    return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ") + pTabela;
}

QString TQuorORM::ValorColuna(const TVO& pObjeto, const QString& pColuna) {
    QString valor = QStringLiteral("0");
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (p.Id && p.Id->NameField() == pColuna && p.Kind == TPropertyKind::Integer)
            valor = QString::number(p.IntValue(pObjeto));
        if (p.Column && p.Column->Name() == pColuna) {
            if (p.Kind == TPropertyKind::Integer)
                valor = QString::number(p.IntValue(pObjeto));
            else if (p.Kind == TPropertyKind::String)
                valor = p.StringValue(pObjeto);
        }
    }
    return valor;
}

// ---- reads -------------------------------------------------------------------------

bool TQuorORM::ConsultaCompleta() {
    return t_consultaCompleta;
}

void TQuorORM::SetLimiteLinhas(int pLimite) {
    t_limiteLinhas = pLimite;
}

int TQuorORM::LimiteLinhas() {
    return t_limiteLinhas;
}

void TQuorORM::SetConsultaCompleta(bool pValor) {
    t_consultaCompleta = pValor;
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const TVOClass& pClasse, const QString& pFiltro,
                                                const QString& pPagina) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    return Abrir(SqlConsultar(banco, Tabela(pClasse), pFiltro, pPagina));
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const TVO& pObjeto, const QString& pFiltro, const QString& pPagina) {
    return Consultar(pObjeto.ClassInfo(), pFiltro, pPagina);
}

std::unique_ptr<TDBXReader> TQuorORM::Consultar(const QString& pConsulta, const QString& pFiltro,
                                                const QString& /*pPagina*/) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    return Abrir(SqlConsultar(banco, pConsulta, pFiltro));
}

void TQuorORM::ConsultarLista(const TVOClass& pClasse, TObjectListBase& pLista, const QString& pFiltro,
                              const QString& pPagina, bool pConsultaCompleta) {
    t_consultaCompleta = pConsultaCompleta;
    std::unique_ptr<TDBXReader> reader = Consultar(pClasse, pFiltro, pPagina);
    while (reader->Next()) {
        if (t_limiteLinhas > 0 && pLista.Count() >= t_limiteLinhas)
            throw EQuorError(QStringLiteral("A consulta traz mais de %1 registros. Peça o resultado em páginas.")
                                 .arg(t_limiteLinhas));
        std::unique_ptr<TVO> objeto = GenericVO::FromDBXReader(pClasse, *reader);
        PopularObjetosRelacionados(*objeto);
        pLista.AddVO(std::move(objeto));
    }
}

std::unique_ptr<TVO> TQuorORM::ConsultarUmObjeto(const TVOClass& pClasse, const QString& pFiltro,
                                                 bool pConsultaCompleta) {
    t_consultaCompleta = pConsultaCompleta;
    std::unique_ptr<TDBXReader> reader = Consultar(pClasse, pFiltro, QStringLiteral("0"));
    if (!reader->Next())
        return nullptr;
    std::unique_ptr<TVO> objeto = GenericVO::FromDBXReader(pClasse, *reader);
    PopularObjetosRelacionados(*objeto);
    return objeto;
}

void TQuorORM::PopularObjetosRelacionados(TVO& pObjeto) {
    for (const TProperty& p : pObjeto.ClassInfo().Properties) {
        if (!p.Association)
            continue;
        const QString filtro =
            p.Association->ForeingColumn() + QLatin1String(" = ") + Aspas(ValorColuna(pObjeto, p.Association->LocalColumn()));
        if (p.ManyValued) {
            if (!t_consultaCompleta || p.Kind != TPropertyKind::List)
                continue;
            TObjectListBase* lista = p.List().Get(pObjeto);
            if (!lista)
                continue;
            const TVOClass& elemento = p.List().ElementClass();
            std::unique_ptr<TDBXReader> reader = Consultar(elemento, filtro, QStringLiteral("-1"));
            while (reader->Next()) {
                std::unique_ptr<TVO> item = GenericVO::CreateObject(elemento);
                FillFromDBXReader(*item, *reader);
                TVO* bruto = item.get();
                lista->AddVO(std::move(item));
                PopularObjetosRelacionados(*bruto);
            }
        } else if (p.Kind == TPropertyKind::Child) {
            TVO* filho = p.Child().Get(pObjeto);
            if (!filho)
                continue;
            std::unique_ptr<TDBXReader> reader = Consultar(filho->ClassInfo(), filtro, QStringLiteral("0"));
            if (reader->Next()) {
                FillFromDBXReader(*filho, *reader);
                PopularObjetosRelacionados(*filho);
            }
        }
    }
}

// ---- scalar statements -----------------------------------------------------------------

bool TQuorORM::ComandoSQL(const QString& pConsulta) {
    try {
        TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
        QSqlQuery query(conexao.getConexao());
        return query.exec(pConsulta);
    } catch (const EQuorError&) {
        return false;
    }
}

int TQuorORM::SelectMax(const QString& pTabela, const QString& pFiltro) {
    return Escalar(SqlSelectMax(pTabela, pFiltro));
}

int TQuorORM::SelectMin(const QString& pTabela, const QString& pFiltro) {
    return Escalar(SqlSelectMin(pTabela, pFiltro));
}

int TQuorORM::SelectCount(const QString& pTabela) {
    return Escalar(SqlSelectCount(pTabela));
}

// ---- writes ---------------------------------------------------------------------------------

int TQuorORM::Inserir(const TVO& pObjeto) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    const TComando comando = SqlInserir(banco, pObjeto);
    const bool idInformado = Eh(banco, "MySQL") && comando.SqlNovoId.isEmpty();
    const int id = Executar(comando, !idInformado);
    return idInformado ? Identificador(pObjeto).IntValue(pObjeto) : id;
}

bool TQuorORM::Alterar(const TVO& pObjeto) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    Executar(SqlAlterar(banco, pObjeto), false);
    return true;
}

bool TQuorORM::Alterar(const TVO& pObjeto, const TVO& pObjetoOld) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    if (std::optional<TComando> comando = SqlAlterar(banco, pObjeto, pObjetoOld))
        Executar(*comando, false);
    return true;
}

bool TQuorORM::Excluir(const TVO& pObjeto) {
    const QString banco = TFDataModuleConexao::Exigir().getBanco();
    Executar(SqlExcluir(banco, pObjeto), false);
    return true;
}
