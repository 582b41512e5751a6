// A workstation that sells through the card sale's data modules: estacao-venda FILE LOGIN SENHA
// CARD COUNT. Each sale: the card identified, three products (0001, 0002, 0004: 14,00), finished in
// one transaction with no leave for a negative balance. Prints "vendidas N recusadas M".

#include "customers/DConta.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "sales/UEntregaProduto.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "uso: estacao-venda ARQUIVO LOGIN SENHA CARTAO QUANTIDADE\n");
        return 2;
    }
    T_DmModeloConexao conexao;
    T_DmModeloConexao::InstalarPadrao(&conexao);
    try {
        conexao.Conectar(db::ConnectionParams::EmbeddedServerName, args.at(2), QStringLiteral("Estacao"), args.at(1),
                         args.at(3));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const int cartao = args.at(4).toInt();
    const int vezes = args.at(5).toInt();
    TDmConta conta(nullptr, &conexao);
    TDmLancamentoConsumo venda(nullptr, &conexao);
    TDmLancamentoConsumoItem itens(nullptr, &conexao);
    itens.AtivarModoLocal();
    int vendidas = 0, recusadas = 0;
    for (int i = 0; i < vezes; ++i) {
        try {
            conta.Identificar(cartao);
            if (conta.dtsIdentificarConta->isEmpty()) {
                std::fprintf(stderr, "Nenhuma conta para o cartão %d.\n", cartao);
                return 1;
            }
            itens.Limpar();
            itens.AdicionarItem(1, {}, {}, QStringLiteral("PRE"), Money::fromInt(1), {}, Money::fromInt(5));
            itens.AdicionarItem(2, {}, {}, QStringLiteral("PRE"), Money::fromInt(1), {},
                                Money::fromString(QStringLiteral("3.5")));
            itens.AdicionarItem(4, {}, {}, QStringLiteral("PRE"), Money::fromInt(1), {},
                                Money::fromString(QStringLiteral("5.5")));
            TEntregaProduto entrega;
            entrega.IdCantina = 1;
            entrega.IdUsuarioAtendente = 4;
            entrega.IdConta = conta.dtsIdentificarConta->fieldByName(QStringLiteral("IdConta"))->asInteger();
            entrega.NumeroCartaoUtilizado = cartao;
            entrega.ValorTotalGeral = Money::fromInt(14);
            GravarEntregaProduto(venda, itens, entrega);
            ++vendidas;
        } catch (const std::exception &e) {
            // Only the balance may refuse a sale here; anything else is a failure of the run.
            if (!QString::fromUtf8(e.what()).startsWith(QStringLiteral("O saldo deste cartão"))) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
            ++recusadas;
        }
    }
    std::printf("vendidas %d recusadas %d\n", vendidas, recusadas);
    T_DmModeloConexao::InstalarPadrao(nullptr);
    return 0;
}
