#include "cash/FCreditoDevolver.h"

#include "cash/DCaixaLancamento.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/DLancamentoCredito.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

const QString TFrmCreditoDevolver::MensagemAutorizacao = QStringLiteral(
    "- Para devolver crédito é necessária a entrada de uma justificativa e validação para esta operação.");

TFrmCreditoDevolver::TFrmCreditoDevolver(QObject *dono)
    : TFrmCreditoModelo(QStringLiteral("FrmCreditoDevolver"), QStringLiteral("Devolver crédito"),
                        FuncionalidadeDevolver, qobject_cast<QWidget *>(dono))
{
    resize(760, 500);
    DmCaixaLancamento = new TDmCaixaLancamento(this);
    auto *conteudo = new QWidget(TabCredito);
    FraConta = CriarFraConta(conteudo, QStringLiteral("FraIdentificarContaCartao"));
    connect(FraConta, &TFraIdentificarContaCartao::Identificacao, this,
            &TFrmCreditoDevolver::contaIdentificada);
    lblAjuda =
        new QLabel(QStringLiteral("Só é possível efetuar devolução em dinheiro. Para isso, é necessário que "
                                  "exista saldo sufiente em dinheiro no caixa para realizar esta operação."),
                   conteudo);
    lblAjuda->setObjectName(QStringLiteral("lblAjuda"));
    lblAjuda->setWordWrap(true);
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(FraConta);
    coluna->addWidget(CriarValor(QStringLiteral("Valor a ser devolvido")));
    coluna->addWidget(lblAjuda);
    coluna->addStretch(1);
    MontarPagina(conteudo, FraConta->dtsIdentificarConta(), FraConta->edtPesquisa);
}

void TFrmCreditoDevolver::Preparar()
{
    FraConta->Preparar();
}

void TFrmCreditoDevolver::contaIdentificada()
{
    // An inactive customer may still take his money back.
    if (ValidarIdentificacao(FraConta, false))
        FocarValor();
}

void TFrmCreditoDevolver::Finalizar()
{
    Money valor;
    if (!ExigirConta(FraConta) || !LerValor(valor))
        return;
    const Money saldo = FraConta->dtsIdentificarConta()->fieldByName(QStringLiteral("SaldoAtual"))->asMoney();
    if (!ValorNoSaldo(valor, saldo, QStringLiteral("devolvido"), QStringLiteral("no cartão")))
        return;

    QString justificativa;
    int idUsuarioAutorizou = 0;
    if (!Autorizar(FuncionalidadeDevolver, MensagemAutorizacao, justificativa, idUsuarioAutorizou))
        return;
    const QString cartao = QString::number(FraConta->NumeroCartaoUtilizado());
    if (DialogService::mensagem(
            QStringLiteral("Deseja realmente devolver a quantia de R$ ") + FormatarValorCredito(valor) +
                QStringLiteral(" em dinheiro referente ao cartão ") + cartao + QStringLiteral("?"),
            windowTitle(), TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
        return;

    const int idConta = FraConta->IdConta();
    const int idCliente = FraConta->IdCliente();
    const QString auditoria = TextoAuditoria(FraConta, QStringLiteral("Devolvido"), valor);
    int idMovimentacao = 0;
    EmTransacao([&] {
        idMovimentacao = DmCaixaMovimentacao->GravarMovimentacao(Abertura().IdCaixaAbertura, QString());
        DmCaixaMovimentacao->AvisarSaldoNegativo(idMovimentacao, QStringLiteral("DIN"), valor);
        DmLancamentoCredito->InserirLancamentoCredito(idConta, 0, justificativa, idUsuarioAutorizou, -valor,
                                                      0, idMovimentacao);
        DmCaixaLancamento->GravarLancamento(idMovimentacao, QStringLiteral("DIN"), false, TDadosCheque(),
                                            -valor, CodigoLancamento::Devolucao);
        Auditar(idCliente, auditoria);
    });
    Reiniciar();
    ImprimirComprovante(idMovimentacao);
}

void TFrmCreditoDevolver::Reiniciar()
{
    ReiniciarConta(FraConta);
}
