#include "shell/FProtecaoTela.h"

#include "Comum/Excecoes.h"
#include "admin/DUsuario.h"
#include "customers/FSenha.h"
#include "db/DataSet.h"
#include "framework/Aplicacao.h"
#include "framework/DialogService.h"
#include "shell/DControleAcesso2.h"
#include "shell/FLogOut.h"
#include "shell/FModeloLogin.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

const QString TFrmProtecaoTela::MensagemSenhaIncorreta =
    QStringLiteral("Senha do usuário ativo informada incorretamente.");
const QString TFrmProtecaoTela::MensagemDesativar =
    QStringLiteral("Confirma que deseja desativar a proteção de tela?");
const QString TFrmProtecaoTela::MensagemUsuarioNaoEncontrado = QStringLiteral("Usuário não encontrado.");

namespace {

constexpr int TempoMaximo = 60;

bool ehAltF4(const QEvent *event)
{
    const auto *tecla = static_cast<const QKeyEvent *>(event);
    return tecla->key() == Qt::Key_F4 && (tecla->modifiers() & Qt::AltModifier);
}

// The marks under the time slider, drawn where the slider puts each value.
class MarcasTempo : public QWidget
{
public:
    MarcasTempo(QSlider *slider, QWidget *parent) : QWidget(parent), m_slider(slider)
    {
        setObjectName(QStringLiteral("MarcasTempo"));
        QFont pequena = font();
        pequena.setPointSizeF(pequena.pointSizeF() * 0.85);
        setFont(pequena);
        setFixedHeight(fontMetrics().height() + 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QList<QPair<int, QString>> marcas = {
            {0, QStringLiteral("0")},       {1, QStringLiteral("1")},       {5, QStringLiteral("5 min")},
            {10, QStringLiteral("10 min")}, {20, QStringLiteral("20 min")}, {30, QStringLiteral("30 min")},
            {60, QStringLiteral("60 min")}};
        QStyleOptionSlider opcao;
        opcao.initFrom(m_slider);
        opcao.orientation = m_slider->orientation();
        opcao.minimum = m_slider->minimum();
        opcao.maximum = m_slider->maximum();
        opcao.sliderPosition = m_slider->value();
        opcao.sliderValue = m_slider->value();
        const QRect alca =
            m_slider->style()->subControlRect(QStyle::CC_Slider, &opcao, QStyle::SC_SliderHandle, m_slider);
        const int inicio = m_slider->x() - x() + alca.width() / 2;
        const int extensao = m_slider->width() - alca.width();

        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics medidas = fontMetrics();
        for (const auto &[valor, texto] : marcas) {
            const int px =
                inicio + QStyle::sliderPositionFromValue(opcao.minimum, opcao.maximum, valor, extensao);
            p.drawLine(px, 0, px, 4);
            const int largura = medidas.horizontalAdvance(texto);
            // 0 and 1 stand close together: their texts lean away from each other.
            int esquerda = px - largura / 2;
            if (valor == 0)
                esquerda = px - largura + 2;
            else if (valor == 1)
                esquerda = px - 1;
            else if (valor == opcao.maximum)
                esquerda = std::min(esquerda, width() - largura);
            p.drawText(QRect(esquerda, 6, largura, medidas.height()), Qt::AlignLeft | Qt::AlignTop, texto);
        }
    }

private:
    QSlider *m_slider;
};

} // namespace

QString TFrmProtecaoTela::MensagemConfirmarTempo(int minutos)
{
    if (minutos == 0)
        return MensagemDesativar;
    return QStringLiteral("A proteção de tela está configurada para bloquear o sistema após ") +
           QString::number(minutos) + QStringLiteral(" minuto(s) de inatividade. Confirma?");
}

void TFrmProtecaoTela::DefinirFonteLogotipo(std::function<QPixmap(int indice)> fonte)
{
    TFrmLogOut::DefinirFonteLogotipo(std::move(fonte));
}

TFrmProtecaoTela::TFrmProtecaoTela(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_acesso(TDmControleAcesso2::instancia())
{
    setObjectName(QStringLiteral("FrmProtecaoTela"));
    setWindowTitle(QStringLiteral("Proteção do Sistema"));
    setModal(true);

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(10, 10, 10, 10);
    principal->setSpacing(10);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Heading: the logo and the lock notice on a white panel.
    auto *painel = T_FrmModeloLogin::PainelBranco(this, QStringLiteral("PanelTitulo"));
    // Wide enough for the marks of the time slider to stand apart.
    painel->setMinimumWidth(500);
    auto *painelLayout = new QHBoxLayout(painel);
    painelLayout->setContentsMargins(8, 6, 12, 6);
    painelLayout->setSpacing(12);
    ImageLogo = new QLabel(painel);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(190, 78);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setPixmap(TFrmLogOut::LogotipoEncerramento());
    painelLayout->addWidget(ImageLogo);
    lblTitulo = new QLabel(QStringLiteral("O sistema em uso neste computador está bloqueado."), painel);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setWordWrap(true);
    QFont titulo = lblTitulo->font();
    titulo.setBold(true);
    titulo.setPointSizeF(titulo.pointSizeF() * 1.15);
    lblTitulo->setFont(titulo);
    lblTitulo->setMinimumWidth(250);
    painelLayout->addWidget(lblTitulo, 1);
    principal->addWidget(painel);

    // The operator and the password.
    auto *grade = new QGridLayout;
    grade->setContentsMargins(6, 0, 6, 0);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(8);
    auto *lblUsuario = new QLabel(QStringLiteral("Usuário"), this);
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->setReadOnly(true);
    edtUsuario->setFocusPolicy(Qt::NoFocus);
    QPalette somenteLeitura = edtUsuario->palette();
    somenteLeitura.setColor(QPalette::Base, palette().color(QPalette::Button));
    edtUsuario->setPalette(somenteLeitura);
    auto *lblSenha = new QLabel(QStringLiteral("Senha"), this);
    lblSenha->setObjectName(QStringLiteral("lblSenha"));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setMaxLength(10);
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblSenha->setBuddy(edtSenha);
    btnDesbloquear = new QPushButton(QStringLiteral("Desbloquear"), this);
    btnDesbloquear->setObjectName(QStringLiteral("btnDesbloquear"));
    btnDesbloquear->setDefault(true);
    btnDesbloquear->setMinimumWidth(110);
    btnConfigurar = new QPushButton(QStringLiteral("Configurar"), this);
    btnConfigurar->setObjectName(QStringLiteral("btnConfigurar"));
    btnConfigurar->setMinimumWidth(110);
    btnConfigurar->setCheckable(true);
    grade->addWidget(lblUsuario, 0, 0);
    grade->addWidget(edtUsuario, 0, 1);
    grade->addWidget(btnConfigurar, 0, 2);
    grade->addWidget(lblSenha, 1, 0);
    grade->addWidget(edtSenha, 1, 1);
    grade->addWidget(btnDesbloquear, 1, 2);
    grade->setColumnStretch(1, 1);
    principal->addLayout(grade);

    // The idle minutes, shown by "Configurar".
    PanelTempo = new QFrame(this);
    PanelTempo->setObjectName(QStringLiteral("PanelTempo"));
    static_cast<QFrame *>(PanelTempo)->setFrameShape(QFrame::StyledPanel);
    auto *tempo = new QVBoxLayout(PanelTempo);
    tempo->setContentsMargins(10, 8, 10, 8);
    tempo->setSpacing(2);
    auto *cabecalhoTempo = new QHBoxLayout;
    auto *lblTempo = new QLabel(QStringLiteral("Tempo em minutos"), PanelTempo);
    lblTempo->setObjectName(QStringLiteral("lblTempo"));
    lblTempoValor = new QLabel(PanelTempo);
    lblTempoValor->setObjectName(QStringLiteral("lblTempoValor"));
    lblTempoValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTempoValor->setMinimumWidth(
        lblTempoValor->fontMetrics().horizontalAdvance(QStringLiteral("60 minuto(s)")) + 4);
    cabecalhoTempo->addWidget(lblTempo);
    cabecalhoTempo->addStretch(1);
    cabecalhoTempo->addWidget(lblTempoValor);
    tempo->addLayout(cabecalhoTempo);
    TrackBarTempo = new QSlider(Qt::Horizontal, PanelTempo);
    TrackBarTempo->setObjectName(QStringLiteral("TrackBarTempo"));
    TrackBarTempo->setRange(0, TempoMaximo);
    TrackBarTempo->setSingleStep(1);
    TrackBarTempo->setPageStep(5);
    tempo->addWidget(TrackBarTempo);
    tempo->addWidget(new MarcasTempo(TrackBarTempo, PanelTempo));
    lblTempo->setBuddy(TrackBarTempo);
    PanelTempo->setVisible(false);
    principal->addWidget(PanelTempo);

    auto *linha = new QFrame(this);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    principal->addWidget(linha);

    auto *botoes = new QHBoxLayout;
    btnAlterarSenha = new QPushButton(QStringLiteral("Alterar senha"), this);
    btnAlterarSenha->setObjectName(QStringLiteral("btnAlterarSenha"));
    btnFinalizarSessao = new QPushButton(QStringLiteral("Finalizar a sessão"), this);
    btnFinalizarSessao->setObjectName(QStringLiteral("btnFinalizarSessao"));
    btnEncerrarSistema = new QPushButton(QStringLiteral("Encerrar sistema"), this);
    btnEncerrarSistema->setObjectName(QStringLiteral("btnEncerrarSistema"));
    for (QPushButton *b : {btnConfigurar, btnAlterarSenha, btnFinalizarSessao, btnEncerrarSistema})
        b->setAutoDefault(false);
    botoes->addWidget(btnAlterarSenha);
    botoes->addStretch(1);
    botoes->addWidget(btnFinalizarSessao);
    botoes->addWidget(btnEncerrarSistema);
    principal->addLayout(botoes);

    connect(btnDesbloquear, &QPushButton::clicked, this,
            [this] { executar(&TFrmProtecaoTela::Desbloquear); });
    connect(btnAlterarSenha, &QPushButton::clicked, this,
            [this] { executar(&TFrmProtecaoTela::AlterarSenha); });
    connect(btnConfigurar, &QPushButton::clicked, this, &TFrmProtecaoTela::alternarConfiguracao);
    connect(btnFinalizarSessao, &QPushButton::clicked, this, [this] { finalizar(EfetuarLogoff); });
    connect(btnEncerrarSistema, &QPushButton::clicked, this, [this] { finalizar(FecharSistema); });
    connect(TrackBarTempo, &QSlider::valueChanged, this, [this](int minutos) {
        mostrarTempo(minutos);
        if (!m_preparando)
            m_tempoAlterado = true;
    });
}

TFrmProtecaoTela::~TFrmProtecaoTela() = default;

bool TFrmProtecaoTela::FormaExpandida() const
{
    return PanelTempo->isVisibleTo(this);
}

void TFrmProtecaoTela::mostrarTempo(int minutos)
{
    lblTempoValor->setText(minutos == 0 ? QStringLiteral("desativada")
                                        : QString::number(minutos) + QStringLiteral(" minuto(s)"));
}

void TFrmProtecaoTela::alternarConfiguracao()
{
    PanelTempo->setVisible(!PanelTempo->isVisibleTo(this));
    btnConfigurar->setChecked(PanelTempo->isVisibleTo(this));
    if (PanelTempo->isVisibleTo(this))
        TrackBarTempo->setFocus();
    else
        edtSenha->setFocus();
}

void TFrmProtecaoTela::showEvent(QShowEvent *event)
{
    // Every time it appears: the operator, the current minutes, an empty password, the short form.
    m_preparando = true;
    edtUsuario->setText(m_acesso ? m_acesso->NomeUsuario : QString());
    TrackBarTempo->setValue(m_acesso ? std::clamp(m_acesso->TempoProtecaoTela, 0, TempoMaximo) : 0);
    mostrarTempo(TrackBarTempo->value());
    m_preparando = false;
    m_tempoAlterado = false;
    edtSenha->clear();
    PanelTempo->setVisible(false);
    btnConfigurar->setChecked(false);
    adjustSize();
    const QRect area = parentWidget() && parentWidget()->isVisible()
                           ? parentWidget()->window()->frameGeometry()
                           : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
    edtSenha->setFocus();
}

void TFrmProtecaoTela::executar(void (TFrmProtecaoTela::*acao)())
{
    try {
        (this->*acao)();
    } catch (...) {
        Aplicacao::tratarExcecao(this, std::current_exception());
    }
}

void TFrmProtecaoTela::finalizar(int resultado)
{
    done(resultado);
}

void TFrmProtecaoTela::verificarUsuario(int idUsuario)
{
    TDmUsuario usuarios;
    usuarios.FiltrarPorId(idUsuario);
    usuarios.dts->open();
    const bool existe = !usuarios.dts->isEmpty();
    usuarios.dts->close();
    if (!existe)
        throw Exception(MensagemUsuarioNaoEncontrado);
}

void TFrmProtecaoTela::Desbloquear()
{
    const QString chave = QString::number(m_acesso ? m_acesso->IdUsuario : 0);
    if (!m_acesso || !TDmControleAcesso2::SenhaConfere(edtSenha->text(), chave, m_acesso->SenhaUsuario)) {
        DialogService::mensagem(MensagemSenhaIncorreta, windowTitle(), TipoMensagem::Informacao, mbOK);
        edtSenha->clear();
        edtSenha->setFocus();
        return;
    }
    if (m_tempoAlterado) {
        const int minutos = TrackBarTempo->value();
        if (DialogService::mensagem(MensagemConfirmarTempo(minutos), windowTitle(), TipoMensagem::Confirmacao,
                                    mbYes | mbNo) == mrYes) {
            // Only the minutes are written: the password stored meanwhile stays as it is.
            verificarUsuario(m_acesso->IdUsuario);
            TDmUsuario().AlterarTempoProtecaoTela(m_acesso->IdUsuario, minutos);
            m_acesso->TempoProtecaoTela = minutos;
        }
    }
    finalizar(Desbloqueado);
}

void TFrmProtecaoTela::AlterarSenha()
{
    if (!m_acesso)
        return;
    TFrmSenha janela(this);
    janela.SenhaAtualCodificada = m_acesso->SenhaUsuario;
    janela.IdPessoa = m_acesso->IdUsuario;
    janela.Preparar();
    if (janela.exec() != QDialog::Accepted)
        return;
    verificarUsuario(m_acesso->IdUsuario);
    TDmUsuario().AlterarSenha(m_acesso->IdUsuario, janela.NovaSenhaCodificada);
    m_acesso->SenhaUsuario = janela.NovaSenhaCodificada;
    finalizar(Desbloqueado);
}

void TFrmProtecaoTela::reject()
{
    // Escape and the like: the window stays.
}

void TFrmProtecaoTela::closeEvent(QCloseEvent *event)
{
    // The results close the window through done(); nothing else may.
    event->ignore();
}

void TFrmProtecaoTela::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 and Escape leave the window as it is; a close by the window manager is refused in closeEvent.
    if (ehAltF4(event) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
