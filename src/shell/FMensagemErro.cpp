#include "shell/FMensagemErro.h"

#include "framework/DialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int Largura = 480;
constexpr int Margem = 8;
constexpr int LarguraIcone = 48;
constexpr int TopoBotoes = 150;
constexpr int AlturaBotao = 28;

QString comQuebrasDeLinha(QString texto)
{
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

} // namespace

TFrmMensagemErro::TFrmMensagemErro(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMensagemErro"));
    setWindowTitle(QStringLiteral("Mensagem do sistema"));

    PanelIcone = new QLabel(this);
    PanelIcone->setObjectName(QStringLiteral("PanelIcone"));
    PanelIcone->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PanelIcone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    PanelIcone->setGeometry(Margem, Margem + 4, LarguraIcone, LarguraIcone);

    MemoErro = new QPlainTextEdit(this);
    MemoErro->setObjectName(QStringLiteral("MemoErro"));
    MemoErro->setReadOnly(true);
    MemoErro->setPlainText(QStringLiteral("Erro encontrado no processamento."));
    MemoErro->setGeometry(Margem + LarguraIcone + Margem, Margem, Largura - LarguraIcone - 3 * Margem,
                          TopoBotoes - 2 * Margem);

    chkExibirDetalhes = new QCheckBox(QStringLiteral("Exibir detalhes"), this);
    chkExibirDetalhes->setObjectName(QStringLiteral("chkExibirDetalhes"));
    chkExibirDetalhes->setGeometry(Margem + LarguraIcone + Margem, TopoBotoes, 200, AlturaBotao);
    connect(chkExibirDetalhes, &QCheckBox::toggled, this, &TFrmMensagemErro::exibirDetalhes);

    btnContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    btnContinuar->setObjectName(QStringLiteral("btnContinuar"));
    btnContinuar->setDefault(true);
    btnContinuar->setAutoDefault(true);
    btnContinuar->setGeometry(Largura - Margem - 100, TopoBotoes, 100, AlturaBotao);
    connect(btnContinuar, &QPushButton::clicked, this, &QDialog::accept);

    MemoDetalhe = new QPlainTextEdit(this);
    MemoDetalhe->setObjectName(QStringLiteral("MemoDetalhe"));
    MemoDetalhe->setReadOnly(true);
    MemoDetalhe->setPlainText(QStringLiteral("detalhe do erro"));
    QPalette paleta = MemoDetalhe->palette();
    paleta.setColor(QPalette::Base, paleta.color(QPalette::Button));
    MemoDetalhe->setPalette(paleta);
    MemoDetalhe->setGeometry(Margem, AlturaSemDetalhe, Largura - 2 * Margem,
                             AlturaComDetalhe - AlturaSemDetalhe - Margem);

    setFixedSize(Largura, AlturaSemDetalhe);
    btnContinuar->setFocus();
}

void TFrmMensagemErro::Preparar(const QString &mensagem, const QString &detalhe)
{
    MemoErro->clear();
    MemoDetalhe->clear();
    MemoErro->setPlainText(comQuebrasDeLinha(mensagem));
    MemoDetalhe->appendPlainText(comQuebrasDeLinha(detalhe));
    chkExibirDetalhes->setChecked(false);
    chkExibirDetalhes->setVisible(!detalhe.isEmpty());
    exibirDetalhes(false);
}

void TFrmMensagemErro::exibirDetalhes(bool exibir)
{
    setFixedSize(Largura, exibir ? AlturaComDetalhe : AlturaSemDetalhe);
}

void MostrarErro(const QString &mensagem, const QString &detalhe)
{
    DialogRequest pedido;
    pedido.kind = DialogRequest::Kind::Window;
    pedido.window = QStringLiteral("FrmMensagemErro");
    pedido.tipo = TipoMensagem::Erro;
    pedido.title = QStringLiteral("Mensagem do sistema");
    pedido.text = mensagem;
    pedido.detail = detalhe;
    pedido.buttons = {QStringLiteral("Continuar")};
    pedido.defaultButton = 0;
    pedido.cancelButton = 0;
    DialogService::perguntar(pedido, [&] {
        QWidget *pai = QApplication::activeModalWidget();
        if (!pai)
            pai = QApplication::activeWindow();
        TFrmMensagemErro janela(pai);
        janela.Preparar(mensagem, detalhe);
        janela.exec();
        return DialogAnswer::clicar(0);
    });
}
