#include "shell/FLogOut.h"

#include "framework/DImagem.h"
#include "shell/DControleAcesso2.h"
#include "shell/FModeloLogin.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

TFrmLogOut::TFonteLogotipo &fonteLogotipo()
{
    static TFrmLogOut::TFonteLogotipo fonte;
    return fonte;
}

} // namespace

void TFrmLogOut::DefinirFonteLogotipo(TFonteLogotipo fonte)
{
    fonteLogotipo() = std::move(fonte);
}

QPixmap TFrmLogOut::LogotipoEncerramento()
{
    const TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    const QString modulo = acesso ? acesso->ModuloAtual : QStringLiteral("vda");
    const int indice = modulo == QLatin1String("amx") || modulo == QLatin1String("req") ? 2 : 1;
    if (fonteLogotipo())
        return fonteLogotipo()(indice);
    return T_FrmModeloLogin::Logotipo(indice);
}

QString TFrmLogOut::TextoAjuda(int item)
{
    if (item == 0)
        return QStringLiteral("Finaliza a sessão, aguardando que outro usuário se\nidentifique.");
    if (item == 1)
        return QStringLiteral("Finaliza a sessão e encerra o sistema, permitindo\nque você desligue o "
                              "computador com segurança.");
    return QString();
}

TFrmLogOut::TFrmLogOut(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmLogOut"));
    setWindowTitle(QStringLiteral("Encerrar o sistema"));
    setModal(true);

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(10, 10, 10, 10);
    principal->setSpacing(10);

    // The logo on a white panel, as on the login window.
    auto *painel = T_FrmModeloLogin::PainelBranco(this, QStringLiteral("PanelLogo"));
    auto *painelLayout = new QHBoxLayout(painel);
    painelLayout->setContentsMargins(8, 6, 8, 6);
    ImageLogo = new QLabel(painel);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(190, 78);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setPixmap(LogotipoEncerramento());
    painelLayout->addStretch(1);
    painelLayout->addWidget(ImageLogo);
    painelLayout->addStretch(1);
    principal->addWidget(painel);

    GroupBoxOpcoes = new QGroupBox(QStringLiteral("  O que deseja fazer com o sistema?  "), this);
    GroupBoxOpcoes->setObjectName(QStringLiteral("GroupBoxOpcoes"));
    auto *grupo = new QVBoxLayout(GroupBoxOpcoes);
    grupo->setContentsMargins(12, 12, 12, 10);
    grupo->setSpacing(8);
    ListBoxOpcoes = new QListWidget(GroupBoxOpcoes);
    ListBoxOpcoes->setObjectName(QStringLiteral("ListBoxOpcoes"));
    ListBoxOpcoes->addItems({QStringLiteral("Efetuar logoff"), QStringLiteral("Fechar o sistema")});
    if (const TDmImagem *imagens = TDmImagem::instancia()) {
        ListBoxOpcoes->item(0)->setIcon(imagens->imlCadastro->icone(TDmImagem::imgUsuario));
        ListBoxOpcoes->item(1)->setIcon(imagens->imlCadastro->icone(TDmImagem::imgFechar));
    }
    ListBoxOpcoes->setIconSize(QSize(24, 24));
    ListBoxOpcoes->setSpacing(2);
    ListBoxOpcoes->setFixedHeight(ListBoxOpcoes->sizeHintForRow(0) * 2 + 4 * ListBoxOpcoes->spacing() +
                                  2 * ListBoxOpcoes->frameWidth());
    ListBoxOpcoes->installEventFilter(this);
    grupo->addWidget(ListBoxOpcoes);
    lblAjuda = new QLabel(GroupBoxOpcoes);
    lblAjuda->setObjectName(QStringLiteral("lblAjuda"));
    lblAjuda->setMinimumHeight(2 * fontMetrics().lineSpacing() + 2);
    lblAjuda->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grupo->addWidget(lblAjuda);
    principal->addWidget(GroupBoxOpcoes, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumSize(90, 28);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    btnCancelar->setMinimumSize(90, 28);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);

    connect(btnOK, &QPushButton::clicked, this, &TFrmLogOut::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBoxOpcoes, &QListWidget::currentRowChanged, this, &TFrmLogOut::itemAlterado);
    connect(ListBoxOpcoes, &QListWidget::itemDoubleClicked, this, &TFrmLogOut::confirmar);

    ListBoxOpcoes->setCurrentRow(1);
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

TFrmLogOut::~TFrmLogOut() = default;

void TFrmLogOut::itemAlterado(int item)
{
    lblAjuda->setText(TextoAjuda(item));
}

void TFrmLogOut::confirmar()
{
    const int item = ListBoxOpcoes->currentRow();
    if (item == 0)
        done(EfetuarLogoff);
    else if (item == 1)
        done(FecharSistema);
}

void TFrmLogOut::showEvent(QShowEvent *event)
{
    // "Fechar o sistema" is proposed each time the dialog appears.
    ListBoxOpcoes->setCurrentRow(1);
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
    ListBoxOpcoes->setFocus();
}

bool TFrmLogOut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBoxOpcoes && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
