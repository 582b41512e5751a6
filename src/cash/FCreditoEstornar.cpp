#include "cash/FCreditoEstornar.h"

#include "cash/DLancamentoCredito.h"
#include "cash/FCreditoDevolver.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "widgets/DbGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmCreditoEstornar::TFrmCreditoEstornar(QObject *dono)
    : TFrmCreditoModelo(QStringLiteral("FrmCreditoEstornar"), QStringLiteral("Estornar crédito"),
                        FuncionalidadeEstornar, qobject_cast<QWidget *>(dono))
{
    resize(760, 560);
    auto *conteudo = new QWidget(TabCredito);
    FraConta = CriarFraConta(conteudo, QStringLiteral("FraIdentificarContaCartao"));
    connect(FraConta, &TFraIdentificarContaCartao::Identificacao, this,
            &TFrmCreditoEstornar::contaIdentificada);
    dsCreditoEstornar = new db::DataSource(DmLancamentoCredito->dtsCreditoEstornar, this);
    grdCreditoEstornar = new widgets::DbGrid(dsCreditoEstornar, conteudo);
    grdCreditoEstornar->setObjectName(QStringLiteral("grdCreditoEstornar"));
    grdCreditoEstornar->setReadOnly(true);
    grdCreditoEstornar->setColumns(
        {{QStringLiteral("DataHoraMovimentacao"), QString(), 0}, {QStringLiteral("Valor"), QString(), 0}});
    auto *lblCreditos = new QLabel(QStringLiteral("Créditos que podem ser estornados"), conteudo);
    lblCreditos->setBuddy(grdCreditoEstornar);
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(FraConta);
    coluna->addWidget(lblCreditos);
    coluna->addWidget(grdCreditoEstornar, 1);
    MontarPagina(conteudo, FraConta->dtsIdentificarConta(), FraConta->edtPesquisa);
    CarregarCreditos();
}

void TFrmCreditoEstornar::Preparar()
{
    FraConta->Preparar();
}

void TFrmCreditoEstornar::CarregarCreditos()
{
    // No identified card lists nothing (no permanent card is 0).
    DmLancamentoCredito->PrepararCreditosEstornaveis(
        Abertura().IdCaixaAbertura, FraConta->Identificado() ? FraConta->NumeroCartaoUtilizado() : 0);
    DmLancamentoCredito->dtsCreditoEstornar->open();
}

void TFrmCreditoEstornar::contaIdentificada()
{
    const bool aceita = ValidarIdentificacao(FraConta, false);
    CarregarCreditos();
    if (aceita)
        grdCreditoEstornar->setFocus();
}

void TFrmCreditoEstornar::Finalizar()
{
    if (!ExigirConta(FraConta))
        return;
    db::DataSet *creditos = DmLancamentoCredito->dtsCreditoEstornar;
    if (!creditos->isActive() || creditos->isEmpty()) {
        DialogService::erro(
            QStringLiteral("É necessário selecionar uma movimentação antes de finalizar a operação."),
            windowTitle());
        return;
    }
    const int idMovimentacao = creditos->fieldByName(QStringLiteral("IdCaixaMovimentacao"))->asInteger();
    const Money valor = creditos->fieldByName(QStringLiteral("Valor"))->asMoney();

    QString justificativa;
    int idUsuarioAutorizou = 0;
    if (!Autorizar(FuncionalidadeAutorizacao, TFrmCreditoDevolver::MensagemAutorizacao, justificativa,
                   idUsuarioAutorizou))
        return;
    const int idCliente = FraConta->IdCliente();
    const QString auditoria = TextoAuditoria(FraConta, QStringLiteral("Estornado"), valor);
    const int idUsuarioEstornou = IdUsuarioLogado();
    EmTransacao([&] {
        DmLancamentoCredito->EstornarLancamentoCredito(Abertura().IdCaixaAbertura, idMovimentacao,
                                                       justificativa, idUsuarioAutorizou, idUsuarioEstornou);
        Auditar(idCliente, auditoria);
    });
    Reiniciar();
}

void TFrmCreditoEstornar::Reiniciar()
{
    FraConta->Reiniciar();
    CarregarCreditos();
    FraConta->edtPesquisa->setFocus();
}
