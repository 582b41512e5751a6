#include "cash/FCaixa.h"

#include "Comum/Formatacao.h"
#include "cash/DCaixa.h"
#include "cash/DCaixaAbertura.h"
#include "cash/DCaixaLancamento.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/FCaixaAjusteSaldo.h"
#include "cash/FCaixaComprovante.h"
#include "cash/UControlesCaixa.h"
#include "cash/UServicosCaixa.h"
#include "cash/UValorDigitado.h"
#include "db/DataSetModel.h"
#include "db/DataSource.h"
#include "framework/DImagem.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel *rotulo(QWidget *dono, const QString &texto, QWidget *parceiro, const char *nome = nullptr)
{
    auto *l = new QLabel(texto, dono);
    if (nome)
        l->setObjectName(QString::fromLatin1(nome));
    l->setBuddy(parceiro);
    return l;
}

void icone(QAction *acao, int imagem)
{
    if (TDmImagem *imagens = TDmImagem::instancia())
        acao->setIcon(imagens->imlCadastro->icone(imagem));
}

const QString Atencao = QStringLiteral("ATENÇÃO");
// The screen's first size.
constexpr int LarguraInicial = 860;
constexpr int AlturaInicial = 600;

} // namespace

QSize TFrmCaixa::sizeHint() const
{
    return T_FrmModeloCadastro::sizeHint().expandedTo(QSize(LarguraInicial, AlturaInicial));
}

