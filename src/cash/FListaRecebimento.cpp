#include "cash/FListaRecebimento.h"

#include "cash/DCaixaTipoRecebimento.h"
#include "cash/FChequeDados.h"
#include "cash/UControlesCaixa.h"
#include "cash/UValorDigitado.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QLineEdit *caixaValor(QWidget *dono, const char *nome)
{
    auto *e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    DefinirSomenteLeitura(e, true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(150);
    return e;
}

} // namespace

TFrmListaRecebimento::TFrmListaRecebimento(QWidget *parent, T_DmModeloConexao *conexao) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("FrmListaRecebimento"));
    setWindowTitle(QStringLiteral("Recebimento"));
    resize(760, 520);

    DmCaixaLancamento = new TDmCaixaLancamento(this, conexao);
    DmCaixaLancamento->GravacaoEmLote = true;
    DmCaixaLancamento->FiltrarPorId(0);
    DmCaixaLancamento->dts->open();
    DmCaixaTipoRecebimento = new TDmCaixaTipoRecebimento(this, conexao);
    DmCaixaTipoRecebimento->FiltrarAtivos();
    DmCaixaTipoRecebimento->dts->open();
    dsLancamento = new db::DataSource(DmCaixaLancamento->dts, this);
    dsLancamento->setObjectName(QStringLiteral("dsLancamento"));
    dsLancamento->setAutoEdit(false);

    ToolbarRecebimento = new T_FrmModeloCadastroToolbar(this);
    ToolbarRecebimento->setObjectName(QStringLiteral("ToolbarRecebimento"));
    for (QAction *a : {ToolbarRecebimento->actLocalizar, ToolbarRecebimento->actLocalizarPesquisaAnterior,
                       ToolbarRecebimento->actLocalizarPesquisaProximo, ToolbarRecebimento->actDataSetInsert,
                       ToolbarRecebimento->actDataSetEdit, ToolbarRecebimento->actDataSetPost,
                       ToolbarRecebimento->actDataSetCancel, ToolbarRecebimento->actAtualizar,
                       ToolbarRecebimento->actRelatorios, ToolbarRecebimento->actAuditoria})
        a->setVisible(false);
    ToolbarRecebimento->actDataSetDelete->setText(QStringLiteral("F3-Remover recebimento"));
    ToolbarRecebimento->actCustom1->setText(QStringLiteral("F4-Alterar dados do cheque"));
    ToolbarRecebimento->actCustom2->setText(QStringLiteral("F7-Conceder desconto"));
    ToolbarRecebimento->actCustom3->setText(QStringLiteral("F9-Finalizar"));

    lblTiposRecebimento = new QLabel(QStringLiteral("Tipos de recebimento"), this);
    lblTiposRecebimento->setObjectName(QStringLiteral("lblTiposRecebimento"));
    lstTipoRecebimento = new QListWidget(this);
    lstTipoRecebimento->setObjectName(QStringLiteral("lstTipoRecebimento"));
    lstTipoRecebimento->setFocusPolicy(Qt::NoFocus);
    db::DataSet *tipos = DmCaixaTipoRecebimento->dts;
    int numero = 0;
    for (tipos->first(); !tipos->eof(); tipos->next())
        lstTipoRecebimento->addItem(QString::number(++numero) + QStringLiteral(" - ") +
                                    tipos->fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString());
    tipos->first();
    // Eight types fit; the scroll bar comes from the ninth on.
    const int alturaLinha = lstTipoRecebimento->fontMetrics().height() + 4;
    lstTipoRecebimento->setFixedHeight(alturaLinha * 8 + 2 * lstTipoRecebimento->frameWidth() + 4);
    lstTipoRecebimento->setVerticalScrollBarPolicy(numero >= 9 ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    lstTipoRecebimento->setFixedWidth(230);

    auto *lblCodigo = new QLabel(QStringLiteral("Código"), this);
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setMaxLength(3);
    edtCodigo->setFixedWidth(70);
    edtCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edtCodigo));
    lblCodigo->setBuddy(edtCodigo);
    auto *lblValorRecebido = new QLabel(QStringLiteral("Valor recebido"), this);
    edtValorRecebido = new QLineEdit(this);
    edtValorRecebido->setObjectName(QStringLiteral("edtValorRecebido"));
    edtValorRecebido->setAlignment(Qt::AlignRight);
    edtValorRecebido->setFixedWidth(150);
    lblValorRecebido->setBuddy(edtValorRecebido);

    grdLancamento = new widgets::DbGrid(dsLancamento, this);
    grdLancamento->setObjectName(QStringLiteral("grdLancamento"));
    grdLancamento->setReadOnly(true);
    grdLancamento->setRowSelect(true);
    grdLancamento->setFocusPolicy(Qt::NoFocus);
    grdLancamento->setColumns({{QStringLiteral("NomeTipoRecebimento"), QString(), 170},
                               {QStringLiteral("Valor"), QString(), 110},
                               {QStringLiteral("_DadosChequeExibicao"), QString(), 260}});

    edtValorReceber = caixaValor(this, "edtValorReceber");
    edtValorDesconto = caixaValor(this, "edtValorDesconto");
    edtValorTotalReceber = caixaValor(this, "edtValorTotalReceber");
    edtValorRecebidoTotal = caixaValor(this, "edtValorRecebidoTotal");
    lblSaldo = new QLabel(QStringLiteral("Saldo a receber"), this);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));
    edtSaldo = caixaValor(this, "edtSaldo");
    QFont grande = edtSaldo->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    grande.setBold(true);
    edtSaldo->setFont(grande);
    QFont rotuloGrande = lblSaldo->font();
    rotuloGrande.setBold(true);
    lblSaldo->setFont(rotuloGrande);

    auto *entrada = new QGridLayout;
    entrada->addWidget(lblCodigo, 0, 0);
    entrada->addWidget(lblValorRecebido, 0, 1);
    entrada->addWidget(edtCodigo, 1, 0);
    entrada->addWidget(edtValorRecebido, 1, 1);
    entrada->setColumnStretch(2, 1);

    auto *totais = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> linhas = {
        {QStringLiteral("Valor a ser recebido"), edtValorReceber},
        {QStringLiteral("Valor do desconto"), edtValorDesconto},
        {QStringLiteral("Valor total a ser recebido"), edtValorTotalReceber},
        {QStringLiteral("Valor recebido total"), edtValorRecebidoTotal}};
    for (int i = 0; i < linhas.size(); ++i) {
        auto *l = new QLabel(linhas[i].first, this);
        l->setBuddy(linhas[i].second);
        totais->addWidget(l, i, 0);
        totais->addWidget(linhas[i].second, i, 1);
    }
    totais->addWidget(lblSaldo, linhas.size(), 0);
    totais->addWidget(edtSaldo, linhas.size(), 1);

    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(lblTiposRecebimento);
    esquerda->addWidget(lstTipoRecebimento);
    esquerda->addStretch(1);
    auto *direita = new QVBoxLayout;
    direita->addLayout(entrada);
    direita->addWidget(grdLancamento, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addLayout(totais);
    direita->addLayout(rodape);
    auto *corpo = new QHBoxLayout;
    corpo->addLayout(esquerda);
    corpo->addLayout(direita, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolbarRecebimento);
    layout->addLayout(corpo, 1);

    ToolbarRecebimento->Inicializar(-1, DmCaixaLancamento->dts, edtCodigo);
    ToolbarRecebimento->DefinirPermissaoCustom(1, -1, 0);
    ToolbarRecebimento->DefinirPermissaoCustom(3, -1, 0);
    ToolbarRecebimento->OrganizarBotoes();
    connect(ToolbarRecebimento->actCustom1, &QAction::triggered, this,
            &TFrmListaRecebimento::AlterarDadosCheque);
    connect(ToolbarRecebimento->actCustom2, &QAction::triggered, this,
            &TFrmListaRecebimento::ConcederDesconto);
    connect(ToolbarRecebimento->actCustom3, &QAction::triggered, this, &TFrmListaRecebimento::Finalizar);
    // The toolbar removes the entry first (after its question); the totals follow.
    connect(ToolbarRecebimento->actDataSetDelete, &QAction::triggered, this,
            &TFrmListaRecebimento::Recalcular);
    connect(dsLancamento, &db::DataSource::scrolled, this, &TFrmListaRecebimento::atualizarAcoes);
    connect(dsLancamento, &db::DataSource::stateChanged, this, &TFrmListaRecebimento::atualizarAcoes);

    edtCodigo->installEventFilter(this);
    edtValorRecebido->installEventFilter(this);
    Recalcular();
}

