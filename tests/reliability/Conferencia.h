#pragma once
// What the workstations of the reliability tests (estacao-teste) must leave behind: every sale whole or
// absent, every credit with its cash entries, balances, stock, audit and cash to the cent. A snapshot is
// taken before the workstations run; conferir compares the database with it afterwards.

#include "Comum/Money.h"
#include "db/Connection.h"
#include "db/Types.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStringList>

namespace conferencia {

inline QString estacaoTeste()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/estacao-teste");
}

inline int inteiro(db::Connection &c, const QString &sql)
{
    return c.queryValue(sql).toInt();
}

inline Money dinheiro(db::Connection &c, const QString &sql)
{
    return db::toMoney(c.queryValue(sql));
}

struct Antes
{
    int venda = 0, credito = 0, movimentacao = 0, auditoria = 0;
    Money saldos, caixa;
    QHash<int, Money> estoque; // canteen 1, by product
    int abertura = 0;
};

inline QHash<int, Money> estoque(db::Connection &c)
{
    QHash<int, Money> e;
    for (const auto &r :
         c.query(QStringLiteral("SELECT IdProduto, QtdeEstoque FROM TbProdutoEstoque WHERE IdCantina = 1")).rows)
        e.insert(r[0].toInt(), db::toMoney(r[1]));
    return e;
}

inline Money caixa(db::Connection &c, int abertura)
{
    return dinheiro(c, QStringLiteral("SELECT ISNULL(SUM(l.Valor), 0) FROM TbCaixaLancamento l JOIN "
                                      "TbCaixaMovimentacao m ON m.IdCaixaMovimentacao = l.IdCaixaMovimentacao "
                                      "WHERE m.IdCaixaAbertura = %1")
                              .arg(abertura));
}

// Plenty of stock for the products the workstations sell, and a cash opening of register 1 for them.
inline Antes preparar(db::Connection &c)
{
    c.execute(QStringLiteral("UPDATE TbProdutoEstoque SET QtdeEstoque = 100000 WHERE IdCantina = 1"));
    Antes a;
    a.abertura = inteiro(c, QStringLiteral("SELECT ISNULL(MAX(IdCaixaAbertura), 0) FROM TbCaixaAbertura "
                                           "WHERE IdCaixa = 1 AND DataHoraFechamento IS NULL"));
    if (a.abertura == 0) {
        c.execute(QStringLiteral("IF OBJECT_ID('tempdb..#TempTable') IS NULL CREATE TABLE #TempTable (IdUsuario INT)\n"
                                 "DELETE FROM #TempTable INSERT INTO #TempTable VALUES (4)\n"
                                 "DECLARE @anterior INT = (SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura "
                                 "WHERE IdCaixa = 1)\n"
                                 "EXEC dbo.SpCaixaEfetuarAbertura @anterior, 1"));
        a.abertura = inteiro(c, QStringLiteral("SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura WHERE IdCaixa = 1"));
    }
    a.venda = inteiro(c, QStringLiteral("SELECT ISNULL(MAX(IdLancamentoConsumo), 0) FROM TbLancamentoConsumo"));
    a.credito = inteiro(c, QStringLiteral("SELECT ISNULL(MAX(IdLancamentoCredito), 0) FROM TbLancamentoCredito"));
    a.movimentacao =
        inteiro(c, QStringLiteral("SELECT ISNULL(MAX(IdCaixaMovimentacao), 0) FROM TbCaixaMovimentacao"));
    a.auditoria = inteiro(c, QStringLiteral("SELECT ISNULL(MAX(IdAuditoria), 0) FROM TbAuditoria"));
    a.saldos = dinheiro(c, QStringLiteral("SELECT ISNULL(SUM(SaldoAtual), 0) FROM TbConta"));
    a.caixa = caixa(c, a.abertura);
    a.estoque = estoque(c);
    return a;
}

// What the workstations said they committed: "V <sale>" and "C <cash movement>" lines.
struct Relato
{
    QSet<int> vendas, creditos;
    int recusas = 0;
    QStringList erros;

    void ler(const QByteArray &saida)
    {
        for (const QByteArray &linha : saida.split('\n')) {
            if (linha.startsWith("V "))
                vendas.insert(linha.mid(2).toInt());
            else if (linha.startsWith("C "))
                creditos.insert(linha.mid(2).toInt());
            else if (linha.startsWith("E ")) {
                ++recusas;
                erros << QString::fromUtf8(linha.mid(2));
            }
        }
    }
};

