/*
 * Builds the duplicate-merge dialog around a search module that implements IExcluirDuplicado. The
 * constructor reads the ID and description of the module's current `dts` record. It creates a
 * second instance of the module's own class and appends a fresh row to that instance's
 * `dtsPesquisa`, which the lookup frame then edits. Confirmar checks the chosen key against the
 * one being removed using the module's static rules, then asks the operator to type the key, and
 * only after that stores the receiving key and accepts. Executar runs the window through
 * DialogService and maps the outcome to mrOk or mrCancel, so ChaveReceptora is meaningful only
 * after OK.
 */
#include "framework/FModeloExcluirDuplicado.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "framework/FraDBEditLookup.h"
#include "widgets/FieldLink.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The program's merge window unless a module names its own.
const bool padraoRegistrado = [] {
    // Runs once when this translation unit is initialised, before main code asks for the default.
    // It stores this class's meta-object so a module without its own merge window class can create
    // this one through the Q_INVOKABLE constructor.
    T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExcluirDuplicadoPadrao =
        &T_FrmModeloExcluirDuplicado::staticMetaObject;
    return true;
}();

QString nomeClasse(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className());
}

} // namespace

// The parent is `dono` when it is a widget, otherwise the active window. m_modulo stays null
// unless `dono` is a T_DmModeloDatasetPesquisaExcluirDuplicado.
T_FrmModeloExcluirDuplicado::T_FrmModeloExcluirDuplicado(QObject *dono)
    : T_FrmModelo(qobject_cast<QWidget *>(dono) ? qobject_cast<QWidget *>(dono)
                                                : QApplication::activeWindow()),
      m_modulo(qobject_cast<T_DmModeloDatasetPesquisaExcluirDuplicado *>(dono))
{
    // Checked before any control is built, so a null owner or a module lacking the interface
    // raises at once. The message names the owner's class, or leaves it blank when `dono` is null.
    if (!m_modulo || !dynamic_cast<IExcluirDuplicado *>(m_modulo))
        throw Exception(QStringLiteral("A classe ") + (dono ? nomeClasse(dono) : QString()) +
                        QStringLiteral(" não implementa a interface IExcluirDuplicado."));
    setObjectName(QStringLiteral("_FrmModeloExcluirDuplicado"));
    PersistirPosicao = false;

    GroupBoxExcluir = new QGroupBox(QStringLiteral("Registro a ser excluído"), this);
    GroupBoxExcluir->setObjectName(QStringLiteral("GroupBoxExcluir"));
    LabelExcluir = new QLabel(GroupBoxExcluir);
    LabelExcluir->setObjectName(QStringLiteral("LabelExcluir"));
    EditExcluir = new QLineEdit(GroupBoxExcluir);
    EditExcluir->setObjectName(QStringLiteral("EditExcluir"));
    EditExcluir->setReadOnly(true);
    EditExcluir->setFocusPolicy(Qt::NoFocus);
    LabelExcluir->setBuddy(EditExcluir);
    auto *excluir = new QVBoxLayout(GroupBoxExcluir);
    excluir->setSpacing(1);
    excluir->addWidget(LabelExcluir);
    excluir->addWidget(EditExcluir);

    GroupBoxReceber = new QGroupBox(QStringLiteral("Registro que receberá os dados"), this);
    GroupBoxReceber->setObjectName(QStringLiteral("GroupBoxReceber"));
    FraReceber = new TFraDBEditLookup(GroupBoxReceber);
    FraReceber->setObjectName(QStringLiteral("FraReceber"));
    auto *receber = new QVBoxLayout(GroupBoxReceber);
    receber->addWidget(FraReceber);

    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxExcluir);
    layout->addWidget(GroupBoxReceber);
    layout->addStretch(1);
    layout->addLayout(botoes);
    setMinimumWidth(420);

    connect(btnConfirmar, &QPushButton::clicked, this, [this] {
        try {
            Confirmar();
        } catch (...) {
            widgets::reportError(this, std::current_exception());
        }
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The record to remove, as the module shows it now.
    m_nomeID = m_modulo->dtsPesquisaCampoID()->name();
    // Only the field names are kept. Both names are looked up again by name in the module's `dts`
    // and in the receptor's `dtsPesquisa`.
    db::Field *campoDS = m_modulo->CampoDSExclusao();
    m_nomeDS = campoDS->name();
    db::DataSet *dts = m_modulo->dts;

    // A second instance of the module holds the row where the receiving record is chosen.
    const QMetaObject *classe = m_modulo->ClasseSelf();
    // Without ClasseSelf, or when newInstance yields nothing, `objeto` is null. If it yields an
    // object of another type, that object is deleted here before the exception is raised.
    QObject *objeto = classe ? classe->newInstance(Q_ARG(QObject *, m_modulo)) : nullptr;
    m_receptor.reset(qobject_cast<T_DmModeloDatasetPesquisaExcluirDuplicado *>(objeto));
    if (!m_receptor) {
        delete objeto;
        throw Exception(QStringLiteral("Atributo 'ClasseSelf' não definido."));
    }
    // The receptor's preparation runs before its `dtsPesquisa` is opened.
    dynamic_cast<IExcluirDuplicado *>(m_receptor.get())->PrepararExclusaoDuplicado();
    db::DataSet *escolha = m_receptor->dtsPesquisa;
    escolha->open();
    // Checked after opening the search dataset: each of the two names must exist in both datasets,
    // or nothing more is set up.
    if (!dts->findField(m_nomeID) || !dts->findField(m_nomeDS) || !escolha->findField(m_nomeID) ||
        !escolha->findField(m_nomeDS))
        throw Exception(QStringLiteral("Os campos CampoID e CampoDS devem existir no dts e no dtsPesquisa."));
    // This empty row is what the lookup frame fills in. Confirmar later reads the chosen key from
    // its ID field.
    escolha->append();

    // Key and description are taken now, so later moves of `dts` do not change which record the
    // dialog reports as removed.
    m_chaveRemover = dts->fieldByName(m_nomeID)->value();
    m_descricaoRemover = dts->fieldByName(m_nomeDS)->asString();
    const QString rotulo = dts->fieldByName(m_nomeDS)->displayLabel();
    LabelExcluir->setText(rotulo);
    EditExcluir->setText(m_descricaoRemover);

    dsReceber = new db::DataSource(escolha, this);
    dsReceber->setObjectName(QStringLiteral("dsReceber"));
    FraReceber->LabelDescricaoCampo->setText(rotulo);
    // The frame edits the appended row's ID and description. The module class goes in as the class
    // argument, and the three unused slots are null.
    FraReceber->Vincular(escolha->fieldByName(m_nomeID), escolha->fieldByName(m_nomeDS), nullptr, nullptr,
                         nullptr, classe, dsReceber);
    setWindowTitle(QStringLiteral("Excluir registro duplicado - ") + m_modulo->DescricaoEntidade());
    adjustSize();
}

T_FrmModeloExcluirDuplicado::~T_FrmModeloExcluirDuplicado()
{
    // The frame lets go of the row before the module that holds it goes.
    delete FraReceber;
}

// ValidarEscolha raises on its refusals, which the button's lambda reports. A cancelled input box
// or text that ConfirmacaoValida rejects returns silently with the window still open. For example,
// when removing key 42, the operator's text is checked against "42".
void T_FrmModeloExcluirDuplicado::Confirmar()
{
    db::DataSet *escolha = m_receptor->dtsPesquisa;
    const QVariant receber = escolha->fieldByName(m_nomeID)->value();
    T_DmModeloDatasetPesquisaExcluirDuplicado::ValidarEscolha(m_chaveRemover, receber);
    const QString chave = m_chaveRemover.toString();
    QString digitado;
    if (!DialogService::entrada(QStringLiteral("Confirmação"),
                                T_DmModeloDatasetPesquisaExcluirDuplicado::TextoConfirmacao(
                                    m_descricaoRemover, escolha->fieldByName(m_nomeDS)->asString(), chave),
                                digitado))
        return;
    if (!T_DmModeloDatasetPesquisaExcluirDuplicado::ConfirmacaoValida(digitado, chave))
        return;
    // Stored only once both checks pass, so a cancelled window leaves ChaveReceptora at 0.
    m_chaveReceptora = receber.toInt();
    accept();
}

int T_FrmModeloExcluirDuplicado::Executar()
{
    // The request mirrors the window: the text is the removed record's description, button 0 is
    // "Confirmar" (the default) and button 1 is "Cancelar".
    DialogRequest pedido;
    pedido.text = m_descricaoRemover;
    pedido.buttons = {btnConfirmar->text(), btnCancelar->text()};
    pedido.defaultButton = 0;
    pedido.cancelButton = 1;
    // Only the window's own confirmation accepts it.
    return DialogService::executarJanela(this, pedido) == QDialog::Accepted ? mrOk : mrCancel;
}
