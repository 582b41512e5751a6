#include "sales/UEntregaProduto.h"

#include "Comum/Excecoes.h"
#include "Comum/Formatacao.h"
#include "admin/DAuditoria.h"
#include "customers/DConta.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"

namespace {

void debitarConta(T_DmModeloConexao *conexao, int idConta, int idLancamentoConsumo, const Money &valor)
{
    db::Command sp(conexao->Conexao);
    sp.setCommandType(db::Command::CommandType::StoredProc);
    sp.setSql(QStringLiteral("SpLancamentoCreditoInserir"));
    sp.refreshParameters();
    db::Parameters &p = sp.parameters();
    p.setValue(QStringLiteral("@IdConta"), idConta);
    p.setValue(QStringLiteral("@IdLancamentoConsumo"), idLancamentoConsumo);
    p.setValue(QStringLiteral("@IdCaixaMovimentacao"), QVariant());
    p.setValue(QStringLiteral("@IdProdutoMovimentacao"), QVariant());
    p.setValue(QStringLiteral("@IdUsuarioDevolucaoCredito"), QVariant());
    p.setValue(QStringLiteral("@Observacao"), QVariant());
    p.setValue(QStringLiteral("@Valor"), QVariant::fromValue(-valor.truncated(2)));
    conexao->ExecutarComando(sp);
}

} // namespace

int GravarEntregaProduto(TDmLancamentoConsumo &venda, TDmLancamentoConsumoItem &itens,
                         const TEntregaProduto &entrega)
{
    T_DmModeloConexao *conexao = venda.Conexao();
    db::Connection *c = conexao->Conexao;
    db::DataSet *linhas = itens.dts;
    if (!linhas->isActive() || linhas->isEmpty())
        throw Exception(QStringLiteral("É necessário adicionar pelo menos um item para finalizar a venda."));

    c->beginTransaction();
    int id = 0;
    linhas->disableControls();
    try {
        TDmLancamentoConsumo::DadosVenda dados;
        dados.IdCantina = entrega.IdCantina;
        dados.IdUsuarioAtendente = entrega.IdUsuarioAtendente;
        dados.IdConta = entrega.IdConta;
        dados.NumeroCartaoUtilizado = entrega.NumeroCartaoUtilizado;
        dados.IdCaixaMovimentacao = 0;
        dados.ValorDesconto = entrega.ValorDesconto;
        dados.Observacao = entrega.Observacao;
        id = venda.Inserir(dados);
        if (id <= 0)
            throw Exception(QStringLiteral("Não foi possível gravar a venda."));
        for (linhas->first(); !linhas->eof(); linhas->next())
            itens.Inserir(id, linhas->fieldByName(QStringLiteral("IdProduto"))->asInteger(),
                          linhas->fieldByName(QStringLiteral("Quantidade"))->asMoney(),
                          linhas->fieldByName(QStringLiteral("PrecoUnitario"))->asMoney());

        debitarConta(conexao, entrega.IdConta, id, entrega.ValorTotalGeral);
        // Read after the debit, inside the transaction: the account is locked by now, so what another
        // workstation sold meanwhile is counted.
        if (!entrega.PermiteSaldoNegativo) {
            const Money saldo = Money::fromString(
                conexao
                    ->ConsultarValor(QStringLiteral("SELECT CAST(SaldoAtual AS VARCHAR(20)) FROM TbConta WHERE IdConta = ") +
                                         QString::number(entrega.IdConta),
                                     true)
                    .toString());
            if (saldo.isNegative())
                throw Exception(QStringLiteral("O saldo deste cartão foi alterado por outra venda e ficaria em R$ ") +
                                FormatarNumero(QStringLiteral(",0.00"), saldo) +
                                QStringLiteral(". A venda não foi gravada."));
        }

        if (entrega.DesvincularCartaoRotativo) {
            TDmConta conta(nullptr, conexao);
            conta.DesvincularCartaoRotativo(entrega.NumeroCartaoUtilizado);
        }
        if (!entrega.TextoAuditoria.isEmpty())
            RegistrarAuditoria(QStringLiteral("TbLancamentoConsumo"), QStringLiteral("U"), QString::number(id),
                               entrega.TextoAuditoria, conexao);
        c->commit();
    } catch (...) {
        linhas->enableControls();
        conexao->DesfazerTransacaoPendente();
        throw;
    }
    linhas->enableControls();
    return id;
}
