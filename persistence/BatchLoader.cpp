#include "persistence/BatchLoader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <deque>
#include <optional>
#include <unordered_map>

#include "persistence/DBXReader.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/GenericVO.h"
#include "persistence/QuorORM.h"
#include "util/QuorError.h"

namespace BatchLoader {
namespace {

// The IN list holds one of these many keys, the last key repeated to fill it,
// so that a handful of statement texts serve every batch and stay prepared.
constexpr std::array<int, 5> kLotes = {1, 4, 16, 64, 256};
constexpr int kMaiorLote = kLotes.back();

// The marker column in front of the columns of each joined table: the reader
// tells the tables apart by it, whatever columns each table has.
const QString kMarcador = QStringLiteral("QUOR_J");

// The last property of the owner mapped to the column, as TQuorORM::ValorColuna reads it.
const TProperty* PropriedadeLocal(const TVOClass& dono, const QString& coluna) {
    const TProperty* local = nullptr;
    for (const TProperty& p : dono.Properties) {
        const bool chave = p.Id && p.Id->NameField() == coluna && p.Kind == TPropertyKind::Integer;
        const bool mapeada = p.Column && p.Column->Name() == coluna &&
                             (p.Kind == TPropertyKind::Integer || p.Kind == TPropertyKind::String);
        if (chave || mapeada)
            local = &p;
    }
    return local;
}

// The two ends of an association that SQL can compare as they are: both
// integers or both texts.
struct TLigacao {
    const TProperty* Local = nullptr;
    const TProperty* Estrangeira = nullptr;
};

std::optional<TLigacao> Ligacao(const TProperty& associacao, const TVOClass& dono, const TVOClass& destino) {
    if (!destino.Table || !destino.Create)
        return std::nullopt;
    const TProperty* estrangeira = destino.FindColumn(associacao.Association->ForeingColumn());
    const TProperty* local = PropriedadeLocal(dono, associacao.Association->LocalColumn());
    if (!estrangeira || !local || !estrangeira->IsStoredColumn() || estrangeira->Kind != local->Kind)
        return std::nullopt;
    return TLigacao{local, estrangeira};
}

// How the associations of a class are loaded, in declaration order within each group.
struct TClasse {
    std::vector<const TProperty*> Juntas;   // to-one, joined into the statement of the row
    std::vector<const TProperty*> Listas;   // read for all owners at once
    std::vector<const TProperty*> Avulsas;  // object by object (TQuorORM::PopularAssociacao)
};

const TClasse& ClasseDe(const TVOClass& classe) {
    thread_local std::unordered_map<const TVOClass*, TClasse> classes;
    auto achada = classes.find(&classe);
    if (achada != classes.end())
        return achada->second;
    TClasse info;
    for (const TProperty& p : classe.Properties) {
        if (!p.Association)
            continue;
        if (p.ManyValued) {
            if (p.Kind != TPropertyKind::List)
                continue;
            const TVOClass& elemento = p.List().ElementClass();
            if (Ligacao(p, classe, elemento) && elemento.IdProperty)
                info.Listas.push_back(&p);
            else
                info.Avulsas.push_back(&p);
        } else if (p.Kind == TPropertyKind::Child) {
            // The owner's end is a column of its table in the join.
            const std::optional<TLigacao> ligacao = Ligacao(p, classe, p.Child().ChildClass());
            if (ligacao && ligacao->Local->IsStoredColumn())
                info.Juntas.push_back(&p);
            else
                info.Avulsas.push_back(&p);
        }
    }
    return classes.emplace(&classe, std::move(info)).first->second;
}

// One table of a batched read. Table 0 is the row's own class; the others
// are to-one children joined below an earlier table.
struct TJuncao {
    const TVOClass* Classe = nullptr;
    int Pai = -1;
    const TProperty* Associacao = nullptr;   // of the parent's class
    const TProperty* Estrangeira = nullptr;  // this table's linking column
    const TProperty* Local = nullptr;        // the parent's linking column
    std::vector<const TProperty*> Avulsas;   // to-one and lists loaded object by object
};

// A batched read, worked out once per thread: its tables, its statement texts
// by batch size and the layout of its result.
struct TPlano {
    std::vector<TJuncao> Juncoes;
    // Roots: table 0 is read for its id only, to find the objects already read.
    bool Raiz = false;
    // Lists: the owners' list and the element's column bound in the IN list.
    const TProperty* Lista = nullptr;
    TLigacao Ligacao;
    std::array<QString, kLotes.size()> Sql;
    // Folded reads: the caller's statement goes between these two, as table 0.
    bool Dobrada = false;
    QString Prefixo;
    QString Sufixo;
    // The ids of its tables, in the order of the rows: "t0.ID, t1.ID, ...".
    QString Chaves;
    // Folded complete reads: the root's lists, each with the count of its rows in a column.
    std::vector<const TProperty*> Contadas;