TFrmListaRecebimento::~TFrmListaRecebimento()
{
    // The data modules go before the data source: nothing may react to it any more.
    disconnect(dsLancamento, nullptr, this, nullptr);
}

void TFrmListaRecebimento::Preparar(bool permiteDesconto, const Money &valorReceber)
{
    m_permiteDesconto = permiteDesconto;
    ToolbarRecebimento->DefinirPermissaoCustom(2, permiteDesconto ? -1 : 0, 0);
    ToolbarRecebimento->OrganizarBotoes();
    m_valorReceber = valorReceber;
    Recalcular();
}

bool TFrmListaRecebimento::pendente() const
{
    return DmCaixaLancamento->dts->isEditing();
}

void TFrmListaRecebimento::atualizarAcoes()
{
    db::DataSet *d = DmCaixaLancamento->dts;
    const bool navegando = d->isActive() && !d->isEditing();
    ToolbarRecebimento->actCustom1->setEnabled(
        navegando && !d->isEmpty() &&
        d->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() == QLatin1String("CHQ"));
    ToolbarRecebimento->actCustom2->setEnabled(navegando);
    ToolbarRecebimento->actCustom3->setEnabled(navegando && !d->isEmpty() && (m_saldo.isZero() || m_troco));
}

void TFrmListaRecebimento::Recalcular()
{
    if (pendente())
        return;
    const Money total = m_valorReceber - m_desconto;
    const Money recebido = DmCaixaLancamento->SomaValores();
    m_saldo = total - recebido;
    m_troco = m_saldo.isNegative();
    edtValorReceber->setText(ValorDigitado::Formatar(m_valorReceber));
    edtValorDesconto->setText(ValorDigitado::Formatar(m_desconto));
    edtValorTotalReceber->setText(ValorDigitado::Formatar(total));
    edtValorRecebidoTotal->setText(ValorDigitado::Formatar(recebido));
    QPalette cores = edtSaldo->palette();
    if (m_troco) {
        lblSaldo->setText(QStringLiteral("TROCO"));
        edtSaldo->setText(ValorDigitado::Formatar(-m_saldo));
        edtValorRecebido->setText(ValorDigitado::Formatar(Money()));
        cores.setColor(QPalette::Text, QColor(0xb0, 0x1e, 0x1e));
    } else {
        lblSaldo->setText(QStringLiteral("Saldo a receber"));
        edtSaldo->setText(ValorDigitado::Formatar(m_saldo));
        edtValorRecebido->setText(ValorDigitado::Formatar(m_saldo));
        cores.setColor(QPalette::Text, QColor(0x1e, 0x4f, 0x9a));
    }
    edtSaldo->setPalette(cores);
    edtCodigo->clear();
    edtCodigo->setFocus();
    atualizarAcoes();
}

