// Product search of the sale screens over a large catalogue: the product module's search list
// (TDmProduto, as the product list and its search window run it, with the filter list of the
// sales) against the same query as a raw prepared SQLite statement on a copy of the same rows.

#include "Bench.h"

#include "Comum/PFuncoes.h"
#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "framework/DModeloConexao.h"
#include "shell/DControleAcesso2.h"
#include "stock/DProduto.h"
#include "tsql/Engine.h"

#include <QDir>

#include <cstdio>
#include <limits>

namespace {

const int kProdutos = 20000;
const int kBuscas = 60;

const QStringList kPrimeiras = {
    "Suco",    "Refrigerante", "Coxinha", "Pastel",   "Esfiha",     "Empada",   "Bolo",       "Biscoito",
    "Iogurte", "Sanduíche",    "Wrap",    "Salada",   "Chocolate",  "Picolé",   "Sorvete",    "Cookie",
    "Muffin",  "Torta",        "Tapioca", "Vitamina", "Pipoca",     "Barra",    "Salgadinho", "Chá",
    "Água",    "Achocolatado", "Café",    "Pão",      "Brigadeiro", "Croissant"};
const QStringList kSegundas = {"laranja",   "uva",       "abacaxi", "maracujá", "limão",    "morango",
                               "manga",     "goiaba",    "caju",    "frango",   "queijo",   "carne",
                               "palmito",   "calabresa", "atum",    "ricota",   "coco",     "banana",
                               "chocolate", "baunilha",  "creme",   "flocos",   "milho",    "cenoura",
                               "integral",  "natural",   "mel",     "aveia",    "castanha", "pêssego"};
const QStringList kTipos = {"FIN", "PRE", "COM", "ING"};

struct Produto
{
    QString codigo, nome, tipo;
};

Produto produto(int i)
{
    return {QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
            kPrimeiras.at(i % kPrimeiras.size()) + QLatin1Char(' ') +
                kSegundas.at((i / kPrimeiras.size()) % kSegundas.size()) + QStringLiteral(" %1").arg(i),
            kTipos.at(i % 7 == 0 ? 3 : i % 3)};
}

// What operators type: exact codes, the start of a name, two words of a name.
QStringList textos(int produtos, int buscas)
{
    QStringList lista;
    for (int i = 0; i < buscas; ++i) {
        const int n = (i * 7919) % produtos;
        switch (i % 3) {
        case 0:
            lista << produto(n).codigo;
            break;
        case 1:
            lista << kPrimeiras.at(n % kPrimeiras.size()).left(4);
            break;
        default:
            lista << kPrimeiras.at(n % kPrimeiras.size()) + QLatin1Char(' ') +
                         kSegundas.at((n / kPrimeiras.size()) % kSegundas.size());
        }
    }
    return lista;
}

void productSearch(bench::Context &context)
{
    const int produtos = kProdutos;
    const int buscas = kBuscas;
    const QString arquivo = QDir(context.tempDir).filePath(QStringLiteral("produtos.db"));
    const QByteArray arquivoBruto =
        QDir(context.tempDir).filePath(QStringLiteral("produtos-bruto.db")).toUtf8();
    const QStringList pesquisas = textos(produtos, buscas);

    // ---- the embedded database: the installation's scripts and the large catalogue
    try {
        auto s = tsql::Session::create(arquivo, QStringLiteral("bench"), QStringLiteral("bench"));
        db::EmbeddedBatchExecutor executor(*s);
        db::ScriptRunner runner(executor);
        runner.setSettings(
            {{QStringLiteral("SenhaRequisitante"), Codificar(QStringLiteral("R"), QStringLiteral("1"), 10)}});
        runner.install(context.databaseDir, true);
        const QString insert = QStringLiteral("INSERT INTO TbProduto (CodigoProduto, NomeProduto, "
                                              "TipoProduto, ValorPrecoVenda, DescricaoUnidade, "
                                              "StAtivo) VALUES (?, ?, ?, 5, 'UN', ?)");
        s->execute(QStringLiteral("BEGIN TRAN"));
        for (int i = 0; i < produtos; ++i) {
            const Produto p = produto(i);
            s->execute(insert, {p.codigo, p.nome, p.tipo, i % 11 == 0 ? 0 : 1});
        }
        // Stock in both canteens for most products; some only in the other one, some in none.
        s->execute(QStringLiteral(
            "INSERT INTO TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo) "
            "SELECT IdProduto, 1, 50, 5 FROM TbProduto WHERE CodigoProduto LIKE 'B%' "
            "AND CAST(SUBSTRING(CodigoProduto, 2, 6) AS INT) % 5 <> 0"));
        s->execute(QStringLiteral(
            "INSERT INTO TbProdutoEstoque (IdProduto, IdCantina, QtdeEstoque, QtdeEstoqueMinimo) "
            "SELECT IdProduto, 2, 20, 5 FROM TbProduto WHERE CodigoProduto LIKE 'B%' "
            "AND CAST(SUBSTRING(CodigoProduto, 2, 6) AS INT) % 3 <> 0"));
        s->execute(QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "product search: %s\n", e.what());
        return;
    }

    // ---- raw SQLite: the same rows and the same query
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(arquivoBruto.constData(), &db), db);
    bench::check(
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE TbProduto (IdProduto INTEGER PRIMARY KEY, CodigoProduto TEXT, "
                     "NomeProduto TEXT NOT NULL COLLATE NOCASE, TipoProduto TEXT NOT NULL, "
                     "DescricaoUnidade TEXT, StAtivo INTEGER NOT NULL);"
                     "CREATE INDEX IX_Codigo ON TbProduto (CodigoProduto);"
                     "CREATE INDEX IX_Nome ON TbProduto (NomeProduto);"
                     "CREATE TABLE TbProdutoEstoque (IdProduto INTEGER NOT NULL, IdCantina INTEGER NOT NULL, "
                     "QtdeEstoque INTEGER NOT NULL, PRIMARY KEY (IdProduto, IdCantina));",
                     nullptr, nullptr, nullptr),
        db);
    sqlite3_stmt *ins = nullptr;
    bench::check(
        sqlite3_prepare_v2(db, "INSERT INTO TbProduto VALUES (?, ?, ?, ?, 'UN', ?)", -1, &ins, nullptr), db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (int i = 0; i < produtos; ++i) {
        const Produto p = produto(i);
        const QByteArray codigo = p.codigo.toUtf8(), nome = p.nome.toUtf8(), tipo = p.tipo.toUtf8();
        sqlite3_bind_int(ins, 1, i + 1);
        sqlite3_bind_text(ins, 2, codigo.constData(), int(codigo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, tipo.constData(), int(tipo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 5, i % 11 == 0 ? 0 : 1);
        bench::check(sqlite3_step(ins), db);
        sqlite3_reset(ins);
    }
    bench::check(sqlite3_exec(db,
                              "INSERT INTO TbProdutoEstoque SELECT IdProduto, 1, 50 FROM TbProduto "
                              "WHERE (IdProduto - 1) % 5 <> 0;"
                              "INSERT INTO TbProdutoEstoque SELECT IdProduto, 2, 20 FROM TbProduto "
                              "WHERE (IdProduto - 1) % 3 <> 0;"
                              "COMMIT; ANALYZE;",
                              nullptr, nullptr, nullptr),
                 db);
    sqlite3_finalize(ins);
    sqlite3_stmt *sel = nullptr;
    bench::check(
        sqlite3_prepare_v2(
            db,
            "SELECT p.IdProduto, p.CodigoProduto, p.NomeProduto, p.TipoProduto, p.DescricaoUnidade, "
            "p.StAtivo, pe.QtdeEstoque FROM TbProduto p LEFT JOIN TbProdutoEstoque pe ON pe.IdProduto = "
            "p.IdProduto WHERE ( p.CodigoProduto = ? OR p.NomeProduto LIKE ? ) AND p.TipoProduto IN "
            "('PRE','FIN','COM') AND p.StAtivo = 1 AND ( pe.IdCantina IS NULL OR pe.IdCantina = 1 ) "
            "ORDER BY p.NomeProduto LIMIT 50",
            -1, &sel, nullptr),
        db);
    qint64 linhasBrutas = 0;
    const double bruto = bench::timeMs([&] {
        for (const QString &texto : pesquisas) {
            const QByteArray codigo = texto.toUtf8();
            const QByteArray padrao = TDmProduto::PadraoNome(texto, false).toUtf8();
            sqlite3_bind_text(sel, 1, codigo.constData(), int(codigo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(sel, 2, padrao.constData(), int(padrao.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(sel) == SQLITE_ROW) {
                // read the row as a client would
                QVector<QVariant> linha(7);
                for (int c = 0; c < 7; ++c)
                    linha[c] = sqlite3_column_type(sel, c) == SQLITE_INTEGER
                                   ? QVariant(qlonglong(sqlite3_column_int64(sel, c)))
                                   : QVariant(QString::fromUtf8(
                                         reinterpret_cast<const char *>(sqlite3_column_text(sel, c))));
                ++linhasBrutas;
            }
            sqlite3_reset(sel);
        }
    });
    sqlite3_finalize(sel);
    sqlite3_close(db);

    // ---- the data module, as the product list runs it
    qint64 linhasModulo = 0;
    double modulo = 0;
    double consulta = 0;
    try {
        T_DmModeloConexao conexao;
        conexao.Conectar(db::ConnectionParams::EmbeddedServerName, QStringLiteral("bench"),
                         QStringLiteral("Bench"), arquivo, QStringLiteral("bench"));
        TDmControleAcesso2 acesso(nullptr, &conexao);
        acesso.IdCantina = 1;
        TDmProduto dm(nullptr, &conexao);
        TLista filtro;
        filtro.Adicionar(TDmProduto::FiltroTipoProduto, QStringLiteral("'PRE','FIN', 'COM'"));
        filtro.Adicionar(TDmProduto::FiltroSituacaoProduto, 1);
        dm.DefinirListaParametros(filtro);
        modulo = bench::timeMs([&] {
            for (const QString &texto : pesquisas) {
                dm.FiltrarPesquisa(texto);
                dm.dtsPesquisa->open();
                linhasModulo += dm.dtsPesquisa->recordCount();
            }
        });
        // The same texts on a bare dataset: what the engine itself takes, without the module.
        db::DataSet bare(conexao.Conexao);
        consulta = bench::timeMs([&] {
            for (const QString &texto : pesquisas) {
                dm.FiltrarPesquisa(texto);
                bare.close();
                bare.setSql(QString(dm.dtsPesquisa->sql()).replace(QStringLiteral("--FILTRO--"), QString()));
                bare.setMaxRecords(T_DmModeloDatasetPesquisa::LimitePesquisa);
                bare.open();
            }
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "product search: %s\n", e.what());
        return;
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    context.add({QStringLiteral("product search, %1 products (per search)").arg(produtos), modulo / buscas,
                 bruto / buscas, QStringLiteral("ms"), 0, 0,
                 QStringLiteral("codes, name starts and two words; %1 / %2 rows")
                     .arg(linhasModulo)
                     .arg(linhasBrutas)});
    context.add({QStringLiteral("product search, engine query alone (per search)"), consulta / buscas, nan,
                 QStringLiteral("ms"), 0, 0, QStringLiteral("the same T-SQL texts on a bare dataset")});
}

const bench::Register registered(50, "products", productSearch);

} // namespace
