#include "shell/FModeloLogin.h"

#include "Comum/PFuncoes.h"
#include "framework/Aplicacao.h"
#include "platform/AppContext.h"
#include "shell/DConfig.h"
#include "shell/DControleAcesso2.h"
#include "shell/UVersao.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QColor AzulClaro(214, 230, 246);
const QColor Marinho(0, 0, 128);

QLabel *rotulo(const QString &texto, QWidget *pai, const QString &nome)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}

} // namespace

T_FrmModeloLogin::T_FrmModeloLogin(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmModeloLogin"));
    setWindowTitle(QStringLiteral("Login no sistema"));
    setFixedSize(468, 368);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, AzulClaro);
    setPalette(paleta);

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(10, 10, 10, 10);
    principal->setSpacing(8);

    // The white panel: logo, version lines and the maker's contact lines.
    auto *painel = PainelBranco(this, QStringLiteral("PanelLogo"));
    painel->setFixedHeight(152);
    auto *painelLayout = new QHBoxLayout(painel);
    painelLayout->setContentsMargins(10, 8, 10, 8);
    painelLayout->setSpacing(12);

    auto *colunaLogo = new QVBoxLayout;
    colunaLogo->setSpacing(2);
    ImageLogo = rotulo(QString(), painel, QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(190, 78);
    ImageLogo->setAlignment(Qt::AlignCenter);
    colunaLogo->addWidget(ImageLogo);
    colunaLogo->addStretch();
    QFont pequena = font();
    pequena.setPointSizeF(pequena.pointSizeF() * 0.85);
    lblVersaoBancoDados = rotulo(QString(), painel, QStringLiteral("lblVersaoBancoDados"));
    lblVersaoAplicativo = rotulo(QString(), painel, QStringLiteral("lblVersaoAplicativo"));
    lblDataConclusao = rotulo(QString(), painel, QStringLiteral("lblDataConclusao"));
    for (QLabel *l : {lblVersaoBancoDados, lblVersaoAplicativo, lblDataConclusao}) {
        l->setFont(pequena);
        colunaLogo->addWidget(l);
    }
    painelLayout->addLayout(colunaLogo);

    auto *linha = new QFrame(painel);
    linha->setFrameShape(QFrame::VLine);
    linha->setFrameShadow(QFrame::Sunken);
    painelLayout->addWidget(linha);

    lblContato = rotulo(QStringLiteral("<b>Valtrix Consultoria</b><br>"
                                       "Cantinas e almoxarifados escolares<br><br>"
                                       "Suporte técnico:<br>"
                                       "(11) 4000-2026<br>"
                                       "suporte@valtrix.com.br<br>"
                                       "www.valtrix.com.br"),
                        painel, QStringLiteral("lblContato"));
    lblContato->setTextFormat(Qt::RichText);
    lblContato->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblContato->setFont(pequena);
    lblContato->setWordWrap(true);
    painelLayout->addWidget(lblContato, 1);
    principal->addWidget(painel);

    // The identification group.
    GroupBoxIdentificacao = new QGroupBox(QStringLiteral("  Identifique-se  "), this);
    GroupBoxIdentificacao->setObjectName(QStringLiteral("GroupBoxIdentificacao"));
    QFont negrito = GroupBoxIdentificacao->font();
    negrito.setBold(true);
    GroupBoxIdentificacao->setFont(negrito);
    GradeIdentificacao = new QGridLayout(GroupBoxIdentificacao);
    GradeIdentificacao->setContentsMargins(16, 14, 16, 12);
    GradeIdentificacao->setHorizontalSpacing(10);
    GradeIdentificacao->setVerticalSpacing(8);
    GradeIdentificacao->setColumnStretch(1, 1);

    lblUsuario =
        rotulo(QStringLiteral("Usuário (login)"), GroupBoxIdentificacao, QStringLiteral("lblUsuario"));
    MaskEditUser = new QLineEdit(GroupBoxIdentificacao);
    MaskEditUser->setObjectName(QStringLiteral("MaskEditUser"));
    MaskEditUser->setMaxLength(50);
    lblSenha = rotulo(QStringLiteral("Senha"), GroupBoxIdentificacao, QStringLiteral("lblSenha"));
    MaskEditPassWord = new QLineEdit(GroupBoxIdentificacao);
    MaskEditPassWord->setObjectName(QStringLiteral("MaskEditPassWord"));
    MaskEditPassWord->setMaxLength(10);
    MaskEditPassWord->setEchoMode(QLineEdit::Password);
    MaskEditPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The group's title is bold, its contents not.
    QFont normal = font();
    normal.setBold(false);
    for (QWidget *w : {static_cast<QWidget *>(lblUsuario), static_cast<QWidget *>(MaskEditUser),
                       static_cast<QWidget *>(lblSenha), static_cast<QWidget *>(MaskEditPassWord)})
        w->setFont(normal);
    lblUsuario->setBuddy(MaskEditUser);
    lblSenha->setBuddy(MaskEditPassWord);
    GradeIdentificacao->addWidget(lblUsuario, 0, 0);
    GradeIdentificacao->addWidget(MaskEditUser, 0, 1);
    GradeIdentificacao->addWidget(lblSenha, 1, 0);
    GradeIdentificacao->addWidget(MaskEditPassWord, 1, 1);
    principal->addWidget(GroupBoxIdentificacao, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    btnEntrar = new QPushButton(QStringLiteral("Entrar"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnEntrar->setDefault(true);
    btnEntrar->setAutoDefault(true);
    btnEntrar->setMinimumSize(90, 28);
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    btnSair->setMinimumSize(90, 28);
    botoes->addWidget(btnEntrar);
    botoes->addWidget(btnSair);
    principal->addLayout(botoes);

    connect(btnEntrar, &QPushButton::clicked, this, &T_FrmModeloLogin::ClicarEntrar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);

    // Base creation: the version lines.
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    lblVersaoBancoDados->setText(QStringLiteral("Versão do banco de dados: ") +
                                 FormatarVersao(acesso ? acesso->AtualizadorVersaoBD : 0));
    lblVersaoAplicativo->setText(QStringLiteral("Versão do aplicativo cliente: ") +
                                 FormatarVersao(VersaoPrograma));
    lblDataConclusao->setText(QStringLiteral("Concluída em 27/10/2026"));
}

T_FrmModeloLogin::~T_FrmModeloLogin() = default;

QPixmap T_FrmModeloLogin::Logotipo(int indice)
{
    const qreal escala = 2;
    QPixmap imagem(QSize(190, 78) * escala);
    imagem.setDevicePixelRatio(escala);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor azul(40, 110, 200);
    const QColor laranja(240, 140, 30);

    // The mark: a rounded square with a "V".
    QRectF marca(4, 12, 54, 54);
    QLinearGradient fundo(marca.topLeft(), marca.bottomRight());
    fundo.setColorAt(0, indice == 1 ? azul : QColor(30, 140, 110));
    fundo.setColorAt(1, Marinho);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(marca, 10, 10);
    QPainterPath v;
    v.moveTo(16, 24);
    v.lineTo(31, 56);
    v.lineTo(46, 24);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
    p.setPen(Qt::NoPen);
    p.setBrush(laranja);
    p.drawEllipse(QPointF(46, 22), 4, 4);

    QFont nome(QStringLiteral("Sans Serif"));
    nome.setPixelSize(26);
    nome.setBold(true);
    p.setFont(nome);
    p.setPen(Marinho);
    p.drawText(QRectF(66, 12, 124, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Valtrix"));
    QFont sub(QStringLiteral("Sans Serif"));
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(azul);
    p.drawText(QRectF(67, 42, 124, 18), Qt::AlignLeft | Qt::AlignVCenter,
               indice == 1 ? QStringLiteral("Gestão de Vendas") : QStringLiteral("Almoxarifado"));
    p.setPen(QPen(laranja, 2));
    p.drawLine(QPointF(67, 62), QPointF(150, 62));
    return imagem;
}

QFrame *T_FrmModeloLogin::PainelBranco(QWidget *pai, const QString &nome)
{
    auto *painel = new QFrame(pai);
    painel->setObjectName(nome);
    painel->setFrameShape(QFrame::StyledPanel);
    painel->setAutoFillBackground(true);
    QPalette branco = painel->palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::WindowText, Marinho);
    painel->setPalette(branco);
    return painel;
}

QPixmap T_FrmModeloLogin::LogotipoModulo(const QString &modulo)
{
    if (modulo == QLatin1String("aut"))
        return QPixmap();
    if (modulo == QLatin1String("amx") || modulo == QLatin1String("req"))
        return Logotipo(2);
    return Logotipo(1);
}

void T_FrmModeloLogin::PrepararAparencia()
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    ImageLogo->setPixmap(LogotipoModulo(acesso ? acesso->ModuloAtual : QStringLiteral("vda")));

    // A connection that is not the local database shows in red, so nobody logs in to it by mistake.
    const TDmConfig *config = TDmConfig::instancia();
    if (config && config->cdsConexao) {
        const QVariant local = TDmConfig::valor(config->cdsConexao, ArquivoConexao::coluna::StBDLocal);
        if (local.isValid() && !local.isNull() && !local.toBool()) {
            for (QLineEdit *e : {MaskEditUser, MaskEditPassWord}) {
                QPalette pal = e->palette();
                pal.setColor(QPalette::Base, QColor(255, 0, 0));
                pal.setColor(QPalette::Text, Qt::white);
                e->setPalette(pal);
            }
        }
    }
}

void T_FrmModeloLogin::ClicarEntrar()
{
    try {
        Entrar();
    } catch (...) {
        Aplicacao::tratarExcecao(this, std::current_exception());
    }
}

void T_FrmModeloLogin::ConcluirLogin()
{
    QString usuario = MaskEditUser->text();
    while (usuario.size() <= 3)
        usuario.prepend(QLatin1Char('0'));
    MaskEditUser->setText(usuario);
    accept();
}

void T_FrmModeloLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_ativado)
        return;
    m_ativado = true;
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // A command line of exactly a login and a password fills both boxes.
    const QStringList argumentos = platform::AppContext::arguments();
    if (argumentos.size() == 3) {
        MaskEditUser->setText(argumentos.at(1));
        MaskEditPassWord->setText(argumentos.at(2));
    }
    if (MaskEditUser->text().isEmpty())
        MaskEditUser->setFocus();
    else
        MaskEditPassWord->setFocus();
}

void T_FrmModeloLogin::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A borderless window draws its own edge.
    QPainter p(this);
    p.setPen(QPen(Marinho, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
