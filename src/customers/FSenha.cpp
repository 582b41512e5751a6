#include "customers/FSenha.h"

#include "Comum/Excecoes.h"
#include "Comum/PFuncoes.h"
#include "framework/Aplicacao.h"
#include "framework/DImagem.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

const QString TFrmSenha::MensagemNaoConfirmada =
    QStringLiteral("A nova senha não foi confirmada corretamente.");
const QString TFrmSenha::MensagemNaoPreenchida = QStringLiteral("A nova senha não foi preenchida.");
const QString TFrmSenha::MensagemSenhaAtualIncorreta =
    QStringLiteral("A senha atual não foi informada corretamente.");

namespace {

// The stored passwords are enciphered texts of at most 10 characters.
constexpr int TamanhoSenha = 10;

QLineEdit *caixaSenha(QWidget *pai, const QString &nome)
{
    auto *caixa = new QLineEdit(pai);
    caixa->setObjectName(nome);
    caixa->setMaxLength(TamanhoSenha);
    caixa->setEchoMode(QLineEdit::Password);
    caixa->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    caixa->setFixedWidth(150);
    return caixa;
}

} // namespace

TFrmSenha::TFrmSenha(QWidget *parent) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("FrmSenha"));
    setWindowTitle(QStringLiteral("Senha"));
    setModal(true);
    PersistirPosicao = false;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // The window takes the height of its rows (the current-password row comes and goes).
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PageControlSenha = new QTabWidget(this);
    PageControlSenha->setObjectName(QStringLiteral("PageControlSenha"));
    TabSheetSenha = new QWidget(PageControlSenha);
    TabSheetSenha->setObjectName(QStringLiteral("TabSheetSenha"));
    PageControlSenha->addTab(TabSheetSenha, QStringLiteral("Criação/alteração de senha"));
    layout->addWidget(PageControlSenha);

    auto *pagina = new QVBoxLayout(TabSheetSenha);
    pagina->setContentsMargins(0, 0, 0, 8);
    pagina->setSpacing(8);

    // The toolbar: confirm and cancel, always permitted.
    auto *barra = new QFrame(TabSheetSenha);
    barra->setObjectName(QStringLiteral("ToolbarSenha"));
    barra->setFrameShape(QFrame::StyledPanel);
    auto *barraLayout = new QHBoxLayout(barra);
    barraLayout->setContentsMargins(2, 2, 2, 2);
    barraLayout->setSpacing(0);
    const TDmImagem *imagens = TDmImagem::instancia();
    auto criarAcao = [&](const QString &nome, const QString &legenda, int imagem, QToolButton *&botao,
                         const QString &nomeBotao) {
        auto *acao = new QAction(legenda, this);
        acao->setObjectName(nome);
        if (imagens)
            acao->setIcon(imagens->imlCadastro->icone(imagem));
        addAction(acao);
        botao = new QToolButton(barra);
        botao->setObjectName(nomeBotao);
        botao->setDefaultAction(acao);
        botao->setToolButtonStyle(imagens ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
        botao->setAutoRaise(true);
        botao->setIconSize(QSize(24, 24));
        botao->setFocusPolicy(Qt::NoFocus);
        botao->setMinimumWidth(80);
        barraLayout->addWidget(botao);
        return acao;
    };
    actConfirmar =
        criarAcao(QStringLiteral("actConfirmar"), QStringLiteral("F5-Confirmar"), TDmImagem::imgGravar,
                  ToolButtonConfirmar, QStringLiteral("ToolButtonConfirmar"));
    actCancelar = criarAcao(QStringLiteral("actCancelar"), QStringLiteral("F6-Cancelar"),
                            TDmImagem::imgCancelar, ToolButtonCancelar, QStringLiteral("ToolButtonCancelar"));
    barraLayout->addStretch(1);
    pagina->addWidget(barra);

    auto *grade = new QGridLayout;
    grade->setContentsMargins(16, 8, 16, 0);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(8);
    auto linha = [&](int indice, const QString &texto, const QString &nomeRotulo, QLabel *&rotulo,
                     const QString &nomeCaixa, QLineEdit *&caixa) {
        rotulo = new QLabel(texto, TabSheetSenha);
        rotulo->setObjectName(nomeRotulo);
        caixa = caixaSenha(TabSheetSenha, nomeCaixa);
        rotulo->setBuddy(caixa);
        grade->addWidget(rotulo, indice, 0);
        grade->addWidget(caixa, indice, 1);
    };
    linha(0, QStringLiteral("Senha atual"), QStringLiteral("lblSenhaAtual"), lblSenhaAtual,
          QStringLiteral("edtSenhaAtual"), edtSenhaAtual);
    linha(1, QStringLiteral("Nova senha"), QStringLiteral("lblNovaSenha"), lblNovaSenha,
          QStringLiteral("edtNovaSenha"), edtNovaSenha);
    linha(2, QStringLiteral("Nova senha (confirmação)"), QStringLiteral("lblNovaSenhaConfirmacao"),
          lblNovaSenhaConfirmacao, QStringLiteral("edtNovaSenhaConfirmacao"), edtNovaSenhaConfirmacao);
    grade->setColumnStretch(2, 1);
    grade->setColumnMinimumWidth(2, 20);
    pagina->addLayout(grade);
    pagina->addStretch(1);

    connect(actConfirmar, &QAction::triggered, this, &TFrmSenha::executarConfirmar);
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);
    // Enter goes on to the next box; in the confirmation box it confirms.
    connect(edtSenhaAtual, &QLineEdit::returnPressed, edtNovaSenha, [this] { edtNovaSenha->setFocus(); });
    connect(edtNovaSenha, &QLineEdit::returnPressed, edtNovaSenhaConfirmacao,
            [this] { edtNovaSenhaConfirmacao->setFocus(); });
    connect(edtNovaSenhaConfirmacao, &QLineEdit::returnPressed, this, &TFrmSenha::executarConfirmar);

    Preparar();
}