TFrmCaixa::TFrmCaixa(QWidget *parent, T_DmModeloConexao *conexao)
    : T_FrmModeloCadastro(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("FrmCaixa"));
    setWindowTitle(QStringLiteral("Controle de caixa"));
    resize(LarguraInicial, AlturaInicial);
    m_operador = OperadorCaixa::Atual(conexao);

    // --- "Abertura e fechamento" -----------------------------------------------------------------
    DmCaixa = new TDmCaixa(this, conexao);
    DmCaixa->FiltrarDisponiveis();
    DmCaixa->dts->open();
    dsCaixa = new db::DataSource(DmCaixa->dts, this);
    dsCaixa->setObjectName(QStringLiteral("dsCaixa"));
    dsCaixa->setAutoEdit(false);
    DmCaixaAbertura = new TDmCaixaAbertura(this, conexao);
    DmCaixaAbertura->VincularSaldosAoCaixa(dsCaixa);
    DmCaixaAbertura->dtsSaldo->open();
    dsSaldo = new db::DataSource(DmCaixaAbertura->dtsSaldo, this);
    dsSaldo->setObjectName(QStringLiteral("dsSaldo"));
    dsSaldo->setAutoEdit(false);

    TabAberturaFechamento = new QWidget;
    TabAberturaFechamento->setObjectName(QStringLiteral("TabAberturaFechamento"));
    PageControlCadastro->addTab(TabAberturaFechamento, QStringLiteral("Abertura e fechamento"));
    ToolbarCaixa = new T_FrmModeloCadastroToolbar(TabAberturaFechamento);
    ToolbarCaixa->setObjectName(QStringLiteral("ToolbarCaixa"));

    grdCaixa = new widgets::DbGrid(dsCaixa, TabAberturaFechamento);
    grdCaixa->setObjectName(QStringLiteral("grdCaixa"));
    grdCaixa->setReadOnly(true);
    grdCaixa->setRowSelect(true);
    grdCaixa->setColumns({{QStringLiteral("NomeCaixa"), QString(), 200}});
    grdCaixa->setFixedWidth(240);
    QLabel *lblCaixas =
        rotulo(TabAberturaFechamento, QStringLiteral("Caixas disponíveis"), grdCaixa, "lblCaixas");

    GroupBoxDetalhamento =
        new QGroupBox(QStringLiteral("Detalhamento de abertura e fechamento"), TabAberturaFechamento);
    GroupBoxDetalhamento->setObjectName(QStringLiteral("GroupBoxDetalhamento"));
    edtDataHoraAbertura =
        new widgets::DbEdit(dsCaixa, QStringLiteral("DataHoraAbertura"), GroupBoxDetalhamento);
    edtDataHoraAbertura->setObjectName(QStringLiteral("edtDataHoraAbertura"));
    edtDataHoraFechamento =
        new widgets::DbEdit(dsCaixa, QStringLiteral("_DataHoraFechamento"), GroupBoxDetalhamento);
    edtDataHoraFechamento->setObjectName(QStringLiteral("edtDataHoraFechamento"));
    edtUsuarioAbertura = new widgets::DbEdit(dsCaixa, QStringLiteral("NomeUsuario"), GroupBoxDetalhamento);
    edtUsuarioAbertura->setObjectName(QStringLiteral("edtUsuarioAbertura"));
    for (widgets::DbEdit *e : {edtDataHoraAbertura, edtDataHoraFechamento, edtUsuarioAbertura}) {
        e->setDataReadOnly(true);
        DefinirSomenteLeitura(e, true);
    }
    edtSaldoInicial = new QLineEdit(GroupBoxDetalhamento);
    edtSaldoInicial->setObjectName(QStringLiteral("edtSaldoInicial"));
    edtSaldoAtual = new QLineEdit(GroupBoxDetalhamento);
    edtSaldoAtual->setObjectName(QStringLiteral("edtSaldoAtual"));
    for (QLineEdit *e : {edtSaldoInicial, edtSaldoAtual}) {
        DefinirSomenteLeitura(e, true);
        e->setAlignment(Qt::AlignRight);
    }
    auto *detalhe = new QGridLayout(GroupBoxDetalhamento);
    detalhe->addWidget(
        rotulo(GroupBoxDetalhamento, QStringLiteral("Data e hora de abertura"), edtDataHoraAbertura), 0, 0);
    detalhe->addWidget(
        rotulo(GroupBoxDetalhamento, QStringLiteral("Data e hora de fechamento"), edtDataHoraFechamento), 0,
        1);
    detalhe->addWidget(edtDataHoraAbertura, 1, 0);
    detalhe->addWidget(edtDataHoraFechamento, 1, 1);
    detalhe->addWidget(
        rotulo(GroupBoxDetalhamento, QStringLiteral("Usuário da abertura"), edtUsuarioAbertura), 2, 0, 1, 2);
    detalhe->addWidget(edtUsuarioAbertura, 3, 0, 1, 2);
    detalhe->addWidget(rotulo(GroupBoxDetalhamento, QStringLiteral("Saldo inicial"), edtSaldoInicial), 4, 0);
    detalhe->addWidget(rotulo(GroupBoxDetalhamento, QStringLiteral("Saldo atual"), edtSaldoAtual), 4, 1);
    detalhe->addWidget(edtSaldoInicial, 5, 0);
    detalhe->addWidget(edtSaldoAtual, 5, 1);

    grdSaldo = new widgets::DbGrid(dsSaldo, TabAberturaFechamento);
    grdSaldo->setObjectName(QStringLiteral("grdSaldo"));
    grdSaldo->setReadOnly(true);
    grdSaldo->setRowSelect(true);
    grdSaldo->setColumns({{QStringLiteral("NomeTipoRecebimento"), QString(), 170},
                          {QStringLiteral("SaldoInicial"), QString(), 110},
                          {QStringLiteral("TotalMovimentado"), QString(), 140},
                          {QStringLiteral("SaldoAtual"), QString(), 110}});
    QLabel *lblSaldo =
        rotulo(TabAberturaFechamento, QStringLiteral("Detalhamento do saldo do caixa selecionado"), grdSaldo,
               "lblSaldo");

    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(lblCaixas);
    esquerda->addWidget(grdCaixa, 1);
    auto *direita = new QVBoxLayout;
    direita->addWidget(GroupBoxDetalhamento);
    direita->addWidget(lblSaldo);
    direita->addWidget(grdSaldo, 1);
    auto *corpo = new QHBoxLayout;
    corpo->addLayout(esquerda);
    corpo->addLayout(direita, 1);
    auto *pagina = new QVBoxLayout(TabAberturaFechamento);
    pagina->addWidget(ToolbarCaixa);
    pagina->addLayout(corpo, 1);

    for (QAction *a :
         {ToolbarCaixa->actLocalizar, ToolbarCaixa->actLocalizarPesquisaAnterior,
          ToolbarCaixa->actLocalizarPesquisaProximo, ToolbarCaixa->actDataSetInsert,
          ToolbarCaixa->actDataSetDelete, ToolbarCaixa->actDataSetEdit, ToolbarCaixa->actDataSetPost,
          ToolbarCaixa->actDataSetCancel, ToolbarCaixa->actAtualizar, ToolbarCaixa->actAuditoria})
        a->setVisible(false);
    ToolbarCaixa->actRelatorios->setVisible(true);
    ToolbarCaixa->Inicializar(Funcionalidade, DmCaixa->dts, grdCaixa);
    ToolbarCaixa->actCustom1->setText(QStringLiteral("F2-Abrir caixa"));
    ToolbarCaixa->actCustom2->setText(QStringLiteral("F3-Adicionar/Remover créditos"));
    ToolbarCaixa->actCustom3->setText(QStringLiteral("F4-Ajustar saldo"));
    ToolbarCaixa->actCustom4->setText(QStringLiteral("F6-Retirada"));
    ToolbarCaixa->actCustom5->setText(QStringLiteral("F7-Transferência"));
    icone(ToolbarCaixa->actCustom3, TDmImagem::imgEditar);
    icone(ToolbarCaixa->actCustom4, TDmImagem::imgExportar);
    icone(ToolbarCaixa->actCustom5, TDmImagem::imgOperacoes);
    ToolbarCaixa->DefinirPermissaoCustom(1, Funcionalidade, 2);
    ToolbarCaixa->DefinirPermissaoCustom(3, OperadorCaixa::FuncAjustarSaldo, 2);
    ToolbarCaixa->DefinirPermissaoCustom(4, OperadorCaixa::FuncRetirada, 2);
    ToolbarCaixa->DefinirPermissaoCustom(5, OperadorCaixa::FuncTransferencia, 2);
    connect(ToolbarCaixa->actCustom1, &QAction::triggered, this, &TFrmCaixa::AbrirFecharCaixa);
    connect(ToolbarCaixa->actCustom3, &QAction::triggered, this,
            [this] { AjustarSaldo(CodigoLancamento::Ajuste); });
    connect(ToolbarCaixa->actCustom4, &QAction::triggered, this,
            [this] { AjustarSaldo(CodigoLancamento::Retirada); });
    connect(ToolbarCaixa->actCustom5, &QAction::triggered, this,
            [this] { AjustarSaldo(CodigoLancamento::Transferencia); });
    connect(dsCaixa, &db::DataSource::scrolled, this, [this] {
        atualizarSaldos();
        AtualizarAcoes();
    });
    connect(dsCaixa, &db::DataSource::layoutChanged, this, [this] {
        atualizarSaldos();
        AtualizarAcoes();
    });
    connect(dsSaldo, &db::DataSource::scrolled, this, &TFrmCaixa::AtualizarAcoes);

    // --- "Movimentações" ---------------------------------------------------------------------------
    DmCaixaPesquisa = new TDmCaixa(this, conexao);
    DmAberturaMovimentacao = new TDmCaixaAbertura(this, conexao);
    DmCaixaMovimentacao = new TDmCaixaMovimentacao(this, conexao);
    DmCaixaLancamento = new TDmCaixaLancamento(this, conexao);
    dsAbertura = new db::DataSource(DmAberturaMovimentacao->dts, this);
    dsAbertura->setObjectName(QStringLiteral("dsAbertura"));
    dsMovimentacao = new db::DataSource(DmCaixaMovimentacao->dts, this);
    dsMovimentacao->setObjectName(QStringLiteral("dsMovimentacao"));
    dsLancamento = new db::DataSource(DmCaixaLancamento->dts, this);
    dsLancamento->setObjectName(QStringLiteral("dsLancamento"));
    for (db::DataSource *d : {dsAbertura, dsMovimentacao, dsLancamento})
        d->setAutoEdit(false);
    DmCaixaMovimentacao->VincularAAbertura(dsAbertura);
    DmCaixaLancamento->VincularAMovimentacao(dsMovimentacao);

    TabMovimentacoes = new QWidget;
    TabMovimentacoes->setObjectName(QStringLiteral("TabMovimentacoes"));
    PageControlCadastro->addTab(TabMovimentacoes, QStringLiteral("Movimentações"));
    ToolbarMovimentacao = new T_FrmModeloCadastroToolbar(TabMovimentacoes);
    ToolbarMovimentacao->setObjectName(QStringLiteral("ToolbarMovimentacao"));

    auto *filtros = new QGroupBox(QStringLiteral("Pesquisa"), TabMovimentacoes);
    filtros->setObjectName(QStringLiteral("GroupBoxPesquisa"));
    cbxCaixa = new QComboBox(filtros);
    cbxCaixa->setObjectName(QStringLiteral("cbxCaixa"));
    cbxCaixa->setMinimumWidth(220);
    edtDataAberturaInicial = new QDateEdit(filtros);
    edtDataAberturaInicial->setObjectName(QStringLiteral("edtDataAberturaInicial"));
    edtDataAberturaFinal = new QDateEdit(filtros);
    edtDataAberturaFinal->setObjectName(QStringLiteral("edtDataAberturaFinal"));
    for (QDateEdit *d : {edtDataAberturaInicial, edtDataAberturaFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto *grade = new QGridLayout(filtros);
    grade->addWidget(rotulo(filtros, QStringLiteral("Caixa"), cbxCaixa), 0, 0);
    grade->addWidget(rotulo(filtros, QStringLiteral("Data de abertura incial"), edtDataAberturaInicial), 0,
                     1);
    grade->addWidget(rotulo(filtros, QStringLiteral("Data de abertura final"), edtDataAberturaFinal), 0, 2);
    grade->addWidget(cbxCaixa, 1, 0);
    grade->addWidget(edtDataAberturaInicial, 1, 1);
    grade->addWidget(edtDataAberturaFinal, 1, 2);
    grade->setColumnStretch(3, 1);

    grdAbertura = new widgets::DbGrid(dsAbertura, TabMovimentacoes);
    grdAbertura->setObjectName(QStringLiteral("grdAbertura"));
    grdAbertura->setColumns({{QStringLiteral("DataHoraAbertura"), QString(), 150},
                             {QStringLiteral("NomeUsuario"), QString(), 170},
                             {QStringLiteral("DataHoraFechamento"), QString(), 160}});
    grdMovimentacao = new widgets::DbGrid(dsMovimentacao, TabMovimentacoes);
    grdMovimentacao->setObjectName(QStringLiteral("grdMovimentacao"));
    grdMovimentacao->setColumns({{QStringLiteral("IdCaixaMovimentacao"), QString(), 130},
                                 {QStringLiteral("DataHoraMovimentacao"), QString(), 150},
                                 {QStringLiteral("Observacao"), QString(), 300}});
    // A reversed movement is drawn in red.
    grdMovimentacao->dataModel()->setStyleFunction(
        [](const db::DataSet &d, int linha, const db::Field *, int papel) -> QVariant {
            if (papel != Qt::ForegroundRole)
                return {};
            const db::Field *situacao = d.findField(QStringLiteral("SitEstorno"));
            if (situacao && d.valueAt(linha, situacao->index()).toInt() > 0)
                return QColor(Qt::red);
            return {};
        });
    grdLancamento = new widgets::DbGrid(dsLancamento, TabMovimentacoes);
    grdLancamento->setObjectName(QStringLiteral("grdLancamento"));
    grdLancamento->setColumns({{QStringLiteral("_NomeCaixaTipoLancamento"), QString(), 130},
                               {QStringLiteral("NomeTipoRecebimento"), QString(), 150},
                               {QStringLiteral("Valor"), QString(), 100},
                               {QStringLiteral("_DadosChequeExibicao"), QString(), 260}});
    for (widgets::DbGrid *g : {grdAbertura, grdMovimentacao, grdLancamento}) {
        g->setReadOnly(true);
        g->setRowSelect(true);
    }
    memObservacao = new widgets::DbMemo(dsMovimentacao, QStringLiteral("Observacao"), TabMovimentacoes);
    memObservacao->setObjectName(QStringLiteral("memObservacao"));
    memObservacao->setDataReadOnly(true);
    memObservacao->setReadOnly(true);
    memObservacao->setFixedHeight(48);

    auto *mov = new QVBoxLayout(TabMovimentacoes);
    mov->addWidget(ToolbarMovimentacao);
    mov->addWidget(filtros);
    mov->addWidget(
        rotulo(TabMovimentacoes, QStringLiteral("Aberturas do caixa"), grdAbertura, "lblAberturas"));
    mov->addWidget(grdAbertura, 2);
    mov->addWidget(
        rotulo(TabMovimentacoes, QStringLiteral("Movimentações"), grdMovimentacao, "lblMovimentacoes"));
    mov->addWidget(grdMovimentacao, 3);
    mov->addWidget(rotulo(TabMovimentacoes, QStringLiteral("Lançamentos da movimentação"), grdLancamento,
                          "lblLancamentos"));
    mov->addWidget(grdLancamento, 2);
    mov->addWidget(rotulo(TabMovimentacoes, QStringLiteral("Observação"), memObservacao, "lblObservacao"));
    mov->addWidget(memObservacao);

    for (QAction *a :
         {ToolbarMovimentacao->actLocalizarPesquisaAnterior, ToolbarMovimentacao->actLocalizarPesquisaProximo,
          ToolbarMovimentacao->actDataSetInsert, ToolbarMovimentacao->actDataSetDelete,
          ToolbarMovimentacao->actDataSetEdit, ToolbarMovimentacao->actDataSetPost,
          ToolbarMovimentacao->actDataSetCancel, ToolbarMovimentacao->actAtualizar,
          ToolbarMovimentacao->actAuditoria})
        a->setVisible(false);
    ToolbarMovimentacao->actLocalizar->setVisible(true);
    ToolbarMovimentacao->actRelatorios->setVisible(true);
    ToolbarMovimentacao->Inicializar(Funcionalidade, DmCaixaMovimentacao->dts, grdMovimentacao);
    ToolbarMovimentacao->actCustom1->setText(QStringLiteral("Estornar movimentação"));
    ToolbarMovimentacao->actCustom2->setText(QStringLiteral("F11-2ª via do comprovante"));
    icone(ToolbarMovimentacao->actCustom1, TDmImagem::imgCancelar);
    icone(ToolbarMovimentacao->actCustom2, TDmImagem::imgImprimir);
    ToolbarMovimentacao->DefinirPermissaoCustom(1, Funcionalidade, 2);
    ToolbarMovimentacao->DefinirPermissaoCustom(2, -1, 0);
    // The search of this page is the period of the register's openings.
    disconnect(ToolbarMovimentacao->actLocalizar, &QAction::triggered, ToolbarMovimentacao, nullptr);
    connect(ToolbarMovimentacao->actLocalizar, &QAction::triggered, this, &TFrmCaixa::PesquisarMovimentacoes);
    connect(ToolbarMovimentacao->actCustom1, &QAction::triggered, this, &TFrmCaixa::EstornarMovimentacao);
    connect(ToolbarMovimentacao->actCustom2, &QAction::triggered, this, &TFrmCaixa::SegundaViaComprovante);
    for (db::DataSource *d : {dsAbertura, dsMovimentacao, dsLancamento}) {
        connect(d, &db::DataSource::scrolled, this, &TFrmCaixa::atualizarAcoesMovimentacao);
        connect(d, &db::DataSource::layoutChanged, this, &TFrmCaixa::atualizarAcoesMovimentacao);
    }

    Criar();
    atualizarSaldos();
    AtualizarAcoes();
    if (DmCaixa->dts->isEmpty())
        DialogService::mensagem(
            QStringLiteral(
                "Para utilização do caixa, é necessário haver pelo menos um usuário de caixa e um tipo de "
                "recebimento cadastrados ou o usuário do sistema ser supervisor de caixa."),
            Atencao, TipoMensagem::Aviso);
}

TFrmCaixa::~TFrmCaixa()
{
    // The data modules go before the data sources: nothing may react to them any more.
    for (db::DataSource *d : {dsCaixa, dsSaldo, dsAbertura, dsMovimentacao, dsLancamento})
        disconnect(d, nullptr, this, nullptr);
}

void TFrmCaixa::atualizarSaldos()
{
    if (m_atualizando)
        return;
    m_atualizando = true;
    auto fim = qScopeGuard([this] { m_atualizando = false; });
    const bool caixa = DmCaixa->dts->isActive() && !DmCaixa->dts->isEmpty();
    edtSaldoInicial->setText(caixa ? ValorDigitado::Formatar(DmCaixaAbertura->SomaSaldoInicial())
                                   : QString());
    edtSaldoAtual->setText(caixa ? ValorDigitado::Formatar(DmCaixaAbertura->SomaSaldoAtual()) : QString());
}

void TFrmCaixa::AtualizarAcoes()
{
    if (m_atualizando)
        return;
    db::DataSet *c = DmCaixa->dts;
    const bool existe = c->isActive() && !c->isEmpty();
    const bool aberto = existe && !c->fieldByName(QStringLiteral("DataHoraAbertura"))->isNull() &&
                        c->fieldByName(QStringLiteral("DataHoraFechamento"))->isNull();
    const int abridor = existe ? c->fieldByName(QStringLiteral("IdUsuarioAbertura"))->asInteger() : 0;
    QAction *abrirFechar = ToolbarCaixa->actCustom1;
    abrirFechar->setText(aberto ? QStringLiteral("F5-Fechar caixa") : QStringLiteral("F2-Abrir caixa"));
    icone(abrirFechar, aberto ? TDmImagem::imgFechar : TDmImagem::imgDinheiro);
    const bool supervisor = OperadorCaixa::TipoAcesso(OperadorCaixa::FuncSupervisorCaixa) >= 2;
    bool permitido = false;
    if (existe) {
        if (supervisor)
            permitido = true;
        else if (!aberto)
            permitido = DmCaixa->OperadorEhUsuarioDoCaixa(
                c->fieldByName(QStringLiteral("IdCaixa"))->asInteger(), m_operador.IdUsuario);
        else
            permitido = abridor == m_operador.IdUsuario;
    }
    abrirFechar->setEnabled(permitido);

    const bool doOperador = aberto && abridor == m_operador.IdUsuario;
    db::DataSet *s = DmCaixaAbertura->dtsSaldo;
    const bool linha = s->isActive() && !s->isEmpty();
    const QString tipo = linha ? s->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() : QString();
    const bool positivo = linha && s->fieldByName(QStringLiteral("SaldoAtual"))->asMoney() > Money();
    ToolbarCaixa->actCustom2->setEnabled(doOperador);
    ToolbarCaixa->actRelatorios->setEnabled(doOperador);
    ToolbarCaixa->actCustom3->setEnabled(doOperador && linha && tipo != QLatin1String("CHQ"));
    ToolbarCaixa->actCustom4->setEnabled(doOperador && positivo);
    ToolbarCaixa->actCustom5->setEnabled(doOperador && positivo && tipo != QLatin1String("CHQ"));
}

void TFrmCaixa::AbrirFecharCaixa()
{
    db::DataSet *c = DmCaixa->dts;
    if (!c->isActive() || c->isEmpty())
        return;
    const QString nome = c->fieldByName(QStringLiteral("NomeCaixa"))->asString();
    const int idCaixa = c->fieldByName(QStringLiteral("IdCaixa"))->asInteger();
    const bool abrir = ToolbarCaixa->actCustom1->text().contains(QLatin1String("F2"));
    const QString pergunta =
        abrir ? QStringLiteral("Confirma a abertura do caixa ") + nome + QLatin1Char('?')
              : QStringLiteral("Confirma o fechamento do caixa ") + nome + QLatin1Char('?');
    if (DialogService::mensagem(pergunta, Atencao, TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
        return;
    if (abrir)
        DmCaixaAbertura->AbrirCaixa(c->fieldByName(QStringLiteral("IdCaixaAbertura"))->value(), idCaixa);
    else
        DmCaixaAbertura->FecharCaixa(idCaixa);
    DmCaixa->Atualizar();
    atualizarSaldos();
    AtualizarAcoes();
    const TServicosCaixa &servicos = TServicosCaixa::atual();
    if (!c->fieldByName(QStringLiteral("DataHoraFechamento"))->isNull() && servicos.ExecutarRelatorio &&
        DialogService::mensagem(
            QStringLiteral("Deseja imprimir o relatório Relação de movimentações por abertura de "
                           "caixa do caixa?"),
            windowTitle(), TipoMensagem::Informacao, mbYes | mbNo) == mrYes) {
        const QDateTime abertura = c->fieldByName(QStringLiteral("DataHoraAbertura"))->asDateTime();
        TLista parametros;
        parametros.Adicionar(QStringLiteral("IdCaixa"), idCaixa);
        parametros.Adicionar(QStringLiteral("IdCaixaAbertura"),
                             c->fieldByName(QStringLiteral("IdCaixaAbertura"))->value());
        parametros.Adicionar(QStringLiteral("DateEditDataInicio"), abertura);
        parametros.Adicionar(QStringLiteral("DateEditDataFinal"), abertura);
        servicos.ExecutarRelatorio(QStringLiteral("RelacaoMovimentacoesCaixaEstoque"), parametros);
    }
}

void TFrmCaixa::AjustarSaldo(const QString &codigo)
{
    db::DataSet *s = DmCaixaAbertura->dtsSaldo;
    if (!s->isActive() || s->isEmpty())
        return;
    const QString tipo = s->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString();
    TFrmCaixaAjusteSaldo dialogo(
        codigo, tipo, s->fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString(), this, m_conexao);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    TAjusteSaldo ajuste;
    ajuste.IdCaixaAbertura = s->fieldByName(QStringLiteral("IdCaixaAbertura"))->asInteger();
    ajuste.CdCaixaTipoLancamento = codigo;
    ajuste.CdTipoRecebimentoOrigem = tipo;
    ajuste.CdTipoRecebimentoDestino = dialogo.CdTipoRecebimentoDestino();
    ajuste.Observacao = dialogo.Observacao();
    ajuste.Valor = dialogo.Valor();
    static_cast<TDadosCheque &>(ajuste) = dialogo.DadosCheque();
    const int movimentacao = DmCaixaAbertura->AjustarSaldo(ajuste);
    atualizarSaldos();
    AtualizarAcoes();
    DmCaixaMovimentacao->ImprimirComprovante(movimentacao, true, true);
}

// --- "Movimentações" -------------------------------------------------------------------------------

void TFrmCaixa::MudancaPagina()
{
    T_FrmModeloCadastro::MudancaPagina();
    if (PageControlCadastro->currentWidget() == TabMovimentacoes)
        prepararMovimentacoes();
}

void TFrmCaixa::prepararMovimentacoes()
{
    if (m_movimentacoesPreparadas)
        return;
    m_movimentacoesPreparadas = true;
    DmCaixaPesquisa->FiltrarDisponiveis();
    DmCaixaPesquisa->dts->open();
    cbxCaixa->clear();
    db::DataSet *p = DmCaixaPesquisa->dts;
    for (p->first(); !p->eof(); p->next())
        cbxCaixa->addItem(p->fieldByName(QStringLiteral("NomeCaixa"))->asString(),
                          p->fieldByName(QStringLiteral("IdCaixa"))->asInteger());
    db::DataSet *c = DmCaixa->dts;
    QDate dia = platform::AppContext::today();
    if (c->isActive() && !c->isEmpty()) {
        cbxCaixa->setCurrentIndex(cbxCaixa->findData(c->fieldByName(QStringLiteral("IdCaixa"))->asInteger()));
        const db::Field *abertura = c->fieldByName(QStringLiteral("DataHoraAbertura"));
        if (!abertura->isNull())
            dia = abertura->asDate();
    }
    edtDataAberturaInicial->setDate(dia);
    edtDataAberturaFinal->setDate(dia);
    atualizarAcoesMovimentacao();
}

void TFrmCaixa::PesquisarMovimentacoes()
{
    prepararMovimentacoes();
    if (cbxCaixa->currentIndex() < 0)
        return;
    DmAberturaMovimentacao->FiltrarPorCaixaEPeriodo(
        cbxCaixa->currentData().toInt(), edtDataAberturaInicial->date(), edtDataAberturaFinal->date());
    DmAberturaMovimentacao->dts->open();
    DmCaixaMovimentacao->dts->open();
    DmCaixaLancamento->dts->open();
    // The latest opening first in view.
    DmAberturaMovimentacao->dts->last();
    atualizarAcoesMovimentacao();
}

void TFrmCaixa::atualizarAcoesMovimentacao()
{
    db::DataSet *a = DmAberturaMovimentacao->dts;
    db::DataSet *m = DmCaixaMovimentacao->dts;
    const bool movimento = m->isActive() && !m->isEmpty();
    const bool estornado = movimento && m->fieldByName(QStringLiteral("SitEstorno"))->asInteger() > 0;
    const bool aberta =
        a->isActive() && !a->isEmpty() && a->fieldByName(QStringLiteral("DataHoraFechamento"))->isNull() &&
        a->fieldByName(QStringLiteral("IdUsuarioAbertura"))->asInteger() == m_operador.IdUsuario;
    ToolbarMovimentacao->actCustom1->setEnabled(movimento && aberta && !estornado);
    ToolbarMovimentacao->actCustom2->setEnabled(movimento && !estornado);
}

void TFrmCaixa::EstornarMovimentacao()
{
    db::DataSet *m = DmCaixaMovimentacao->dts;
    db::DataSet *a = DmAberturaMovimentacao->dts;
    if (!m->isActive() || m->isEmpty())
        return;
    db::DataSet *l = DmCaixaLancamento->dts;
    if (l->isActive() && !l->isEmpty()) {
        const QString codigo = l->fieldByName(QStringLiteral("CdCaixaTipoLancamento"))->asString();
        if (codigo == CodigoLancamento::Recebimento || codigo == CodigoLancamento::Devolucao) {
            DialogService::erro(
                QStringLiteral("Não é permitido o estorno de movimentação de venda, adição de crédito "
                               "e devoluções. Entre em contato com o suporte técnico."),
                windowTitle());
            return;
        }
    }
    const int id = m->fieldByName(QStringLiteral("IdCaixaMovimentacao"))->asInteger();
    const QString pergunta =
        QStringLiteral("A movimentação ") + FormatarNumero(QStringLiteral("#,###"), qint64(id)) +
        QStringLiteral(" realizada em ") +
        FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                         m->fieldByName(QStringLiteral("DataHoraMovimentacao"))->asDateTime()) +
        QStringLiteral(" será estornada agora. Confirma?");
    if (DialogService::mensagem(pergunta, Atencao, TipoMensagem::Aviso, mbYes | mbNo, mrNo) != mrYes)
        return;
    int autorizador = m_operador.IdUsuario;
    if (OperadorCaixa::TipoAcesso(OperadorCaixa::FuncSupervisorCaixa) <= 0) {
        QString justificativa;
        if (!DmCaixaMovimentacao->AutorizarEstorno(autorizador, justificativa))
            return;
    }
    DmCaixaMovimentacao->Estornar(id, a->fieldByName(QStringLiteral("IdUsuarioAbertura"))->asInteger(),
                                  autorizador);
    DmAberturaMovimentacao->Atualizar();
    T_DmModeloDataset::AtualizarDataSet(DmCaixaMovimentacao->dts);
    m->locate(QStringLiteral("IdCaixaMovimentacao"), id);
    atualizarSaldos();
    AtualizarAcoes();
    atualizarAcoesMovimentacao();
}

void TFrmCaixa::SegundaViaComprovante()
{
    db::DataSet *m = DmCaixaMovimentacao->dts;
    if (!m->isActive() || m->isEmpty() || m->fieldByName(QStringLiteral("SitEstorno"))->asInteger() > 0)
        return;
    TFrmCaixaComprovante comprovante(this, m_conexao);
    comprovante.Preparar(m->fieldByName(QStringLiteral("IdCaixaMovimentacao"))->asInteger(), false, false);
    comprovante.exec();
}