// The faults found; empty when everything adds up.
inline QStringList conferir(db::Connection &c, const Antes &a, const Relato &relato)
{
    QStringList falhas;
    const QString v = QString::number(a.venda);
    const QString m = QString::number(a.movimentacao);
    auto zero = [&](const QString &oQue, const QString &sql) {
        const int n = inteiro(c, sql);
        if (n != 0)
            falhas << QStringLiteral("%1: %2").arg(oQue).arg(n);
    };
    const QString vendas = QStringLiteral("FROM TbLancamentoConsumo s WHERE s.IdLancamentoConsumo > %1").arg(v);
    const QString totalVenda = QStringLiteral("(SELECT SUM(CAST(i.Quantidade * i.PrecoUnitario AS DECIMAL(12,2))) "
                                              "FROM TbLancamentoConsumoItem i WHERE i.IdLancamentoConsumo = "
                                              "s.IdLancamentoConsumo) - s.ValorDesconto");
    zero(QStringLiteral("sales without their three items"),
         QStringLiteral("SELECT COUNT(*) ") + vendas +
             QStringLiteral(" AND (SELECT COUNT(*) FROM TbLancamentoConsumoItem i WHERE i.IdLancamentoConsumo = "
                            "s.IdLancamentoConsumo) <> 3"));
    zero(QStringLiteral("sales without exactly one debit of their total"),
         QStringLiteral("SELECT COUNT(*) ") + vendas +
             QStringLiteral(" AND ((SELECT COUNT(*) FROM TbLancamentoCredito d WHERE d.IdLancamentoConsumo = "
                            "s.IdLancamentoConsumo) <> 1 OR (SELECT SUM(d.Valor) FROM TbLancamentoCredito d WHERE "
                            "d.IdLancamentoConsumo = s.IdLancamentoConsumo) <> -(") +
             totalVenda + QStringLiteral("))"));
    const QString creditos =
        QStringLiteral("FROM TbCaixaMovimentacao k WHERE k.IdCaixaMovimentacao > %1 AND k.IdCaixaAbertura = %2")
            .arg(m)
            .arg(a.abertura);
    zero(QStringLiteral("credits whose cash entries do not match one credit entry"),
         QStringLiteral("SELECT COUNT(*) ") + creditos +
             QStringLiteral(" AND ((SELECT COUNT(*) FROM TbCaixaLancamento l WHERE l.IdCaixaMovimentacao = "
                            "k.IdCaixaMovimentacao) <> 2 OR (SELECT COUNT(*) FROM TbLancamentoCredito d WHERE "
                            "d.IdCaixaMovimentacao = k.IdCaixaMovimentacao) <> 1 OR (SELECT SUM(l.Valor) FROM "
                            "TbCaixaLancamento l WHERE l.IdCaixaMovimentacao = k.IdCaixaMovimentacao) <> (SELECT "
                            "SUM(d.Valor) FROM TbLancamentoCredito d WHERE d.IdCaixaMovimentacao = "
                            "k.IdCaixaMovimentacao))"));
    zero(QStringLiteral("credit entries of neither a sale nor a cash movement"),
         QStringLiteral("SELECT COUNT(*) FROM TbLancamentoCredito WHERE IdLancamentoCredito > %1 AND "
                        "IdLancamentoConsumo IS NULL AND IdCaixaMovimentacao IS NULL")
             .arg(a.credito));

    // Balances now plus what was sold equal the balances before plus what was credited, to the cent.
    const Money vendido = dinheiro(c, QStringLiteral("SELECT ISNULL(SUM(") + totalVenda +
                                          QStringLiteral("), 0) ") + vendas);
    const Money creditado = caixa(c, a.abertura) - a.caixa;
    const Money saldos = dinheiro(c, QStringLiteral("SELECT ISNULL(SUM(SaldoAtual), 0) FROM TbConta"));
    if (saldos + vendido != a.saldos + creditado)
        falhas << QStringLiteral("balances %1 + sold %2 != balances before %3 + credited %4")
                      .arg(saldos.toString(), vendido.toString(), a.saldos.toString(), creditado.toString());
    const Money lancado = dinheiro(
        c, QStringLiteral("SELECT ISNULL(SUM(Valor), 0) FROM TbLancamentoCredito WHERE IdLancamentoCredito > %1")
               .arg(a.credito));
    if (saldos - a.saldos != lancado)
        falhas << QStringLiteral("balances moved by %1 but the credit entries add up to %2")
                      .arg((saldos - a.saldos).toString(), lancado.toString());

    // Stock went down by what the new items took, and each stock change left its audit entry.
    QHash<int, Money> vendidoPorProduto;
    for (const auto &r : c.query(QStringLiteral("SELECT i.IdProduto, SUM(i.Quantidade) FROM "
                                                "TbLancamentoConsumoItem i WHERE i.IdLancamentoConsumo > %1 "
                                                "GROUP BY i.IdProduto")
                                     .arg(v))
                             .rows)
        vendidoPorProduto.insert(r[0].toInt(), db::toMoney(r[1]));
    const QHash<int, Money> agora = estoque(c);
    for (auto it = a.estoque.cbegin(); it != a.estoque.cend(); ++it)
        if (it.value() - agora.value(it.key()) != vendidoPorProduto.value(it.key()))
            falhas << QStringLiteral("stock of product %1: %2 before, %3 now, %4 sold")
                          .arg(it.key())
                          .arg(it.value().toString(4), agora.value(it.key()).toString(4),
                               vendidoPorProduto.value(it.key()).toString(4));
    const int itens = inteiro(c, QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumoItem WHERE "
                                                "IdLancamentoConsumo > %1")
                                     .arg(v));
    const int auditorias = inteiro(c, QStringLiteral("SELECT COUNT(*) FROM TbAuditoria WHERE IdAuditoria > %1 "
                                                     "AND Tabela = 'TbProdutoEstoque'")
                                          .arg(a.auditoria));
    if (itens != auditorias)
        falhas << QStringLiteral("%1 items but %2 stock audit entries").arg(itens).arg(auditorias);

    // What a workstation saw committed is there.
    for (int id : relato.vendas)
        if (inteiro(c, QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo WHERE IdLancamentoConsumo = %1")
                           .arg(id)) != 1)
            falhas << QStringLiteral("committed sale %1 is gone").arg(id);
    for (int id : relato.creditos)
        if (inteiro(c, QStringLiteral("SELECT COUNT(*) FROM TbCaixaMovimentacao WHERE IdCaixaMovimentacao = %1")
                           .arg(id)) != 1)
            falhas << QStringLiteral("committed credit %1 is gone").arg(id);
    return falhas;
}

} // namespace conferencia
