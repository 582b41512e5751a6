#include "cash/FCreditoAdicionar.h"

#include "cash/DCaixaMovimentacao.h"
#include "cash/DLancamentoCredito.h"
#include "cash/FListaRecebimento.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "framework/DialogService.h"

#include <QLineEdit>
#include <QVBoxLayout>

TFrmCreditoAdicionar::TFrmCreditoAdicionar(QObject *dono)
    : TFrmCreditoModelo(QStringLiteral("FrmCreditoAdicionar"), QStringLiteral("Adicionar crédito"),
                        FuncionalidadeAdicionar, qobject_cast<QWidget *>(dono))
{
    resize(760, 460);
    auto *conteudo = new QWidget(TabCredito);
    FraConta = new TFraIdentificarContaCartao(conteudo);
    FraConta->setObjectName(QStringLiteral("FraIdentificarContaCartao"));
    FraConta->Iniciar_DataModules();
    connect(FraConta, &TFraIdentificarContaCartao::Identificacao, this,
            &TFrmCreditoAdicionar::contaIdentificada);
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(FraConta);
    coluna->addWidget(CriarValor(QStringLiteral("Valor")));
    coluna->addStretch(1);
    MontarPagina(conteudo, FraConta->dtsIdentificarConta(), FraConta->edtPesquisa);
}

void TFrmCreditoAdicionar::Preparar()
{
    FraConta->Preparar();
}

void TFrmCreditoAdicionar::contaIdentificada()
{
    if (ValidarIdentificacao(FraConta, true)) {
        edtValor->setFocus();
        edtValor->selectAll();
    }
}

void TFrmCreditoAdicionar::Finalizar()
{
    if (!FraConta->Identificado()) {
        DialogService::erro(
            QStringLiteral("É necessário identificar uma conta antes de finalizar a operação."),
            windowTitle());
        FraConta->edtPesquisa->setFocus();
        return;
    }
    Money valor;
    if (!LerValor(valor))
        return;

    TFrmListaRecebimento recebimento(this, DmCaixaMovimentacao->Conexao());
    recebimento.Preparar(false, valor);
    if (!ExecutarRecebimento(recebimento))
        return;

    const int idConta = FraConta->IdConta();
    const int idCliente = FraConta->IdCliente();
    const QString auditoria = QStringLiteral("Cliente: ") + FraConta->ContaDescricao() +
                              QStringLiteral("\r\n") + QStringLiteral("Cartão: ") +
                              QString::number(FraConta->NumeroCartaoUtilizado()) + QStringLiteral("\r\n") +
                              QStringLiteral("Adicionado R$ ") + FormatarValorCredito(valor);
    int idMovimentacao = 0;
    EmTransacao([&] {
        idMovimentacao = DmCaixaMovimentacao->GravarMovimentacao(Abertura().IdCaixaAbertura, QString());
        DmLancamentoCredito->InserirLancamentoCredito(idConta, 0, QString(), 0, valor, 0, idMovimentacao);
        recebimento.GravarLancamentos(idMovimentacao);
        Auditar(idCliente, auditoria);
    });
    // The operation is recorded: a printer problem must not keep the screen on it.
    Reiniciar();
    ImprimirComprovante(idMovimentacao);
}

void TFrmCreditoAdicionar::Reiniciar()
{
    FraConta->Reiniciar();
    edtValor->clear();
    FraConta->edtPesquisa->setFocus();
}
