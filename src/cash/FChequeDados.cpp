#include "cash/FChequeDados.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "cash/UValorDigitado.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *caixa(QWidget *dono, const char *nome, int tamanho, int largura = 0)
{
    auto *e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    if (largura > 0)
        e->setFixedWidth(largura);
    return e;
}

QLabel *rotulo(QWidget *dono, const QString &texto, QWidget *parceiro = nullptr)
{
    auto *l = new QLabel(texto, dono);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    if (parceiro)
        l->setBuddy(parceiro);
    return l;
}

} // namespace

TFrmChequeDados::TFrmChequeDados(QWidget *parent) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("FrmChequeDados"));
    setWindowTitle(QStringLiteral("Dados do cheque"));

    auto *cheque = new QFrame(this);
    cheque->setObjectName(QStringLiteral("PanelCheque"));
    cheque->setFrameShape(QFrame::StyledPanel);
    cheque->setStyleSheet(QStringLiteral(
        "#PanelCheque { background: #eef5ec; border: 1px solid #8aa88a; border-radius: 6px; } "
        "QLabel { color: #2f4f2f; } "
        "QLabel#lblExtenso1, QLabel#lblExtenso2, QLabel#lblFavorecido { border: none; "
        "border-bottom: 1px solid #5f7f5f; font-style: italic; min-height: 20px; } "
        "QLabel#lblAssinatura { border: none; border-top: 1px solid #2f4f2f; padding-top: 2px; }"));

    edtComp = caixa(cheque, "edtComp", 3, 40);
    edtBanco = caixa(cheque, "edtBanco", 3, 44);
    edtAgencia = caixa(cheque, "edtAgencia", 4, 52);
    edtDV = caixa(cheque, "edtDV", 1, 28);
    edtC1 = caixa(cheque, "edtC1", 1, 28);
    edtConta = caixa(cheque, "edtConta", 10, 96);
    edtC2 = caixa(cheque, "edtC2", 1, 28);
    edtSerie = caixa(cheque, "edtSerie", 5, 56);
    edtNumeroCheque = caixa(cheque, "edtNumeroCheque", 10, 96);
    edtC3 = caixa(cheque, "edtC3", 1, 28);
    edtValor = caixa(cheque, "edtValor", 20, 120);
    edtValor->setAlignment(Qt::AlignRight);

    auto *topo = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> campos = {{QStringLiteral("Comp"), edtComp},
                                                       {QStringLiteral("Banco"), edtBanco},
                                                       {QStringLiteral("Agência"), edtAgencia},
                                                       {QStringLiteral("DV"), edtDV},
                                                       {QStringLiteral("C1"), edtC1},
                                                       {QStringLiteral("Conta"), edtConta},
                                                       {QStringLiteral("C2"), edtC2},
                                                       {QStringLiteral("Série"), edtSerie},
                                                       {QStringLiteral("Cheque Nº"), edtNumeroCheque},
                                                       {QStringLiteral("C3"), edtC3},
                                                       {QStringLiteral("R$"), edtValor}};
    for (int i = 0; i < campos.size(); ++i) {
        topo->addWidget(rotulo(cheque, campos[i].first, campos[i].second), 0, i);
        topo->addWidget(campos[i].second, 1, i);
    }
    topo->setColumnStretch(campos.size(), 1);

    lblExtenso1 = new QLabel(cheque);
    lblExtenso1->setObjectName(QStringLiteral("lblExtenso1"));
    lblExtenso2 = new QLabel(cheque);
    lblExtenso2->setObjectName(QStringLiteral("lblExtenso2"));
    for (QLabel *l : {lblExtenso1, lblExtenso2})
        l->setMinimumWidth(420);
    auto *extenso = new QGridLayout;
    extenso->addWidget(rotulo(cheque, QStringLiteral("Pague por este")), 0, 0);
    extenso->addWidget(lblExtenso1, 0, 1);
    extenso->addWidget(rotulo(cheque, QStringLiteral("cheque a quantia de")), 1, 0);
    extenso->addWidget(lblExtenso2, 1, 1);
    auto *favorecido = new QLabel(cheque);
    favorecido->setObjectName(QStringLiteral("lblFavorecido"));
    extenso->addWidget(favorecido, 2, 0, 1, 2);
    extenso->addWidget(rotulo(cheque, QStringLiteral("ou à sua ordem")), 3, 1, Qt::AlignRight);
    extenso->setColumnStretch(1, 1);

    edtBancoFinanceiro = caixa(cheque, "edtBancoFinanceiro", 50);
    edtAgenciaBanco = caixa(cheque, "edtAgenciaBanco", 50);
    edtEnderecoAgencia = caixa(cheque, "edtEnderecoAgencia", 80);
    edtCidadeAgencia = caixa(cheque, "edtCidadeAgencia", 50);
    edtData = caixa(cheque, "edtData", 0, 96);
    edtData->setInputMask(QStringLiteral("99/99/9999;_"));
    auto *banco = new QGridLayout;
    banco->addWidget(rotulo(cheque, QStringLiteral("Banco financeiro"), edtBancoFinanceiro), 0, 0);
    banco->addWidget(rotulo(cheque, QStringLiteral("Agência do banco"), edtAgenciaBanco), 0, 1);
    banco->addWidget(rotulo(cheque, QStringLiteral("Bom para"), edtData), 0, 2);
    banco->addWidget(edtBancoFinanceiro, 1, 0);
    banco->addWidget(edtAgenciaBanco, 1, 1);
    banco->addWidget(edtData, 1, 2);
    banco->addWidget(rotulo(cheque, QStringLiteral("Endereço da agência"), edtEnderecoAgencia), 2, 0);
    banco->addWidget(rotulo(cheque, QStringLiteral("Cidade da agência"), edtCidadeAgencia), 2, 1);
    banco->addWidget(edtEnderecoAgencia, 3, 0);
    banco->addWidget(edtCidadeAgencia, 3, 1);

    edtNomeTitular = caixa(cheque, "edtNomeTitular", 50);
    edtCPFCNPJ = caixa(cheque, "edtCPFCNPJ", 18, 150);
    edtTelefone = caixa(cheque, "edtTelefone", 20, 130);
    lblAssinatura = new QLabel(cheque);
    lblAssinatura->setObjectName(QStringLiteral("lblAssinatura"));
    lblAssinatura->setAlignment(Qt::AlignCenter);
    lblAssinatura->setMinimumWidth(240);
    auto *titular = new QGridLayout;
    titular->addWidget(rotulo(cheque, QStringLiteral("Titular"), edtNomeTitular), 0, 0);
    titular->addWidget(rotulo(cheque, QStringLiteral("CPF/CNPJ"), edtCPFCNPJ), 0, 1);
    titular->addWidget(rotulo(cheque, QStringLiteral("Telefone"), edtTelefone), 0, 2);
    titular->addWidget(edtNomeTitular, 1, 0);
    titular->addWidget(edtCPFCNPJ, 1, 1);
    titular->addWidget(edtTelefone, 1, 2);
    titular->addWidget(lblAssinatura, 2, 0, 1, 3, Qt::AlignRight);
    titular->setColumnStretch(0, 1);

    auto *corpo = new QVBoxLayout(cheque);
    corpo->addLayout(topo);
    corpo->addSpacing(6);
    corpo->addLayout(extenso);
    corpo->addSpacing(6);
    corpo->addLayout(banco);
    corpo->addSpacing(6);
    corpo->addLayout(titular);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton *b : {btnOK, btnCancelar})
        b->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TFrmChequeDados::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cheque);
    layout->addLayout(botoes);

    connect(edtValor, &QLineEdit::textChanged, this, &TFrmChequeDados::valorAlterado);
    connect(edtNomeTitular, &QLineEdit::textChanged, lblAssinatura, &QLabel::setText);
    edtCPFCNPJ->installEventFilter(this);
    const QList<QWidget *> ordem = {edtComp,
                                    edtBanco,
                                    edtAgencia,
                                    edtDV,
                                    edtC1,
                                    edtConta,
                                    edtC2,
                                    edtSerie,
                                    edtNumeroCheque,
                                    edtC3,
                                    edtValor,
                                    edtData,
                                    edtNomeTitular,
                                    edtCPFCNPJ,
                                    edtTelefone,
                                    edtBancoFinanceiro,
                                    edtAgenciaBanco,
                                    edtEnderecoAgencia,
                                    edtCidadeAgencia,
                                    btnOK,
                                    btnCancelar};
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

