#include "cash/FCreditoAdicionar.h"

#include "cash/DCaixaMovimentacao.h"
#include "cash/DLancamentoCredito.h"
#include "cash/FListaRecebimento.h"
#include "customers/FFraIdentificarContaCartao.h"

#include <QLineEdit>
#include <QVBoxLayout>

TFrmCreditoAdicionar::TFrmCreditoAdicionar(QObject *dono)
    : TFrmCreditoModelo(QStringLiteral("FrmCreditoAdicionar"), QStringLiteral("Adicionar crédito"),
                        FuncionalidadeAdicionar, qobject_cast<QWidget *>(dono))
{
    resize(760, 460);
    auto *conteudo = new QWidget(TabCredito);
    FraConta = CriarFraConta(conteudo, QStringLiteral("FraIdentificarContaCartao"));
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
    if (ValidarIdentificacao(FraConta, true))
        FocarValor();
}

void TFrmCreditoAdicionar::Finalizar()
{
    Money valor;
    if (!ExigirConta(FraConta) || !LerValor(valor))
        return;

    TFrmListaRecebimento recebimento(this, DmCaixaMovimentacao->Conexao());
    recebimento.Preparar(false, valor);
    if (!ExecutarRecebimento(recebimento))
        return;

    const int idConta = FraConta->IdConta();
    const int idCliente = FraConta->IdCliente();
    const QString auditoria = TextoAuditoria(FraConta, QStringLiteral("Adicionado"), valor);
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
    ReiniciarConta(FraConta);
}
