#include "cash/FCreditoModelo.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "admin/DAuditoria.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/DLancamentoCredito.h"
#include "cash/FListaRecebimento.h"
#include "cash/UControlesCaixa.h"
#include "cash/UOperadorCaixa.h"
#include "cash/UServicosCaixa.h"
#include "cash/UValorDigitado.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "framework/FModeloAutorizarOperacao.h"
#include "framework/FModeloCadastroToolbar.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

Money valorMaximo()
{
    return Money::fromScaled(TFrmListaRecebimento::ValorMaximoCentavos * (Money::Scale / 100));
}

} // namespace

QString FormatarValorCredito(const Money &valor)
{
    return FormatarNumero(QStringLiteral(",0.00"), valor);
}

TFrmCreditoModelo::TFrmCreditoModelo(const QString &nome, const QString &legenda, int funcionalidade,
                                     QWidget *parent)
    : T_FrmModeloCadastro(parent), m_funcionalidade(funcionalidade)
{
    setObjectName(nome);
    setWindowTitle(legenda);
    m_aberturaValida = VerificarAberturaDoOperador(TextoAberturaCaixa::Operacao, legenda, m_abertura);

    DmCaixaMovimentacao = new TDmCaixaMovimentacao(this);
    DmLancamentoCredito = new TDmLancamentoCredito(this);
    ExecutarRecebimento = [](TFrmListaRecebimento &dlg) {
        return DialogService::executarJanela(&dlg) == QDialog::Accepted;
    };

    TabCredito = new QWidget;
    TabCredito->setObjectName(QStringLiteral("TabCredito"));
    PageControlCadastro->addTab(TabCredito, legenda);
    ToolbarCredito = new T_FrmModeloCadastroToolbar(TabCredito);
    ToolbarCredito->setObjectName(QStringLiteral("ToolbarCredito"));

    auto caixa = [this](const char *nome, const QString &texto) {
        auto *e = new QLineEdit(TabCredito);
        e->setObjectName(QString::fromLatin1(nome));
        e->setText(texto);
        DefinirSomenteLeitura(e, true);
        return e;
    };
    edtCaixa = caixa("edtCaixa", m_abertura.NomeCaixa);
    edtDataHoraAbertura =
        caixa("edtDataHoraAbertura",
              m_abertura.DataHoraAbertura.isValid()
                  ? FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn"), m_abertura.DataHoraAbertura)
                  : QString());
    edtUsuario = caixa("edtUsuario", m_abertura.NomeUsuario);
}

TFrmCreditoModelo::~TFrmCreditoModelo() = default;

void TFrmCreditoModelo::MontarPagina(QWidget *conteudo, db::DataSet *dataSetToolbar, QWidget *entrada,
                                     int funcionalidadeFinalizar, int nivelFinalizar)
{
    auto *cabecalho = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> caixas = {
        {QStringLiteral("Caixa"), edtCaixa},
        {QStringLiteral("Data/hora de abertura"), edtDataHoraAbertura},
        {QStringLiteral("Usuário"), edtUsuario}};
    for (int i = 0; i < caixas.size(); ++i) {
        auto *rotulo = new QLabel(caixas.at(i).first, TabCredito);
        rotulo->setBuddy(caixas.at(i).second);
        cabecalho->addWidget(rotulo, 0, i);
        cabecalho->addWidget(caixas.at(i).second, 1, i);
    }
    cabecalho->setColumnStretch(2, 1);

    auto *pagina = new QVBoxLayout(TabCredito);
    pagina->addWidget(ToolbarCredito);
    pagina->addLayout(cabecalho);
    pagina->addWidget(conteudo, 1);

    ToolbarCredito->Inicializar(m_funcionalidade, dataSetToolbar, entrada);
    ToolbarCredito->actCustom1->setText(QStringLiteral("F9-Finalizar"));
    ToolbarCredito->DefinirPermissaoCustom(1, funcionalidadeFinalizar, nivelFinalizar);
    connect(ToolbarCredito->actCustom1, &QAction::triggered, this, [this] { Finalizar(); });
    Criar();
    for (QAction *a :
         {ToolbarCredito->actLocalizar, ToolbarCredito->actLocalizarPesquisaAnterior,
          ToolbarCredito->actLocalizarPesquisaProximo, ToolbarCredito->actDataSetInsert,
          ToolbarCredito->actDataSetDelete, ToolbarCredito->actDataSetEdit, ToolbarCredito->actDataSetPost,
          ToolbarCredito->actDataSetCancel, ToolbarCredito->actAtualizar, ToolbarCredito->actRelatorios,
          ToolbarCredito->actAuditoria})
        a->setVisible(false);
    ToolbarCredito->OrganizarBotoes();
}