TFrmChequeDados::~TFrmChequeDados() = default;

void TFrmChequeDados::Preparar(const TDadosCheque &cheque, const Money &valorLancamento,
                               const Money &valorDigitado)
{
    edtBanco->setText(cheque.CodigoBanco);
    edtSerie->setText(cheque.SerieCheque);
    edtNumeroCheque->setText(cheque.NumeroCheque);
    edtNomeTitular->setText(cheque.NomeTitular);
    edtCPFCNPJ->setText(cheque.CPFCNPJTitular);
    edtTelefone->clear();
    edtValor->setText(ValorDigitado::Formatar(valorLancamento > Money() ? valorLancamento : valorDigitado));
    const QDate data =
        cheque.DataParaDeposito.isValid() ? cheque.DataParaDeposito.date() : platform::AppContext::today();
    edtData->setText(FormatarDataHora(QStringLiteral("dd/mm/yyyy"), data));
    edtBanco->setFocus();
}

void TFrmChequeDados::valorAlterado()
{
    Money valor;
    QString erro;
    QString extenso;
    if (!edtValor->text().trimmed().isEmpty() && ValorDigitado::Ler(edtValor->text(), valor, erro) &&
        valor > Money()) {
        try {
            extenso = NumeroParaExtenso(valor);
        } catch (const std::exception &) {
            extenso.clear();
        }
        if (!extenso.isEmpty())
            extenso[0] = extenso[0].toUpper();
    }
    // The words run on to the second line when the first is full.
    const QFontMetrics medida(lblExtenso1->font());
    const int largura = qMax(lblExtenso1->width(), lblExtenso1->minimumWidth()) - 8;
    QString primeira = extenso;
    QString resto;
    if (medida.horizontalAdvance(extenso) > largura) {
        const QStringList palavras = extenso.split(QLatin1Char(' '));
        primeira.clear();
        int i = 0;
        for (; i < palavras.size(); ++i) {
            const QString tentativa =
                primeira.isEmpty() ? palavras[i] : primeira + QLatin1Char(' ') + palavras[i];
            if (medida.horizontalAdvance(tentativa) > largura && !primeira.isEmpty())
                break;
            primeira = tentativa;
        }
        resto = palavras.mid(i).join(QLatin1Char(' '));
    }
    lblExtenso1->setText(primeira);
    lblExtenso2->setText(resto);
}

