#include "shell/FLogin.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "shell/DControleAcesso2.h"
#include "stock/DCantina.h"
#include "widgets/DbLookupComboBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TFrmLogin::MensagemSemPermissaoUnidade =
    QStringLiteral("Esse usuário não tem permissão de acesso a esta unidade.");

TFrmLogin::TFrmLogin(QWidget *parent) : T_FrmModeloLogin(parent)
{
    setObjectName(QStringLiteral("FrmLogin"));

    // 1. The canteens in use.
    DmCantina = new TDmCantina(this);
    DmCantina->FiltrarAtivas();
    DmCantina->dts->open();
    m_dsCantina = new db::DataSource(this);
    m_dsCantina->setDataSet(DmCantina->dts);

    // The chosen key lives in a one-row table of its own.
    m_dtsSelecao = new db::DataSet(this);
    m_dtsSelecao->addField(QStringLiteral("IdCantina"), db::FieldType::Integer);
    m_dtsSelecao->createDataSet();
    m_dtsSelecao->append();
    m_dsSelecao = new db::DataSource(this);
    m_dsSelecao->setDataSet(m_dtsSelecao);

    lblCantina = new QLabel(QStringLiteral("Estabelecimento comercial"), GroupBoxIdentificacao);
    lblCantina->setObjectName(QStringLiteral("lblCantina"));
    QFont normal = font();
    normal.setBold(false);
    lblCantina->setFont(normal);
    RxDBLookupComboCantina = new widgets::DbLookupComboBox(GroupBoxIdentificacao);
    RxDBLookupComboCantina->setObjectName(QStringLiteral("RxDBLookupComboCantina"));
    RxDBLookupComboCantina->setFont(normal);
    RxDBLookupComboCantina->setMaxVisibleItems(8);
    RxDBLookupComboCantina->bind(m_dsSelecao, QStringLiteral("IdCantina"));
    RxDBLookupComboCantina->setList(m_dsCantina, QStringLiteral("IdCantina"), QStringLiteral("NomeCantina"));
    lblCantina->setBuddy(RxDBLookupComboCantina);
    GradeIdentificacao->addWidget(lblCantina, 2, 0);
    GradeIdentificacao->addWidget(RxDBLookupComboCantina, 2, 1);
    setTabOrder(MaskEditUser, MaskEditPassWord);
    setTabOrder(MaskEditPassWord, RxDBLookupComboCantina);
    setTabOrder(RxDBLookupComboCantina, btnEntrar);

    // 2. The command-line words.
    const QString senhaRequisitante = TDmControleAcesso2::SenhaRequisitante();
    for (const QString &argumento : platform::AppContext::arguments()) {
        const QString palavra = argumento.toLower();
        if (palavra == QLatin1String("req"))
            m_requisitante = true;
        if (palavra == QLatin1String("suporte"))
            MaskEditUser->setText(QStringLiteral("suporte"));
        if (palavra == senhaRequisitante.toLower())
            MaskEditPassWord->setText(senhaRequisitante);
    }

    // 3. The last canteen of this workstation, else the first one.
    const int ultima = LerIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 0);
    SelecionarCantina(ultima);
    if (IdCantinaSelecionada() == 0 && !DmCantina->dts->isEmpty()) {
        DmCantina->dts->first();
        SelecionarCantina(DmCantina->dts->fieldByName(QStringLiteral("IdCantina"))->asInteger());
    }

    // 4-6. Versions (base), logo and the colour of a connection that is not local.
    PrepararAparencia();

    // 7. The requisition terminal logs the requisitioner account in by itself.
    if (m_requisitante) {
        MaskEditUser->setText(TDmControleAcesso2::LoginRequisitante);
        MaskEditPassWord->setText(senhaRequisitante);
        ClicarEntrar();
        m_loginAutomatico = result() == QDialog::Accepted;
    }
}

TFrmLogin::~TFrmLogin() = default;

int TFrmLogin::IdCantinaSelecionada() const
{
    const db::Field *f = m_dtsSelecao->fieldByName(QStringLiteral("IdCantina"));
    return f->isNull() ? 0 : f->asInteger();
}

void TFrmLogin::SelecionarCantina(int idCantina)
{
    const bool existe = idCantina > 0 && DmCantina->dts->locate(QStringLiteral("IdCantina"), idCantina);
    m_dtsSelecao->fieldByName(QStringLiteral("IdCantina"))
        ->setValue(existe ? QVariant(idCantina) : QVariant());
}

int TFrmLogin::exec()
{
    if (m_loginAutomatico)
        return QDialog::Accepted;
    return T_FrmModeloLogin::exec();
}

void TFrmLogin::Entrar()
{
    const int idCantina = IdCantinaSelecionada();
    if (idCantina <= 0) {
        DialogService::mensagem(QStringLiteral("Selecione o estabelecimento comercial."),
                                QStringLiteral("Atenção"), TipoMensagem::Aviso);
        RxDBLookupComboCantina->setFocus();
        return;
    }
    const QString login = MaskEditUser->text();
    T_DmModeloConexao *conexao = DmCantina->Conexao();
    const QString usuario = QStringLiteral("( SELECT IdUsuario FROM TbUsuario WHERE login = ") +
                            QuotedStr(login) + QStringLiteral(" )");

    // 1. The operator must be linked to the canteen.
    if (!conexao->ExisteRegistro(QStringLiteral("SELECT 1 FROM TbUsuarioCantina uc WHERE  uc.IdCantina = ") +
                                 QString::number(idCantina) + QStringLiteral(" AND uc.IdUsuario = ") +
                                 usuario)) {
        DialogService::mensagem(MensagemSemPermissaoUnidade, QStringLiteral("Atenção"), TipoMensagem::Aviso);
        return;
    }

    // 2. Remember the canteen on this workstation.
    GravarIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), idCantina);

    // 3. The operator's screen-lock minutes.
    const int minutos =
        conexao
            ->ConsultarValor(
                QStringLiteral(" SELECT\tTempoProtecaoTela FROM TbUsuarioCantina uc  LEFT\tJOIN TbUsuario u "
                               "ON u.IdUsuario = uc.IdUsuario  WHERE\tuc.IdCantina = ") +
                    QString::number(idCantina) + QStringLiteral(" AND uc.IdUsuario = ") + usuario,
                true)
            .toInt();

    // 4. Validate and set up the working context.
    TDmControleAcesso2 *acesso = TDmControleAcesso2::instancia();
    if (!acesso)
        throw Exception(QStringLiteral("O controle de acesso não foi criado."));
    acesso->EfetuarLogin(login, MaskEditPassWord->text(), minutos, idCantina);

    ConcluirLogin();
}