    // The layout of the result, kept while the column names stay the same
    // (and the columns it was worked out from, alive, so that their address is never another's).
    std::shared_ptr<TDBXColunas> Colunas;
    std::vector<QString> Nomes;
    std::vector<int> Inicio;                           // first column of each table
    std::vector<std::vector<const TProperty*>> Alvos;  // each table's columns' targets
    std::vector<int> ColunaLigacao;                    // null when the table matched no row
    int ColunaChave = 0;                               // table 0's column in the IN list
    int ColunaId = 0;                                  // table 0's id
    int ColunaContagens = 0;                           // the first count of Contadas
};

// The to-one children below table `pai`, depth first, so that a parent comes
// before its children. A class already on the way down is not joined again:
// its association is loaded object by object, as a cycle in the mapping needs.
void Juntar(TPlano& plano, int pai) {
    const TVOClass& classe = *plano.Juncoes[static_cast<std::size_t>(pai)].Classe;
    const TClasse& info = ClasseDe(classe);
    plano.Juncoes[static_cast<std::size_t>(pai)].Avulsas = info.Avulsas;
    for (const TProperty* associacao : info.Juntas) {
        const TVOClass& destino = associacao->Child().ChildClass();
        bool repetida = false;
        for (int acima = pai; acima >= 0; acima = plano.Juncoes[static_cast<std::size_t>(acima)].Pai)
            repetida = repetida || plano.Juncoes[static_cast<std::size_t>(acima)].Classe == &destino;
        if (repetida) {
            plano.Juncoes[static_cast<std::size_t>(pai)].Avulsas.push_back(associacao);
            continue;
        }
        const std::optional<TLigacao> ligacao = Ligacao(*associacao, classe, destino);
        TJuncao juncao;
        juncao.Classe = &destino;
        juncao.Pai = pai;
        juncao.Associacao = associacao;
        juncao.Estrangeira = ligacao->Estrangeira;
        juncao.Local = ligacao->Local;
        plano.Juncoes.push_back(std::move(juncao));
        Juntar(plano, static_cast<int>(plano.Juncoes.size()) - 1);
    }
}

QString Apelido(std::size_t tabela) {
    return QLatin1Char('t') + QString::number(tabela);
}

// The marker column in front of the counts of a folded complete read.
const QString kMarcadorContagens = QStringLiteral("QUOR_C");

// The pieces of "SELECT t0.*, 0 AS QUOR_J1, t1.*, ... FROM A t0 LEFT JOIN B t1
// ON t1.X = COALESCE(t0.Y, 0) ... ORDER BY t0.ID, t1.ID, ...".
struct TPartes {
    QString Selecao;  // after SELECT
    QString Juncoes;  // after "FROM A t0"
    QString Chaves;   // after ORDER BY
};

TPartes Partes(const TPlano& plano) {
    const TJuncao& raiz = plano.Juncoes.front();
    TPartes partes;
    partes.Selecao =
        plano.Raiz ? QStringLiteral("t0.") + raiz.Classe->IdProperty->ColumnName() : QStringLiteral("t0.*");
    partes.Chaves = QLatin1String("t0.") + raiz.Classe->IdProperty->ColumnName();
    for (std::size_t i = 1; i < plano.Juncoes.size(); ++i) {
        const TJuncao& juncao = plano.Juncoes[i];
        const QString apelido = Apelido(i);
        partes.Selecao += QLatin1String(", 0 AS ") + kMarcador + QString::number(i) + QLatin1String(", ") + apelido +
                          QLatin1String(".*");
        // A null local column reads as 0 or as empty text, and that is what the
        // object-by-object loader looks for.
        const QString vazio = juncao.Local->Kind == TPropertyKind::Integer ? QStringLiteral("0") : QStringLiteral("''");
        partes.Juncoes += QLatin1String(" LEFT JOIN ") + juncao.Classe->TableName() + QLatin1Char(' ') + apelido +
                          QLatin1String(" ON ") + apelido + QLatin1Char('.') + juncao.Estrangeira->ColumnName() +
                          QLatin1String(" = COALESCE(") + Apelido(static_cast<std::size_t>(juncao.Pai)) +
                          QLatin1Char('.') + juncao.Local->ColumnName() + QLatin1String(", ") + vazio +
                          QLatin1Char(')');
        if (juncao.Classe->IdProperty)
            partes.Chaves += QLatin1String(", ") + apelido + QLatin1Char('.') + juncao.Classe->IdProperty->ColumnName();
    }
    return partes;
}

// The statement texts by batch size: "... FROM A t0 ... WHERE t0.K IN (?, ...) ORDER BY ...".
void EscreverSql(TPlano& plano, const TProperty& chave) {
    const TPartes partes = Partes(plano);
    const QString inicio = QLatin1String("SELECT ") + partes.Selecao + QLatin1String(" FROM ") +
                           plano.Juncoes.front().Classe->TableName() + QLatin1String(" t0") + partes.Juncoes +
                           QLatin1String(" WHERE t0.") + chave.ColumnName() + QLatin1String(" IN (");
    for (std::size_t i = 0; i < kLotes.size(); ++i) {
        QString marcas;
        for (int j = 0; j < kLotes[i]; ++j)
            marcas += j == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        plano.Sql[i] = inicio + marcas + QLatin1String(") ORDER BY ") + partes.Chaves;
    }
}

TPlano& PlanoDaRaiz(const TVOClass& classe) {
    thread_local std::unordered_map<const TVOClass*, std::unique_ptr<TPlano>> planos;
    std::unique_ptr<TPlano>& plano = planos[&classe];
    if (plano)
        return *plano;
    auto novo = std::make_unique<TPlano>();
    novo->Raiz = true;
    novo->Juncoes.emplace_back().Classe = &classe;
    Juntar(*novo, 0);
    EscreverSql(*novo, *classe.IdProperty);
    plano = std::move(novo);
    return *plano;
}

TPlano& PlanoDaLista(const TProperty& lista, const TVOClass& dono) {
    thread_local std::unordered_map<const TProperty*, std::unique_ptr<TPlano>> planos;
    std::unique_ptr<TPlano>& plano = planos[&lista];
    if (plano)
        return *plano;
    const TVOClass& elemento = lista.List().ElementClass();
    auto novo = std::make_unique<TPlano>();
    novo->Lista = &lista;
    novo->Ligacao = *Ligacao(lista, dono, elemento);
    novo->Juncoes.emplace_back().Classe = &elemento;
    Juntar(*novo, 0);
    EscreverSql(*novo, *novo->Ligacao.Estrangeira);
    plano = std::move(novo);
    return *plano;
}

// "SELECT t0.*, 0 AS QUOR_J1, t1.*, ... [, 0 AS QUOR_C, (SELECT COUNT(*) FROM L
// c WHERE c.K = t0.Y) AS QUOR_C0, ...] FROM (" + the caller's statement + ") t0
// LEFT JOIN ... ORDER BY t0.ID, t1.ID, ...": the rows, their to-one children
// and, for a complete read, how many rows each of their lists has.
TPlano* PlanoDobrado(const TVOClass& classe, bool completa) {
    thread_local std::unordered_map<const TVOClass*, std::unique_ptr<TPlano>> planos[2];
    std::unique_ptr<TPlano>& plano = planos[completa ? 1 : 0][&classe];
    if (plano)
        return plano->Juncoes.size() > 1 || !plano->Contadas.empty() ? plano.get() : nullptr;
    auto novo = std::make_unique<TPlano>();
    novo->Dobrada = true;
    novo->Juncoes.emplace_back().Classe = &classe;
    Juntar(*novo, 0);
    if (completa)
        novo->Contadas = ClasseDe(classe).Listas;
    const TPartes partes = Partes(*novo);
    QString contagens;
    for (std::size_t i = 0; i < novo->Contadas.size(); ++i) {
        const TProperty& lista = *novo->Contadas[i];
        const TLigacao ligacao = *Ligacao(lista, classe, lista.List().ElementClass());
        if (i == 0)
            contagens = QLatin1String(", 0 AS ") + kMarcadorContagens;
        contagens += QStringLiteral(", (SELECT COUNT(*) FROM %1 c WHERE c.%2 = t0.%3) AS %4%5")
                         .arg(lista.List().ElementClass().TableName(), ligacao.Estrangeira->ColumnName(),
                              ligacao.Local->ColumnName(), kMarcadorContagens)
                         .arg(i);
    }
    novo->Prefixo = QLatin1String("SELECT ") + partes.Selecao + contagens + QLatin1String(" FROM (");
    novo->Sufixo = QLatin1String(") t0") + partes.Juncoes + QLatin1String(" ORDER BY ");
    novo->Chaves = partes.Chaves;
    plano = std::move(novo);
    return plano->Juncoes.size() > 1 || !plano->Contadas.empty() ? plano.get() : nullptr;
}

int ColunaPorNome(const std::vector<QString>& nomes, int inicio, int fim, const QString& nome) {
    for (int i = inicio; i < fim; ++i) {
        if (nomes[static_cast<std::size_t>(i)].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw EQuorError(QStringLiteral("A leitura das associações não achou a coluna %1.").arg(nome));
}

// Where each table's columns lie in the result and which property each feeds;
// worked out again only when the result's column names change.
void Dispor(TPlano& plano, const TDBXReader& reader) {
    // The columns of a kept statement are the same object from run to run.
    if (reader.Colunas() == plano.Colunas)
        return;
    const std::vector<QString>& nomes = reader.ColumnNames();
    if (nomes == plano.Nomes) {
        plano.Colunas = reader.Colunas();
        return;
    }
    const std::size_t tabelas = plano.Juncoes.size();
    std::vector<int> inicio(tabelas, 0);
    std::vector<int> fim(tabelas, static_cast<int>(nomes.size()));
    int coluna = 0;
    for (std::size_t i = 1; i < tabelas; ++i) {
        const QString marcador = kMarcador + QString::number(i);
        coluna = ColunaPorNome(nomes, coluna, static_cast<int>(nomes.size()), marcador);
        fim[i - 1] = coluna;
        inicio[i] = ++coluna;
    }
    if (!plano.Contadas.empty()) {
        coluna = ColunaPorNome(nomes, coluna, static_cast<int>(nomes.size()), kMarcadorContagens);
        fim[tabelas - 1] = coluna;
        plano.ColunaContagens = coluna + 1;
    }
    plano.Alvos.assign(tabelas, {});
    plano.ColunaLigacao.assign(tabelas, 0);
    for (std::size_t i = 0; i < tabelas; ++i) {
        const TJuncao& juncao = plano.Juncoes[i];
        const auto primeiro = nomes.begin() + inicio[i];
        plano.Alvos[i] = TargetsOf(*juncao.Classe, std::span<const QString>(primeiro, nomes.begin() + fim[i]));
        if (i > 0)
            plano.ColunaLigacao[i] = ColunaPorNome(nomes, inicio[i], fim[i], juncao.Estrangeira->ColumnName());
    }
    const TProperty& id = *plano.Juncoes.front().Classe->IdProperty;
    plano.ColunaId = ColunaPorNome(nomes, inicio[0], fim[0], id.ColumnName());
    plano.ColunaChave = plano.Raiz || plano.Dobrada
                            ? plano.ColunaId
                            : ColunaPorNome(nomes, inicio[0], fim[0], plano.Ligacao.Estrangeira->ColumnName());
    plano.Inicio = std::move(inicio);
    plano.Nomes = nomes;
    plano.Colunas = reader.Colunas();
}

// The objects that one batched read filled, by table: their own lists and
// their associations that were not joined come next.
using TAchados = std::vector<std::vector<TVO*>>;

// Fills the joined children of `objeto` (table 0) from the current row.
void PreencherJuncoes(const TPlano& plano, TDBXReader& reader, TVO* objeto, std::vector<TVO*>& objetos,
                      TAchados& achados) {
    objetos[0] = objeto;
    achados[0].push_back(objeto);
    for (std::size_t i = 1; i < plano.Juncoes.size(); ++i) {
        objetos[i] = nullptr;
        const TJuncao& juncao = plano.Juncoes[i];
        TVO* pai = objetos[static_cast<std::size_t>(juncao.Pai)];
        if (!pai || reader.IsNull(plano.ColunaLigacao[i]))
            continue;
        TVO* filho = juncao.Associacao->Child().Get(*pai);
        if (!filho)
            continue;
        FillFromColumns(*filho, reader, plano.Alvos[i], plano.Inicio[i]);
        objetos[i] = filho;
        achados[i].push_back(filho);
    }
}

template <class K>
K LerChave(const TDBXReader& reader, int coluna);
template <>
qint64 LerChave<qint64>(const TDBXReader& reader, int coluna) {
    return reader.AsInt64(coluna);
}
template <>
QString LerChave<QString>(const TDBXReader& reader, int coluna) {
    return reader.AsString(coluna);
}

// The owners of each key, and the keys in the order they were first met.
template <class K>
struct TDonos {
    std::unordered_map<K, std::vector<TVO*>> PorChave;
    std::vector<K> Chaves;

    void Acrescentar(const K& chave, TVO* dono) {
        std::vector<TVO*>& donos = PorChave[chave];
        if (donos.empty())
            Chaves.push_back(chave);
        donos.push_back(dono);
    }
};

// A statement of the batched reads: the connection's kept one where the kind
// allows (with the columns of its result kept beside it), else one of its own
// for this run. Given back in a reusable state however its reading ends.
class TComandoDeLote {
public:
    TComandoDeLote(TFDataModuleConexao& conexao, const QString& sql) : m_conexao(conexao), m_sql(sql) {
        if (conexao.Dialeto().ReusePrepared) {
            TFDataModuleConexao::TComandoPreparado& preparado = conexao.ComandoPreparado(sql);
            m_query = preparado.Query.get();
            m_colunas = &preparado.Colunas;
            return;
        }
        m_propria = std::make_unique<QSqlQuery>(conexao.getConexao());
        m_propria->setForwardOnly(true);
        m_propria->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!m_propria->prepare(sql))
            Falhar();
        m_query = m_propria.get();
    }
    ~TComandoDeLote() { m_query->finish(); }
    TComandoDeLote(const TComandoDeLote&) = delete;
    TComandoDeLote& operator=(const TComandoDeLote&) = delete;

    QSqlQuery& Query() { return *m_query; }
    void Executar() {
        m_conexao.ContarComando();
        if (!m_query->exec())
            Falhar();
    }
    TDBXReader Leitor() { return TDBXReader(*m_query, *m_colunas); }

private:
    [[noreturn]] void Falhar() const {
        const QSqlQuery& query = m_propria && !m_query ? *m_propria : *m_query;
        FalhaComando(query.lastError().text(), m_sql);
    }

    TFDataModuleConexao& m_conexao;
    const QString& m_sql;
    std::unique_ptr<QSqlQuery> m_propria;
    QSqlQuery* m_query = nullptr;
    std::shared_ptr<TDBXColunas> m_colunasProprias;
    std::shared_ptr<TDBXColunas>* m_colunas = &m_colunasProprias;
};

template <class K>
void Ler(TPlano& plano, const TDonos<K>& donos, TAchados& achados) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    const int limite = TQuorORM::LimiteLinhas();
    std::unordered_map<TObjectListBase*, int> novosPorLista;
    std::vector<TVO*> objetos(plano.Juncoes.size(), nullptr);
    for (std::size_t lote = 0; lote < donos.Chaves.size(); lote += kMaiorLote) {
        const std::size_t quantas = std::min<std::size_t>(kMaiorLote, donos.Chaves.size() - lote);
        std::size_t tamanho = 0;
        while (static_cast<std::size_t>(kLotes[tamanho]) < quantas)
            ++tamanho;
        const QString& sql = plano.Sql[tamanho];

        TComandoDeLote comando(conexao, sql);
        QSqlQuery* const query = &comando.Query();
        for (int i = 0; i < kLotes[tamanho]; ++i) {
            const K& chave = donos.Chaves[lote + std::min<std::size_t>(static_cast<std::size_t>(i), quantas - 1)];
            query->bindValue(i, QVariant(chave));
        }
        comando.Executar();
        TDBXReader reader = comando.Leitor();
        Dispor(plano, reader);

        bool temAnterior = false;
        qint64 idAnterior = 0;
        while (reader.Next()) {
            // A to-one child that matches several rows repeats its owner's row:
            // the first of them (lowest ids, by the ORDER BY) is the one taken.
            const qint64 id = reader.AsInt64(plano.ColunaId);
            if (temAnterior && id == idAnterior)
                continue;
            temAnterior = true;
            idAnterior = id;
            if (reader.IsNull(plano.ColunaChave))
                continue;
            const auto achado = donos.PorChave.find(LerChave<K>(reader, plano.ColunaChave));
            if (achado == donos.PorChave.end())
                continue;
            for (TVO* dono : achado->second) {
                if (plano.Raiz) {
                    PreencherJuncoes(plano, reader, dono, objetos, achados);
                    continue;
                }
                TObjectListBase& lista = *plano.Lista->List().Get(*dono);
                if (limite > 0 && novosPorLista[&lista]++ >= limite)
                    TQuorORM::FalharLimiteLinhas();
                std::unique_ptr<TVO> elemento = GenericVO::CreateObject(*plano.Juncoes.front().Classe);
                FillFromColumns(*elemento, reader, plano.Alvos.front(), plano.Inicio.front());
                TVO* bruto = elemento.get();
                lista.AddVO(std::move(elemento));
                PreencherJuncoes(plano, reader, bruto, objetos, achados);
            }
        }
    }
}

struct TTrabalho {
    const TProperty* Lista;
    const TVOClass* Dono;
    std::vector<TVO*> Donos;
};

// Which lists of a class hold any row for a set of owners, asked in one
// statement: "SELECT 0 AS N, COUNT(*) AS C FROM A WHERE A.K IN (?, ...) UNION
// ALL SELECT 1, COUNT(*) FROM B WHERE ...". Most lists of most owners are
// empty (a sale has items and payments, seldom any of its referenced
// documents), and each empty one would cost a statement of its own.
struct TSonda {
    std::vector<const TProperty*> Locais;  // the owner's linking column of each list
    std::array<QString, kLotes.size()> Sql;
};

// Only where every list links by an integer column: the keys bind as they are.
const TSonda* SondaDe(const TVOClass& classe) {
    thread_local std::unordered_map<const TVOClass*, std::optional<TSonda>> sondas;
    auto achada = sondas.find(&classe);
    if (achada != sondas.end())
        return achada->second ? &*achada->second : nullptr;
    std::optional<TSonda> sonda;
    const std::vector<const TProperty*>& listas = ClasseDe(classe).Listas;
    std::vector<TLigacao> ligacoes;
    for (const TProperty* lista : listas) {
        const TLigacao ligacao = *Ligacao(*lista, classe, lista->List().ElementClass());
        if (ligacao.Local->Kind == TPropertyKind::Integer)
            ligacoes.push_back(ligacao);
    }
    if (listas.size() >= 2 && ligacoes.size() == listas.size()) {
        sonda.emplace();
        for (std::size_t t = 0; t < kLotes.size(); ++t) {
            QString marcas;
            for (int j = 0; j < kLotes[t]; ++j)
                marcas += j == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            QString sql;
            for (std::size_t i = 0; i < listas.size(); ++i) {
                sql += (i == 0 ? QStringLiteral("SELECT %1 AS N, COUNT(*) AS C FROM %2 WHERE %3 IN (%4)")
                               : QStringLiteral(" UNION ALL SELECT %1, COUNT(*) FROM %2 WHERE %3 IN (%4)"))
                           .arg(i)
                           .arg(listas[i]->List().ElementClass().TableName(), ligacoes[i].Estrangeira->ColumnName(),
                                marcas);
            }
            sonda->Sql[t] = sql;
        }
        for (const TLigacao& ligacao : ligacoes)
            sonda->Locais.push_back(ligacao.Local);
    }
    std::optional<TSonda>& guardada = sondas[&classe];
    guardada = std::move(sonda);
    return guardada ? &*guardada : nullptr;
}

// The lists to read for these owners: those the probe found rows in, or all
// of them where the class has no probe or the owners are too many for one.
std::vector<const TProperty*> ListasComLinhas(const TVOClass& classe, const std::vector<TVO*>& donos) {
    const std::vector<const TProperty*>& listas = ClasseDe(classe).Listas;
    const TSonda* sonda = SondaDe(classe);
    // A bound value per owner and list: kept well below what every kind accepts in one statement.
    constexpr std::size_t kMaisValores = 2000;
    if (!sonda || donos.size() > static_cast<std::size_t>(kMaiorLote) || listas.size() * donos.size() > kMaisValores)
        return listas;
    std::size_t tamanho = 0;
    while (static_cast<std::size_t>(kLotes[tamanho]) < donos.size())
        ++tamanho;
    if (listas.size() * static_cast<std::size_t>(kLotes[tamanho]) > kMaisValores)
        return listas;

    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    const QString& sql = sonda->Sql[tamanho];
    TComandoDeLote comando(conexao, sql);
    QSqlQuery* const query = &comando.Query();
    int posicao = 0;
    for (const TProperty* local : sonda->Locais) {
        // The IN list is filled up with the last owner's key.
        for (int i = 0; i < kLotes[tamanho]; ++i)
            query->bindValue(posicao++,
                             QVariant(local->IntValue(
                                 *donos[std::min<std::size_t>(static_cast<std::size_t>(i), donos.size() - 1)])));
    }
    comando.Executar();
    std::vector<const TProperty*> comLinhas;
    std::vector<bool> temLinhas(listas.size(), false);
    while (query->next()) {
        const int lista = query->value(0).toInt();
        if (lista >= 0 && static_cast<std::size_t>(lista) < listas.size())
            temLinhas[static_cast<std::size_t>(lista)] = query->value(1).toLongLong() > 0;
    }
    for (std::size_t i = 0; i < listas.size(); ++i) {
        if (temLinhas[i])
            comLinhas.push_back(listas[i]);
    }
    return comLinhas;
}

// After a batched read: the associations of what it filled that were not
// joined, object by object, and its objects' lists, queued for a read each.
// pListasDaRaiz: the lists of table 0 to read, where the read itself counted their rows.
void Seguir(const TPlano& plano, TAchados& achados, std::deque<TTrabalho>& fila,
            const std::vector<const TProperty*>* pListasDaRaiz = nullptr) {
    const bool completa = TQuorORM::ConsultaCompleta();
    for (std::size_t i = 0; i < plano.Juncoes.size(); ++i) {
        std::vector<TVO*>& objetos = achados[i];
        if (objetos.empty())
            continue;
        const TJuncao& juncao = plano.Juncoes[i];
        for (TVO* objeto : objetos) {
            for (const TProperty* associacao : juncao.Avulsas)
                TQuorORM::PopularAssociacao(*objeto, *associacao);
        }
        if (!completa)
            continue;
        const std::vector<const TProperty*> listas =
            i == 0 && pListasDaRaiz ? *pListasDaRaiz : ListasComLinhas(*juncao.Classe, objetos);
        for (const TProperty* lista : listas)
            fila.push_back(TTrabalho{lista, juncao.Classe, objetos});
    }
}

void LerLista(const TTrabalho& trabalho, std::deque<TTrabalho>& fila) {
    TPlano& plano = PlanoDaLista(*trabalho.Lista, *trabalho.Dono);
    TAchados achados(plano.Juncoes.size());
    const TProperty& local = *plano.Ligacao.Local;
    if (local.Kind == TPropertyKind::Integer) {
        TDonos<qint64> donos;
        for (TVO* dono : trabalho.Donos) {
            if (trabalho.Lista->List().Get(*dono))
                donos.Acrescentar(local.IntValue(*dono), dono);
        }
        Ler(plano, donos, achados);
    } else {
        TDonos<QString> donos;
        for (TVO* dono : trabalho.Donos) {
            if (trabalho.Lista->List().Get(*dono))
                donos.Acrescentar(local.StringValue(*dono), dono);
        }
        Ler(plano, donos, achados);
    }
    Seguir(plano, achados, fila);
}

void LerFila(std::deque<TTrabalho>& fila) {
    while (!fila.empty()) {
        const TTrabalho trabalho = std::move(fila.front());
        fila.pop_front();
        LerLista(trabalho, fila);
    }
}

}  // namespace

void Load(const TVOClass& pClasse, std::span<TVO* const> pObjetos) {
    if (pObjetos.empty())
        return;
    if (!pClasse.IdProperty || !pClasse.Table) {
        for (TVO* objeto : pObjetos)
            TQuorORM::PopularObjetosRelacionados(*objeto);
        return;
    }
    TPlano& plano = PlanoDaRaiz(pClasse);
    TAchados achados(plano.Juncoes.size());
    if (plano.Juncoes.size() > 1) {
        TDonos<qint64> donos;
        for (TVO* objeto : pObjetos)
            donos.Acrescentar(pClasse.IdProperty->IntValue(*objeto), objeto);
        Ler(plano, donos, achados);
    }
    // Every root goes on to its lists, also one whose row went away meanwhile.
    achados[0].assign(pObjetos.begin(), pObjetos.end());
    std::deque<TTrabalho> fila;
    Seguir(plano, achados, fila);
    LerFila(fila);
}

bool Consultar(const TVOClass& pClasse, const TQuorORM::TComando& pComando, TObjectListBase& pLista, bool pUm,
               const TProperty* pOrdem) {
    if (!pClasse.IdProperty || !pClasse.Table)
        return false;
    TPlano* const dobrado = PlanoDobrado(pClasse, TQuorORM::ConsultaCompleta());
    if (!dobrado)
        return false;
    TPlano& plano = *dobrado;
    TQuorORM::TComando comando;
    comando.Sql = plano.Prefixo + pComando.Sql + plano.Sufixo;
    // The caller's order comes first; the ids keep each row's joined rows together.
    if (pOrdem && !pOrdem->Id)
        comando.Sql += QLatin1String("t0.") + pOrdem->ColumnName() + QLatin1String(", ");
    comando.Sql += plano.Chaves;
    comando.Valores = pComando.Valores;

    const int limite = TQuorORM::LimiteLinhas();
    const int primeiro = pLista.Count();
    TAchados achados(plano.Juncoes.size());
    std::vector<TVO*> objetos(plano.Juncoes.size(), nullptr);
    std::vector<bool> comLinhas(plano.Contadas.size(), false);
    {
        std::unique_ptr<TDBXReader> reader = TQuorORM::ConsultarComando(comando);
        Dispor(plano, *reader);
        bool temAnterior = false;
        qint64 idAnterior = 0;
        while (reader->Next()) {
            // A to-one child that matches several rows repeats its owner's row:
            // the first of them (lowest ids, by the ORDER BY) is the one taken.
            const qint64 id = reader->AsInt64(plano.ColunaId);
            if (temAnterior && id == idAnterior)
                continue;
            if (temAnterior && pUm)
                break;
            temAnterior = true;
            idAnterior = id;
            if (limite > 0 && pLista.Count() - primeiro >= limite)
                TQuorORM::FalharLimiteLinhas();
            std::unique_ptr<TVO> objeto = GenericVO::CreateObject(pClasse);
            FillFromColumns(*objeto, *reader, plano.Alvos.front(), plano.Inicio.front());
            TVO* bruto = objeto.get();
            pLista.AddVO(std::move(objeto));
            PreencherJuncoes(plano, *reader, bruto, objetos, achados);
            for (std::size_t i = 0; i < comLinhas.size(); ++i)
                comLinhas[i] = comLinhas[i] || reader->AsInt64(plano.ColunaContagens + static_cast<int>(i)) > 0;
        }
    }
    std::vector<const TProperty*> listas;
    for (std::size_t i = 0; i < comLinhas.size(); ++i) {
        if (comLinhas[i])
            listas.push_back(plano.Contadas[i]);
    }
    std::deque<TTrabalho> fila;
    Seguir(plano, achados, fila, &listas);
    LerFila(fila);
    return true;
}

}  // namespace BatchLoader
