#include "cash/FCaixaComprovante.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "cash/UServicosCaixa.h"
#include "db/DataSet.h"
#include "framework/DImagem.h"
#include "framework/DModeloConexao.h"
#include "framework/DModeloDataset.h"
#include "printing/PCaixaImpressaoMatricial.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrmCaixaComprovante::TFrmCaixaComprovante(QWidget *parent, T_DmModeloConexao *conexao)
    : T_FrmModelo(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("FrmCaixaComprovante"));
    setWindowTitle(QStringLiteral("Comprovante de movimentação de caixa"));
    resize(560, 560);

    const TServicosCaixa &servicos = TServicosCaixa::atual();
    actReciboA4 = new QAction(QStringLiteral("F9-Recibo formato A4"), this);
    actReciboA4->setObjectName(QStringLiteral("actReciboA4"));
    actReciboMatricial = new QAction(QStringLiteral("F10-Recibo formato matricial"), this);
    actReciboMatricial->setObjectName(QStringLiteral("actReciboMatricial"));
    if (TDmImagem *imagens = TDmImagem::instancia()) {
        actReciboA4->setIcon(imagens->imlCadastro->icone(TDmImagem::imgRelatorios));
        actReciboMatricial->setIcon(imagens->imlCadastro->icone(TDmImagem::imgImprimir));
    }
    // Only what the program can print with is offered.
    actReciboA4->setVisible(bool(servicos.ExecutarRelatorio));
    actReciboMatricial->setVisible(true);
    connect(actReciboA4, &QAction::triggered, this, &TFrmCaixaComprovante::ImprimirA4);
    connect(actReciboMatricial, &QAction::triggered, this, &TFrmCaixaComprovante::ImprimirMatricial);

    auto botao = [this](QAction *acao, const char *nome) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setDefaultAction(acao);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        b->setFocusPolicy(Qt::NoFocus);
        b->setVisible(acao->isVisible());
        return b;
    };
    btnReciboA4 = botao(actReciboA4, "btnReciboA4");
    btnReciboMatricial = botao(actReciboMatricial, "btnReciboMatricial");

    lblCreditos = new QLabel(QStringLiteral("Selecione o tipo de recebimento que deseja imprimir"), this);
    lblCreditos->setObjectName(QStringLiteral("lblCreditos"));
    grdCreditos = new QTableWidget(0, 2, this);
    grdCreditos->setObjectName(QStringLiteral("grdCreditos"));
    grdCreditos->setHorizontalHeaderLabels({QStringLiteral("Conta"), QStringLiteral("Valor")});
    grdCreditos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdCreditos->verticalHeader()->setVisible(false);
    grdCreditos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCreditos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCreditos->setMaximumHeight(110);
    lblCreditos->setBuddy(grdCreditos);

    lblComprovante = new QLabel(QStringLiteral("Comprovante"), this);
    lblComprovante->setObjectName(QStringLiteral("lblComprovante"));
    memComprovante = new QPlainTextEdit(this);
    memComprovante->setObjectName(QStringLiteral("memComprovante"));
    memComprovante->setReadOnly(true);
    memComprovante->setLineWrapMode(QPlainTextEdit::NoWrap);
    memComprovante->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblComprovante->setBuddy(memComprovante);

    auto *acoes = new QHBoxLayout;
    acoes->addWidget(btnReciboA4);
    acoes->addWidget(btnReciboMatricial);
    acoes->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(acoes);
    layout->addWidget(lblCreditos);
    layout->addWidget(grdCreditos);
    layout->addWidget(lblComprovante);
    layout->addWidget(memComprovante, 1);
}

TFrmCaixaComprovante::~TFrmCaixaComprovante() = default;

