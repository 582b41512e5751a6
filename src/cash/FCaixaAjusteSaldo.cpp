#include "cash/FCaixaAjusteSaldo.h"

#include "Comum/Formatacao.h"
#include "cash/DCaixaTipoRecebimento.h"
#include "cash/UControlesCaixa.h"
#include "cash/UValorDigitado.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCaixaAjusteSaldo::TFrmCaixaAjusteSaldo(const QString &codigo, const QString &cdTipoRecebimento,
                                           const QString &nomeTipoRecebimento, QWidget *parent,
                                           T_DmModeloConexao *conexao)
    : T_FrmModelo(parent), m_codigo(codigo)
{
    setObjectName(QStringLiteral("FrmCaixaAjusteSaldo"));
    QString legenda = QStringLiteral("Ajuste de saldo");
    QString rotuloValor = QStringLiteral("Valor a ser adicionado");
    if (codigo == QLatin1String("RET")) {
        legenda = QStringLiteral("Retirada");
        rotuloValor = QStringLiteral("Valor a ser retirado");
    } else if (codigo == QLatin1String("TRF")) {
        legenda = QStringLiteral("Transferência");
        rotuloValor = QStringLiteral("Valor a ser transferido");
    }
    setWindowTitle(legenda);

    DmTipoRecebimento = new TDmCaixaTipoRecebimento(this, conexao);
    DmTipoRecebimento->FiltrarAtivosExceto(cdTipoRecebimento);
    DmTipoRecebimento->dts->open();

    auto rotulo = [this](const QString &texto, const char *nome) {
        auto *l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto caixa = [this](const char *nome, int tamanho) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0)
            e->setMaxLength(tamanho);
        return e;
    };

    QLabel *lblTipo = rotulo(QStringLiteral("Tipo de recebimento"), "lblTipoRecebimento");
    edtTipoRecebimento = caixa("edtTipoRecebimento", 0);
    edtTipoRecebimento->setText(nomeTipoRecebimento);
    QLabel *lblData = rotulo(QStringLiteral("Data da ocorrência"), "lblDataOcorrencia");
    edtDataOcorrencia = caixa("edtDataOcorrencia", 0);
    edtDataOcorrencia->setText(FormatarDataHora(QStringLiteral("dd/mm/yyyy"), platform::AppContext::today()));
    for (QLineEdit *e : {edtTipoRecebimento, edtDataOcorrencia})
        DefinirSomenteLeitura(e, true);
    lblValor = rotulo(rotuloValor, "lblValor");
    edtValor = caixa("edtValor", 20);
    edtValor->setAlignment(Qt::AlignRight);
    edtValor->setText(ValorDigitado::Formatar(Money()));
    lblValor->setBuddy(edtValor);
    QLabel *lblObservacao = rotulo(QStringLiteral("Observação"), "lblObservacao");
    edtObservacao = caixa("edtObservacao", 255);
    lblObservacao->setBuddy(edtObservacao);

    lblTipoRecebimentoDestino =
        rotulo(QStringLiteral("Tipo de recebimento destino"), "lblTipoRecebimentoDestino");
    cbxTipoRecebimentoDestino = new QComboBox(this);
    cbxTipoRecebimentoDestino->setObjectName(QStringLiteral("cbxTipoRecebimentoDestino"));
    db::DataSet *tipos = DmTipoRecebimento->dts;
    for (tipos->first(); !tipos->eof(); tipos->next())
        cbxTipoRecebimentoDestino->addItem(
            tipos->fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString(),
            tipos->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString());
    cbxTipoRecebimentoDestino->setCurrentIndex(cbxTipoRecebimentoDestino->count() > 0 ? 0 : -1);
    lblTipoRecebimentoDestino->setBuddy(cbxTipoRecebimentoDestino);

    GroupBoxCheque = new QGroupBox(QStringLiteral("Dados do cheque"), this);
    GroupBoxCheque->setObjectName(QStringLiteral("GroupBoxCheque"));
    auto *cheque = new QGridLayout(GroupBoxCheque);
    const auto campoCheque = [&](const QString &texto, const char *nome, int tamanho, int linha, int coluna,
                                 int largura = 1) {
        auto *l = new QLabel(texto, GroupBoxCheque);
        auto *e = new QLineEdit(GroupBoxCheque);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        l->setBuddy(e);
        cheque->addWidget(l, linha, coluna, 1, largura);
        cheque->addWidget(e, linha + 1, coluna, 1, largura);
        return e;
    };
    edtBanco = campoCheque(QStringLiteral("Banco"), "edtBanco", 3, 0, 0);
    edtNumeroCheque = campoCheque(QStringLiteral("Nº do cheque"), "edtNumeroCheque", 10, 0, 1);
    edtSerie = campoCheque(QStringLiteral("Série"), "edtSerie", 5, 0, 2);
    auto *lblBomPara = new QLabel(QStringLiteral("Bom para"), GroupBoxCheque);
    edtBomPara = new QDateEdit(platform::AppContext::today(), GroupBoxCheque);
    edtBomPara->setObjectName(QStringLiteral("edtBomPara"));
    edtBomPara->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtBomPara->setCalendarPopup(true);
    lblBomPara->setBuddy(edtBomPara);
    cheque->addWidget(lblBomPara, 0, 3);
    cheque->addWidget(edtBomPara, 1, 3);
    edtNomeEmissor = campoCheque(QStringLiteral("Nome do emissor"), "edtNomeEmissor", 50, 2, 0, 4);
    edtTelefoneEmissor =
        campoCheque(QStringLiteral("Telefone do emissor"), "edtTelefoneEmissor", 20, 4, 0, 2);
    edtCPFCNPJEmissor = campoCheque(QStringLiteral("CPF/CNPJ do emissor"), "edtCPFCNPJEmissor", 18, 4, 2, 2);

    btnConfirmar = new QPushButton(QStringLiteral("F5-Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmCaixaAjusteSaldo::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *campos = new QGridLayout;
    campos->addWidget(lblTipo, 0, 0);
    campos->addWidget(lblData, 0, 1);
    campos->addWidget(edtTipoRecebimento, 1, 0);
    campos->addWidget(edtDataOcorrencia, 1, 1);
    campos->addWidget(lblValor, 2, 0);
    campos->addWidget(edtValor, 3, 0);
    campos->addWidget(lblObservacao, 4, 0, 1, 2);
    campos->addWidget(edtObservacao, 5, 0, 1, 2);
    campos->addWidget(lblTipoRecebimentoDestino, 6, 0, 1, 2);
    campos->addWidget(cbxTipoRecebimentoDestino, 7, 0, 1, 2);
    campos->setColumnStretch(0, 1);
    campos->setColumnStretch(1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(GroupBoxCheque);
    layout->addStretch(1);
    layout->addLayout(botoes);

    connect(cbxTipoRecebimentoDestino, &QComboBox::currentIndexChanged, this,
            &TFrmCaixaAjusteSaldo::destinoAlterado);
    const bool transferencia = codigo == QLatin1String("TRF");
    lblTipoRecebimentoDestino->setVisible(transferencia);
    cbxTipoRecebimentoDestino->setVisible(transferencia);
    GroupBoxCheque->setVisible(transferencia);
    resize(460, transferencia ? 480 : AlturaReduzida);
    if (!transferencia)
        setFixedHeight(AlturaReduzida);
    destinoAlterado();
    edtValor->setFocus();
    edtValor->selectAll();
}

TFrmCaixaAjusteSaldo::~TFrmCaixaAjusteSaldo() = default;

QString TFrmCaixaAjusteSaldo::Observacao() const
{
    return edtObservacao->text();
}

QString TFrmCaixaAjusteSaldo::CdTipoRecebimentoDestino() const
{
    return cbxTipoRecebimentoDestino->currentData().toString();
}

TDadosCheque TFrmCaixaAjusteSaldo::DadosCheque() const
{
    TDadosCheque c;
    c.CodigoBanco = edtBanco->text().trimmed();
    c.NumeroCheque = edtNumeroCheque->text().trimmed();
    c.SerieCheque = edtSerie->text().trimmed();
    c.DataParaDeposito = QDateTime(edtBomPara->date(), QTime(0, 0));
    c.NomeTitular = edtNomeEmissor->text().trimmed();
    c.TelefoneTitular = edtTelefoneEmissor->text().trimmed();
    c.CPFCNPJTitular = edtCPFCNPJEmissor->text().trimmed();
    return c;
}

void TFrmCaixaAjusteSaldo::destinoAlterado()
{
    // The cheque can be typed only for a transfer into cheques.
    const bool cheque = CdTipoRecebimentoDestino() == QLatin1String("CHQ");
    for (QWidget *e : std::initializer_list<QWidget *>{edtBanco, edtNumeroCheque, edtSerie, edtBomPara,
                                                       edtNomeEmissor, edtTelefoneEmissor, edtCPFCNPJEmissor})
        DefinirSomenteLeitura(e, !cheque);
}

void TFrmCaixaAjusteSaldo::Confirmar()
{
    Money valor;
    QString erro;
    if (!ValorDigitado::Ler(edtValor->text(), valor, erro)) {
        DialogService::erro(erro, windowTitle());
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    if (valor.isZero()) {
        DialogService::erro(QStringLiteral("É necessário informar o valor."), windowTitle());
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    m_valor = valor;
    accept();
}

bool TFrmCaixaAjusteSaldo::TeclaPressionada(QKeyEvent *evento)
{
    if (evento->modifiers() == Qt::NoModifier || evento->modifiers() == Qt::KeypadModifier) {
        if (evento->key() == Qt::Key_F5) {
            Confirmar();
            return true;
        }
        // Enter moves on to the next box; on the last one it confirms.
        if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) &&
            !qobject_cast<QPushButton *>(focusWidget())) {
            if (focusWidget() == edtValor) {
                Money valor;
                QString erro;
                if (ValorDigitado::Ler(edtValor->text(), valor, erro))
                    edtValor->setText(ValorDigitado::Formatar(valor));
            }
            const bool ultimo = focusWidget() == edtObservacao && !cbxTipoRecebimentoDestino->isVisible();
            if (ultimo || focusWidget() == edtCPFCNPJEmissor ||
                (focusWidget() == cbxTipoRecebimentoDestino &&
                 CdTipoRecebimentoDestino() != QLatin1String("CHQ")))
                Confirmar();
            else
                focusNextChild();
            return true;
        }
    }
    return T_FrmModelo::TeclaPressionada(evento);
}