void TFrmListaRecebimento::CodigoInformado()
{
    const int codigo = edtCodigo->text().toInt();
    if (codigo <= 0)
        return;
    db::DataSet *d = DmCaixaLancamento->dts;
    if (pendente())
        d->cancel();
    db::DataSet *tipos = DmCaixaTipoRecebimento->dts;
    if (codigo > tipos->recordCount()) {
        DialogService::erro(
            QStringLiteral("Não foi possível localizar o tipo de recebimento com esse código."),
            windowTitle());
        edtCodigo->selectAll();
        edtCodigo->setFocus();
        return;
    }
    tipos->setRecNo(codigo);
    const QString tipo = tipos->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString();
    lstTipoRecebimento->setCurrentRow(codigo - 1);
    // Cash received in several parts is one entry.
    if (tipo == QLatin1String("DIN") && DmCaixaLancamento->TemDinheiro()) {
        d->edit();
    } else {
        d->append();
        d->fieldByName(QStringLiteral("CdTipoRecebimento"))->setValue(tipo);
        d->fieldByName(QStringLiteral("NomeTipoRecebimento"))
            ->setValue(tipos->fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString());
        d->fieldByName(QStringLiteral("CdCaixaTipoLancamento"))->setValue(CodigoLancamento::Recebimento);
    }
    edtValorRecebido->setFocus();
    edtValorRecebido->selectAll();
}