QWidget *TFrmCreditoModelo::CriarValor(const QString &legenda)
{
    auto *painel = new QWidget(TabCredito);
    lblValor = new QLabel(legenda, painel);
    lblValor->setObjectName(QStringLiteral("lblValor"));
    edtValor = new QLineEdit(painel);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtValor->setMaxLength(16);
    edtValor->setFixedWidth(160);
    QFont grande = edtValor->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    edtValor->setFont(grande);
    lblValor->setBuddy(edtValor);
    connect(edtValor, &QLineEdit::returnPressed, this, [this] { Finalizar(); });
    // The value is shown as money once typed.
    connect(edtValor, &QLineEdit::editingFinished, this, [this] {
        Money v;
        QString erro;
        if (!edtValor->text().trimmed().isEmpty() && ValorDigitado::Ler(edtValor->text(), v, erro))
            edtValor->setText(FormatarValorCredito(v));
    });
    auto *linha = new QHBoxLayout(painel);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(lblValor);
    linha->addWidget(edtValor);
    linha->addStretch(1);
    return painel;
}

bool TFrmCreditoModelo::LerValor(Money &valor)
{
    QString erro;
    if (!ValorDigitado::Ler(edtValor->text(), valor, erro)) {
        DialogService::erro(erro, windowTitle());
        FocarValor();
        return false;
    }
    if (valor <= Money()) {
        DialogService::erro(QStringLiteral("É necessário informar um valor antes de finalizar a operação."),
                            windowTitle());
        edtValor->setFocus();
        return false;
    }
    if (valor > valorMaximo()) {
        DialogService::erro(QStringLiteral("O valor máximo de uma operação de crédito é R$ ") +
                                FormatarValorCredito(valorMaximo()) + QStringLiteral("."),
                            windowTitle());
        FocarValor();
        return false;
    }
    return true;
}

void TFrmCreditoModelo::FocarValor()
{
    edtValor->setFocus();
    edtValor->selectAll();
}

bool TFrmCreditoModelo::ValorNoSaldo(const Money &valor, const Money &saldo, const QString &valorA,
                                     const QString &saldoDe)
{
    if (valor <= saldo)
        return true;
    DialogService::erro(QStringLiteral("O valor a ser ") + valorA + QStringLiteral(" (R$ ") +
                            FormatarValorCredito(valor) + QStringLiteral(") é maior que o saldo atual ") +
                            saldoDe + QStringLiteral(" (R$ ") + FormatarValorCredito(saldo) +
                            QStringLiteral(")."),
                        windowTitle());
    FocarValor();
    return false;
}

TFraIdentificarContaCartao *TFrmCreditoModelo::CriarFraConta(QWidget *conteudo, const QString &nome)
{
    auto *fra = new TFraIdentificarContaCartao(conteudo);
    fra->setObjectName(nome);
    fra->Iniciar_DataModules();
    return fra;
}

bool TFrmCreditoModelo::ExigirConta(TFraIdentificarContaCartao *fra)
{
    if (fra->Identificado())
        return true;
    DialogService::erro(QStringLiteral("É necessário identificar uma conta antes de finalizar a operação."),
                        windowTitle());
    fra->edtPesquisa->setFocus();
    return false;
}