void TFrmCaixaComprovante::Preparar(int idCaixaMovimentacao, bool esconderCreditos, bool pularCreditos)
{
    m_idCaixaMovimentacao = idCaixaMovimentacao;
    // The receipt as the workstation's receipt printer prints it.
    TCaixaImpressaoMatricial comprovante(true, 0, m_conexao);
    comprovante.ImprimirComprovanteCaixa(idCaixaMovimentacao, m_texto);
    memComprovante->setPlainText(m_texto);
    const QFontMetrics medida(memComprovante->font());
    memComprovante->setMinimumWidth(medida.horizontalAdvance(
        QString(comprovante.Impressora().ObterConfiguracoes().Colunas + 2, QLatin1Char('M'))));

    grdCreditos->setRowCount(0);
    if (!pularCreditos) {
        T_DmModeloDataset modulo(nullptr, m_conexao);
        db::DataSet creditos(modulo.Conexao()->Conexao);
        creditos.setSql(QStringLiteral("SELECT lcr.IdConta, lcr.Valor \r\n"
                                       "FROM   TbLancamentoCredito lcr \r\n"
                                       "WHERE  lcr.IdCaixaMovimentacao = :IdCaixaMovimentacao \r\n"
                                       "ORDER  BY lcr.IdLancamentoCredito"));
        creditos.parameters().setValue(QStringLiteral("IdCaixaMovimentacao"), idCaixaMovimentacao);
        creditos.open();
        for (creditos.first(); !creditos.eof(); creditos.next()) {
            const int r = grdCreditos->rowCount();
            grdCreditos->insertRow(r);
            grdCreditos->setItem(
                r, 0, new QTableWidgetItem(creditos.fieldByName(QStringLiteral("IdConta"))->asString()));
            auto *valor = new QTableWidgetItem(FormatarNumero(
                QStringLiteral(",0.00"), creditos.fieldByName(QStringLiteral("Valor"))->asMoney()));
            valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdCreditos->setItem(r, 1, valor);
        }
    }
    const bool semCreditos = pularCreditos || grdCreditos->rowCount() == 0;
    lblCreditos->setVisible(!semCreditos && !esconderCreditos);
    grdCreditos->setVisible(!semCreditos && !esconderCreditos);
    if (esconderCreditos) {
        lblComprovante->setVisible(false);
        memComprovante->setVisible(false);
        setFixedSize(392, 114);
    }
}

void TFrmCaixaComprovante::ImprimirA4()
{
    const TServicosCaixa &servicos = TServicosCaixa::atual();
    if (!servicos.ExecutarRelatorio)
        return;
    TLista parametros;
    parametros.Adicionar(QStringLiteral("IdCaixaMovimentacao"), m_idCaixaMovimentacao);
    servicos.ExecutarRelatorio(QStringLiteral("ComprovanteDeCaixa"), parametros);
}

void TFrmCaixaComprovante::ImprimirMatricial()
{
    const TServicosCaixa &servicos = TServicosCaixa::atual();
    if (servicos.ImprimirTextoComprovante) {
        servicos.ImprimirTextoComprovante(m_texto);
        return;
    }
    // The movement is already recorded: a printer problem only leaves the receipt unprinted, and
    // F11 prints it again.
    TCaixaImpressaoMatricial impressao(false, 0, m_conexao);
    QString nada;
    impressao.ImprimirComprovanteCaixa(m_idCaixaMovimentacao, nada);
}

void TFrmCaixaComprovante::ImprimirComprovante(int idCaixaMovimentacao, bool esconderCreditos,
                                               bool pularCreditos, T_DmModeloConexao *conexao)
{
    TFrmCaixaComprovante janela(nullptr, conexao);
    janela.Preparar(idCaixaMovimentacao, esconderCreditos, pularCreditos);
    if (LerIniInteiro(QStringLiteral("ImpressoraMatricial"), QStringLiteral("Matricial"), 1) != 0)
        janela.ImprimirMatricial();
    else
        janela.ImprimirA4();
}

bool TFrmCaixaComprovante::TeclaPressionada(QKeyEvent *evento)
{
    if (evento->modifiers() == Qt::NoModifier) {
        QAction *acao = evento->key() == Qt::Key_F9    ? actReciboA4
                        : evento->key() == Qt::Key_F10 ? actReciboMatricial
                                                       : nullptr;
        if (acao) {
            if (acao->isVisible() && acao->isEnabled())
                acao->trigger();
            return true;
        }
    }
    return T_FrmModelo::TeclaPressionada(evento);
}