void TFrmListaRecebimento::ValorInformado()
{
    if (!pendente())
        return;
    Money valor;
    QString erro;
    if (!ValorDigitado::Ler(edtValorRecebido->text(), valor, erro)) {
        DialogService::erro(erro, windowTitle());
        edtValorRecebido->setFocus();
        edtValorRecebido->selectAll();
        return;
    }
    if (valor > Money::fromScaled(ValorMaximoCentavos * 100)) {
        DialogService::erro(QStringLiteral("O valor recebido não pode ser maior que R$ 1.000.000,00."),
                            windowTitle());
        edtValorRecebido->setFocus();
        edtValorRecebido->selectAll();
        return;
    }
    if (valor.isZero())
        return;
    db::DataSet *d = DmCaixaLancamento->dts;
    db::Field *campo = d->fieldByName(QStringLiteral("Valor"));
    const QString tipo = d->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString();
    if (tipo == QLatin1String("DIN"))
        campo->setValue(QVariant::fromValue(campo->asMoney() + valor));
    else
        campo->setValue(QVariant::fromValue(valor));
    if (tipo == QLatin1String("CHQ") && !editarCheque(valor)) {
        // The cheque was not filled in: the entry waits.
        edtValorRecebido->setFocus();
        edtValorRecebido->selectAll();
        return;
    }
    d->post();
    Recalcular();
}

bool TFrmListaRecebimento::editarCheque(const Money &valorDigitado)
{
    TDmCaixaLancamento *dm = DmCaixaLancamento;
    TFrmChequeDados cheque(this);
    cheque.Preparar(dm->DadosCheque(), dm->dts->fieldByName(QStringLiteral("Valor"))->asMoney(),
                    valorDigitado);
    const bool confirmado = cheque.exec() == QDialog::Accepted;
    // Back to this window for the keyboard, whatever the window manager does on the close.
    activateWindow();
    if (!confirmado)
        return false;
    dm->DefinirDadosCheque(cheque.DadosCheque());
    dm->dts->fieldByName(QStringLiteral("Valor"))->setValue(QVariant::fromValue(cheque.Valor()));
    return true;
}

void TFrmListaRecebimento::AlterarDadosCheque()
{
    db::DataSet *d = DmCaixaLancamento->dts;
    if (pendente() || d->isEmpty() ||
        d->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() != QLatin1String("CHQ"))
        return;
    d->edit();
    if (editarCheque(Money()))
        d->post();
    else
        d->cancel();
    Recalcular();
}

void TFrmListaRecebimento::ConcederDesconto()
{
    if (!m_permiteDesconto)
        return;
    QString texto = ValorDigitado::Formatar(m_desconto);
    const QString titulo = QStringLiteral("Conceder desconto");
    if (!DialogService::entrada(titulo, QStringLiteral("Valor do desconto"), texto))
        return;
    const QString digitado = QString(texto).replace(QLatin1Char('.'), QLatin1Char(','));
    Money desconto;
    QString erro;
    if (!ValorDigitado::Ler(digitado, desconto, erro)) {
        DialogService::erro(QStringLiteral("O valor ") + texto + QStringLiteral(" não é um valor válido."),
                            titulo);
        return;
    }
    if (desconto > m_valorReceber) {
        DialogService::erro(
            QStringLiteral("Não é possível conceder um desconto maior que o valor a ser recebido."), titulo);
        return;
    }
    m_desconto = desconto;
    Recalcular();
}