TFrmSenha::~TFrmSenha() = default;

QString TFrmSenha::Codificar(const QString &senha, int idPessoa)
{
    return ::Codificar(senha, QString::number(idPessoa), TamanhoSenha);
}

bool TFrmSenha::possuiSenha() const
{
    return !SenhaAtualCodificada.trimmed().isEmpty();
}

void TFrmSenha::Preparar()
{
    NovaSenhaCodificada.clear();
    for (QLineEdit *caixa : {edtSenhaAtual, edtNovaSenha, edtNovaSenhaConfirmacao})
        caixa->clear();
    const bool alteracao = possuiSenha();
    PageControlSenha->setTabText(0, alteracao ? QStringLiteral("Alteração de senha")
                                              : QStringLiteral("Criação de senha"));
    lblSenhaAtual->setVisible(alteracao);
    edtSenhaAtual->setVisible(alteracao);
    m_primeiraCaixa = alteracao ? edtSenhaAtual : edtNovaSenha;
    if (isVisible())
        m_primeiraCaixa->setFocus();
}

void TFrmSenha::Confirmar()
{
    if (edtNovaSenha->text() != edtNovaSenhaConfirmacao->text())
        throw Exception(MensagemNaoConfirmada);
    if (edtNovaSenha->text().isEmpty())
        throw Exception(MensagemNaoPreenchida);
    if (possuiSenha() && Codificar(edtSenhaAtual->text(), IdPessoa) != SenhaAtualCodificada.trimmed())
        throw Exception(MensagemSenhaAtualIncorreta);
    NovaSenhaCodificada = Codificar(edtNovaSenha->text(), IdPessoa);
    accept();
}

void TFrmSenha::executarConfirmar()
{
    try {
        Confirmar();
    } catch (...) {
        Aplicacao::tratarExcecao(this, std::current_exception());
    }
}

bool TFrmSenha::TeclaPressionada(QKeyEvent *evento)
{
    if (evento->modifiers() == Qt::NoModifier || evento->modifiers() == Qt::KeypadModifier) {
        if (evento->key() == Qt::Key_F5) {
            actConfirmar->trigger();
            return true;
        }
        if (evento->key() == Qt::Key_F6) {
            actCancelar->trigger();
            return true;
        }
    }
    return T_FrmModelo::TeclaPressionada(evento);
}

void TFrmSenha::showEvent(QShowEvent *event)
{
    // Centred on the window that opened it, or on the screen.
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    T_FrmModelo::showEvent(event);
    if (m_primeiraCaixa)
        m_primeiraCaixa->setFocus();
}