bool TFrmChequeDados::verificarCPFCNPJ()
{
    const QString texto = edtCPFCNPJ->text().trimmed();
    if (texto.isEmpty())
        return true;
    try {
        edtCPFCNPJ->setText(FormatarCPFCNPJ(ApenasDigitos(texto)));
        return true;
    } catch (const std::exception &e) {
        DialogService::erro(QString::fromUtf8(e.what()), windowTitle());
        edtCPFCNPJ->setFocus();
        edtCPFCNPJ->selectAll();
        return false;
    }
}

void TFrmChequeDados::Confirmar()
{
    if (!verificarCPFCNPJ())
        return;
    for (QLineEdit *obrigatorio : {edtBanco, edtNumeroCheque, edtNomeTitular}) {
        if (obrigatorio->text().trimmed().isEmpty()) {
            DialogService::erro(QStringLiteral("Os campos Banco, Cheque Nº e Titular são obrigatórios."),
                                windowTitle());
            obrigatorio->setFocus();
            return;
        }
    }
    const QDate data = QDate::fromString(edtData->text(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) {
        DialogService::erro(QStringLiteral("Data inválida! Entre com uma data válida."), windowTitle());
        edtData->setFocus();
        return;
    }
    Money valor;
    QString erro;
    if (!ValorDigitado::Ler(edtValor->text(), valor, erro)) {
        DialogService::erro(erro, windowTitle());
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    m_valor = valor;
    m_cheque.CodigoBanco = edtBanco->text().trimmed();
    m_cheque.SerieCheque = edtSerie->text().trimmed();
    m_cheque.NumeroCheque = edtNumeroCheque->text().trimmed();
    m_cheque.DataParaDeposito = QDateTime(data, QTime(0, 0));
    m_cheque.NomeTitular = edtNomeTitular->text().trimmed();
    m_cheque.CPFCNPJTitular = edtCPFCNPJ->text().trimmed();
    m_cheque.TelefoneTitular = edtTelefone->text().trimmed();
    accept();
}

bool TFrmChequeDados::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the CPF/CNPJ box checks and formats it; on error the focus stays there.
    if (watched == edtCPFCNPJ && event->type() == QEvent::FocusOut && isVisible()) {
        const auto *f = static_cast<QFocusEvent *>(event);
        if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason &&
            !btnCancelar->underMouse())
            verificarCPFCNPJ();
    }
    return T_FrmModelo::eventFilter(watched, event);
}

bool TFrmChequeDados::TeclaPressionada(QKeyEvent *evento)
{
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton *>(focusWidget())) {
        // Enter moves to the next box; on the last box it confirms.
        if (focusWidget() == edtCidadeAgencia)
            Confirmar();
        else
            focusNextChild();
        return true;
    }
    return T_FrmModelo::TeclaPressionada(evento);
}