void TFrmListaRecebimento::Finalizar()
{
    atualizarAcoes();
    if (!ToolbarRecebimento->actCustom3->isEnabled())
        return;
    if (DialogService::mensagem(QStringLiteral("Deseja finalizar a movimentação?"), windowTitle(),
                                TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
        return;
    if (m_troco && DialogService::mensagem(
                       QStringLiteral("Deseja diminuir do recebimento DINHEIRO o valor de R$ ") +
                           ValorDigitado::Formatar(-m_saldo) + QStringLiteral(" referente ao troco?"),
                       windowTitle(), TipoMensagem::Aviso, mbYes | mbNo) != mrYes)
        return;
    accept();
}

QList<TRecebimento> TFrmListaRecebimento::Recebimentos() const
{
    QList<TRecebimento> lista;
    db::DataSet *d = DmCaixaLancamento->dts;
    const db::DataSet::Bookmark marca = d->bookmark();
    for (d->first(); !d->eof(); d->next()) {
        TRecebimento r;
        r.CdTipoRecebimento = d->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString();
        r.NomeTipoRecebimento = d->fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString();
        r.Valor = d->fieldByName(QStringLiteral("Valor"))->asMoney();
        r.Cheque = DmCaixaLancamento->DadosCheque();
        lista << r;
    }
    if (marca != 0 && d->bookmarkValid(marca))
        d->gotoBookmark(marca);
    return lista;
}

void TFrmListaRecebimento::GravarLancamentos(int idCaixaMovimentacao) const
{
    for (const TRecebimento &r : Recebimentos())
        DmCaixaLancamento->GravarLancamento(idCaixaMovimentacao, r.CdTipoRecebimento, false, r.Cheque,
                                            r.Valor, CodigoLancamento::Recebimento);
    if (m_troco)
        DmCaixaLancamento->GravarLancamento(idCaixaMovimentacao, QStringLiteral("DIN"), true, TDadosCheque(),
                                            m_saldo, CodigoLancamento::Recebimento);
}

bool TFrmListaRecebimento::TeclaPressionada(QKeyEvent *evento)
{
    const int tecla = evento->key();
    if (evento->modifiers() != Qt::NoModifier && evento->modifiers() != Qt::KeypadModifier)
        return T_FrmModelo::TeclaPressionada(evento);
    QAction *acao = nullptr;
    switch (tecla) {
    case Qt::Key_F3:
        acao = ToolbarRecebimento->actDataSetDelete;
        break;
    case Qt::Key_F4:
        acao = ToolbarRecebimento->actCustom1;
        break;
    case Qt::Key_F7:
        acao = ToolbarRecebimento->actCustom2;
        break;
    case Qt::Key_F9:
        acao = ToolbarRecebimento->actCustom3;
        break;
    default:
        break;
    }
    if (acao) {
        if (acao->isVisible() && acao->isEnabled())
            acao->trigger();
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        if (pendente()) {
            DmCaixaLancamento->dts->cancel();
            Recalcular();
            return true;
        }
        reject();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (focusWidget() == edtCodigo) {
            if (edtCodigo->text().isEmpty()) {
                if (!pendente() && ToolbarRecebimento->actCustom3->isEnabled())
                    Finalizar();
            } else {
                CodigoInformado();
            }
            return true;
        }
        if (focusWidget() == edtValorRecebido) {
            ValorInformado();
            return true;
        }
    }
    if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && !pendente() && focusWidget() == edtCodigo) {
        db::DataSet *d = DmCaixaLancamento->dts;
        if (tecla == Qt::Key_Up)
            d->prior();
        else
            d->next();
        return true;
    }
    return T_FrmModelo::TeclaPressionada(evento);
}