void TFrmCreditoModelo::ReiniciarConta(TFraIdentificarContaCartao *fra)
{
    fra->Reiniciar();
    edtValor->clear();
    fra->edtPesquisa->setFocus();
}

bool TFrmCreditoModelo::ValidarIdentificacao(TFraIdentificarContaCartao *fra, bool exigirAtivo)
{
    const db::DataSet *conta = fra->dtsIdentificarConta();
    QString recusa;
    if (!conta || !conta->isActive() || conta->isEmpty()) {
        if (fra->UltimoNumeroInformado() < 0)
            return false;
        recusa = QStringLiteral("Nenhuma conta foi encontrada para o cartão ") +
                 QString::number(fra->UltimoNumeroInformado()) + QStringLiteral(".");
    } else if (fra->CartaoRotativoVinculadoACliente()) {
        recusa = QStringLiteral("Não é possível realizar esta operação, uma vez que o cartão rotativo está "
                                "vinculado a um cliente.");
    } else if (fra->NumeroCartaoUtilizado() == 0) {
        recusa =
            QStringLiteral("Não é possível utilizar o cartão rotativo 0 (zero) para realizar esta operação");
    } else if (exigirAtivo && !fra->ClienteAtivo()) {
        recusa = QStringLiteral("Não é possível realizar esta operação, uma vez que o cliente ") +
                 fra->ContaDescricao() + QStringLiteral(" está inativo.");
    }
    if (!recusa.isEmpty()) {
        DialogService::erro(recusa, windowTitle());
        fra->Reiniciar();
        fra->edtPesquisa->setFocus();
        return false;
    }
    return fra->IdConta() > 0;
}

bool TFrmCreditoModelo::Autorizar(int funcionalidade, const QString &mensagem, QString &justificativa,
                                  int &idUsuarioAutorizou)
{
    idUsuarioAutorizou = IdUsuarioLogado();
    const TServicosCaixa &servicos = TServicosCaixa::atual();
    if (servicos.Autorizar)
        return servicos.Autorizar(funcionalidade, mensagem, justificativa, idUsuarioAutorizou);
    T_FrmModeloAutorizarOperacao janela(this);
    return janela.Autorizar(funcionalidade, mensagem, justificativa, idUsuarioAutorizou);
}

void TFrmCreditoModelo::Auditar(int idCliente, const QString &texto)
{
    if (idCliente > 0)
        RegistrarAuditoria(QStringLiteral("TbCliente"), QStringLiteral("U"), QString::number(idCliente),
                           texto, DmCaixaMovimentacao->Conexao());
}

QString TFrmCreditoModelo::TextoAuditoria(TFraIdentificarContaCartao *fra, const QString &operacao,
                                          const Money &valor)
{
    return QStringLiteral("Cliente: ") + fra->ContaDescricao() + QStringLiteral("\r\n") +
           QStringLiteral("Cartão: ") + QString::number(fra->NumeroCartaoUtilizado()) +
           QStringLiteral("\r\n") + operacao + QStringLiteral(" R$ ") + FormatarValorCredito(valor);
}

void TFrmCreditoModelo::EmTransacao(const std::function<void()> &operacao)
{
    T_DmModeloConexao *conexao = DmCaixaMovimentacao->Conexao();
    conexao->Conexao->beginTransaction();
    try {
        operacao();
        conexao->Conexao->commit();
    } catch (...) {
        conexao->DesfazerTransacaoPendente();
        throw;
    }
}

void TFrmCreditoModelo::ImprimirComprovante(int idCaixaMovimentacao)
{
    DmCaixaMovimentacao->ImprimirComprovante(idCaixaMovimentacao, true, false);
}

int TFrmCreditoModelo::IdUsuarioLogado() const
{
    return OperadorCaixa::Atual(DmCaixaMovimentacao->Conexao()).IdUsuario;
}

void TFrmCreditoModelo::showEvent(QShowEvent *event)
{
    T_FrmModeloCadastro::showEvent(event);
    if (!m_preparado) {
        m_preparado = true;
        Preparar();
    }
}
