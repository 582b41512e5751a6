#include "sales/FraIdentificarOperador.h"

#include "Comum/Excecoes.h"
#include "admin/DUsuario.h"
#include "framework/DialogService.h"
#include "framework/UContextoTrabalho.h"
#include "stock/UContextoEstoque.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFraIdentificarOperador::TFraIdentificarOperador(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraIdentificarOperador"));
    lblOperador = new QLabel(QStringLiteral("Código ou login do operador"), this);
    lblOperador->setObjectName(QStringLiteral("lblOperador"));
    edtOperador = new QLineEdit(this);
    edtOperador->setObjectName(QStringLiteral("edtOperador"));
    edtOperador->setMaxLength(50);
    lblOperador->setBuddy(edtOperador);
    lblLoginOperador = new QLabel(this);
    lblLoginOperador->setObjectName(QStringLiteral("lblLoginOperador"));
    QFont negrito = lblLoginOperador->font();
    negrito.setBold(true);
    lblLoginOperador->setFont(negrito);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblOperador, 0, 0);
    layout->addWidget(edtOperador, 1, 0);
    layout->addWidget(lblLoginOperador, 1, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    edtOperador->installEventFilter(this);
}

TFraIdentificarOperador::~TFraIdentificarOperador() = default;

QString TFraIdentificarOperador::legenda() const
{
    return window() ? window()->windowTitle() : QString();
}

void TFraIdentificarOperador::Iniciar_DataModules()
{
    if (!DmUsuario)
        DmUsuario = new TDmUsuario(this);
}

void TFraIdentificarOperador::Preparar()
{
    if (!DmUsuario)
        throw Exception(
            QStringLiteral("É necessário utilizar o método Iniciar_DataModules antes de preparar o ") +
            objectName() + QStringLiteral("."));
    LimparOperador();
    edtOperador->setFocus();
}

void TFraIdentificarOperador::LimparOperador()
{
    m_idUsuario = 0;
    m_login.clear();
    m_nomeUsuario.clear();
    lblLoginOperador->clear();
}

bool TFraIdentificarOperador::Identificar()
{
    if (!DmUsuario)
        Preparar();
    const QString texto = edtOperador->text().trimmed();
    if (texto.isEmpty())
        return OperadorEscolhido();
    edtOperador->setText(texto);
    LimparOperador();
    db::DataSet *pesquisa = DmUsuario->dtsPesquisa;
    pesquisa->close();
    DmUsuario->PesquisarPorIdOuLogin(texto);
    pesquisa->open();
    if (pesquisa->recordCount() != 1) {
        if (DmUsuario->Pesquisar(texto) != mrOk) {
            emit identificado();
            return false;
        }
    }
    escolher(pesquisa->fieldByName(QStringLiteral("IdUsuario"))->asInteger());
    emit identificado();
    return OperadorEscolhido();
}

void TFraIdentificarOperador::escolher(int idUsuario)
{
    db::DataSet *usuario = DmUsuario->dts;
    usuario->close();
    DmUsuario->FiltrarPorId(idUsuario);
    usuario->open();
    if (usuario->isEmpty())
        return;
    const QString login = usuario->fieldByName(QStringLiteral("Login"))->asString();
    TContextoTrabalho *acesso = ContextoTrabalho();
    const bool permitido = acesso && acesso->LoginPossuiAcesso(FuncionalidadeEntrega, login) &&
                           DmUsuario->PodeUsarCantina(idUsuario, ContextoEstoque::IdCantina());
    if (!permitido) {
        DialogService::erro(QStringLiteral("O usuário \"") + login +
                                QStringLiteral("\" não tem permissão para realizar entrega de produto nesta cantina."),
                            legenda());
        return;
    }
    if (!usuario->fieldByName(QStringLiteral("StAtivo"))->asBoolean()) {
        DialogService::erro(QStringLiteral("O usuário \"") + login + QStringLiteral("\" está inativo."), legenda());
        return;
    }
    m_idUsuario = idUsuario;
    m_login = login;
    m_nomeUsuario = usuario->fieldByName(QStringLiteral("NomeUsuario"))->asString();
    lblLoginOperador->setText(login);
    edtOperador->clear();
}

bool TFraIdentificarOperador::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtOperador && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (!edtOperador->text().trimmed().isEmpty())
                Identificar();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
