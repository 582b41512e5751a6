#include "cash/FCreditoTransferir.h"

#include "cash/DCaixaLancamento.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/DLancamentoCredito.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

const QString TFrmCreditoTransferir::MensagemAutorizacao = QStringLiteral(
    "- Para transferir crédito é necessária a entrada de uma justificativa e validação para esta operação.");

TFrmCreditoTransferir::TFrmCreditoTransferir(QObject *dono)
    : TFrmCreditoModelo(QStringLiteral("FrmCreditoTransferir"), QStringLiteral("Transferir crédito"),
                        FuncionalidadeTransferir, qobject_cast<QWidget *>(dono))
{
    resize(1040, 500);
    DmCaixaLancamento = new TDmCaixaLancamento(this);
    auto *conteudo = new QWidget(TabCredito);
    FraOrigem = CriarFraConta(conteudo, QStringLiteral("FraOrigem"));
    FraOrigem->DefinirLegenda(QStringLiteral("Número do cartão ou nome do cliente de origem"));
    FraDestino = CriarFraConta(conteudo, QStringLiteral("FraDestino"));
    FraDestino->DefinirLegenda(QStringLiteral("Número do cartão ou nome do cliente de destino"));
    for (TFraIdentificarContaCartao *fra : {FraOrigem, FraDestino})
        fra->DefinirIdentificarComTab(true);
    connect(FraOrigem, &TFraIdentificarContaCartao::Identificacao, this,
            &TFrmCreditoTransferir::origemIdentificada);
    connect(FraDestino, &TFraIdentificarContaCartao::Identificacao, this,
            &TFrmCreditoTransferir::destinoIdentificado);
    auto *frames = new QHBoxLayout;
    frames->addWidget(FraOrigem, 1);
    frames->addWidget(FraDestino, 1);
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addLayout(frames);
    coluna->addWidget(CriarValor(QStringLiteral("Valor")));
    coluna->addStretch(1);
    MontarPagina(conteudo, FraOrigem->dtsIdentificarConta(), FraOrigem->edtPesquisa, FuncionalidadeTransferir,
                 1);
}

void TFrmCreditoTransferir::Preparar()
{
    // The origin last, so that it keeps the focus.
    FraDestino->Preparar();
    FraOrigem->Preparar();
}

bool TFrmCreditoTransferir::mesmaConta()
{
    if (!FraOrigem->Identificado() || !FraDestino->Identificado() ||
        FraOrigem->IdConta() != FraDestino->IdConta())
        return false;
    DialogService::erro(
        QStringLiteral("Não é possível transferir crédito para a mesma conta. Informe outro cartão "
                       "de destino."),
        windowTitle());
    return true;
}

void TFrmCreditoTransferir::origemIdentificada()
{
    if (ValidarIdentificacao(FraOrigem, false))
        FraDestino->edtPesquisa->setFocus();
}

void TFrmCreditoTransferir::destinoIdentificado()
{
    if (!ValidarIdentificacao(FraDestino, true))
        return;
    if (mesmaConta()) {
        FraDestino->Reiniciar();
        FraDestino->edtPesquisa->setFocus();
        return;
    }
    FocarValor();
}

void TFrmCreditoTransferir::Finalizar()
{
    if (!FraOrigem->Identificado() || !FraDestino->Identificado()) {
        DialogService::erro(
            QStringLiteral("É necessário identificar uma conta de origem e uma conta de destino antes "
                           "de finalizar a operação."),
            windowTitle());
        (FraOrigem->Identificado() ? FraDestino : FraOrigem)->edtPesquisa->setFocus();
        return;
    }
    Money valor;
    if (!LerValor(valor))
        return;
    if (mesmaConta())
        return;
    const Money saldo =
        FraOrigem->dtsIdentificarConta()->fieldByName(QStringLiteral("SaldoAtual"))->asMoney();
    if (!ValorNoSaldo(valor, saldo, QStringLiteral("transferido"), QStringLiteral("do cartão de origem")))
        return;

    QString justificativa;
    int idUsuarioAutorizou = 0;
    if (!Autorizar(FuncionalidadeTransferir, MensagemAutorizacao, justificativa, idUsuarioAutorizou))
        return;
    const QString cartaoOrigem = QString::number(FraOrigem->NumeroCartaoUtilizado());
    const QString cartaoDestino = QString::number(FraDestino->NumeroCartaoUtilizado());
    const QString nomeOrigem = FraOrigem->ContaDescricao();
    const QString nomeDestino = FraDestino->ContaDescricao();
    const QString texto = FormatarValorCredito(valor);
    if (DialogService::mensagem(QStringLiteral("Deseja realmente transferir a quantia de R$ ") + texto +
                                    QStringLiteral(" em dinheiro \n") + QStringLiteral("do cartão ") +
                                    cartaoOrigem + QStringLiteral("-") + nomeOrigem + QStringLiteral("\n") +
                                    QStringLiteral("para o cartão ") + cartaoDestino + QStringLiteral("-") +
                                    nomeDestino + QStringLiteral("?"),
                                windowTitle(), TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
        return;

    const int idContaOrigem = FraOrigem->IdConta();
    const int idContaDestino = FraDestino->IdConta();
    const int idClienteOrigem = FraOrigem->IdCliente();
    const int idClienteDestino = FraDestino->IdCliente();
    const QString auditoria = QStringLiteral("Transferência de: \r\n") + QStringLiteral("Cliente: ") +
                              nomeOrigem + QStringLiteral("\r\n") + QStringLiteral("Cartão: ") +
                              cartaoOrigem + QStringLiteral("\r\n\r\n") + QStringLiteral("Para: \r\n") +
                              QStringLiteral("Cliente: ") + nomeDestino + QStringLiteral("\r\n") +
                              QStringLiteral("Cartão: ") + cartaoDestino + QStringLiteral("\r\n\r\n") +
                              QStringLiteral("Valor: \r\n") + QStringLiteral("R$ ") + texto;
    int idMovimentacao = 0;
    try {
        EmTransacao([&] {
            idMovimentacao = DmCaixaMovimentacao->GravarMovimentacao(Abertura().IdCaixaAbertura, QString());
            DmLancamentoCredito->InserirLancamentoCredito(idContaOrigem, 0, justificativa, idUsuarioAutorizou,
                                                          -valor, 0, idMovimentacao);
            DmCaixaLancamento->GravarLancamento(idMovimentacao, QStringLiteral("DIN"), false, TDadosCheque(),
                                                -valor, CodigoLancamento::Devolucao);
            DmLancamentoCredito->InserirLancamentoCredito(idContaDestino, 0, QString(), 0, valor, 0,
                                                          idMovimentacao);
            DmCaixaLancamento->GravarLancamento(idMovimentacao, QStringLiteral("DIN"), false, TDadosCheque(),
                                                valor, CodigoLancamento::Recebimento);
            Auditar(idClienteOrigem, auditoria);
            Auditar(idClienteDestino, auditoria);
        });
    } catch (const std::exception &e) {
        // Rolled back: the transfer reports its own failure and leaves the cards as they were.
        DialogService::aviso(QString::fromUtf8(e.what()), QStringLiteral("Atenção"));
        return;
    }
    Reiniciar();
    ImprimirComprovante(idMovimentacao);
}

void TFrmCreditoTransferir::Reiniciar()
{
    FraOrigem->Reiniciar();
    FraDestino->Reiniciar();
    edtValor->clear();
    FraOrigem->edtPesquisa->setFocus();
}
