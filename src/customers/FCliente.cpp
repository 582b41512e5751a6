/*
 * Runs the customer register window with two alternative pages over the same DmCliente->dts: the
 * full Cliente page (header, personal data, limits, academic grouping, discount, notes) and a
 * reduced Requisitante page, one of which is shown depending on whether the current module is amx.
 * Both pages bind their widgets through dsCliente, share one photo dataset that follows the
 * current customer, and react to its scroll, data and state signals to enable actions, title the
 * window and fill the report parameter. When the work context names an integration view, insert
 * and delete are hidden and identity and contact fields become read-only.
 */
#include "customers/FCliente.h"

#include "Comum/Excecoes.h"
#include "Comum/Money.h"
#include "customers/DCliente.h"
#include "customers/DClienteFoto.h"
#include "customers/DClienteTipo.h"
#include "customers/FSenha.h"
#include "customers/FraDBImage.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FraDBEditLookup.h"
#include "framework/UContextoTrabalho.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbComboBox.h"
#include "widgets/DbEdit.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The 27 units as CODE - Name; the combo lists these texts while the UF field keeps only the
// two-letter code, through the handlers set in the constructor. Built once on first use.
const QStringList &Estados()
{
    static const QStringList estados = {
        QStringLiteral("AC - Acre"),        QStringLiteral("AL - Alagoas"),
        QStringLiteral("AM - Amazonas"),    QStringLiteral("AP - Amapá"),
        QStringLiteral("BA - Bahia"),       QStringLiteral("CE - Ceará"),
        QStringLiteral("DF - Distrito Federal"), QStringLiteral("ES - Espírito Santo"),
        QStringLiteral("GO - Goiás"),       QStringLiteral("MA - Maranhão"),
        QStringLiteral("MG - Minas Gerais"), QStringLiteral("MS - Mato Grosso do Sul"),
        QStringLiteral("MT - Mato Grosso"), QStringLiteral("PA - Pará"),
        QStringLiteral("PB - Paraíba"),     QStringLiteral("PE - Pernambuco"),
        QStringLiteral("PI - Piauí"),       QStringLiteral("PR - Paraná"),
        QStringLiteral("RJ - Rio de Janeiro"), QStringLiteral("RN - Rio Grande do Norte"),
        QStringLiteral("RO - Rondônia"),    QStringLiteral("RR - Roraima"),
        QStringLiteral("RS - Rio Grande do Sul"), QStringLiteral("SC - Santa Catarina"),
        QStringLiteral("SE - Sergipe"),     QStringLiteral("SP - São Paulo"),
        QStringLiteral("TO - Tocantins")};
    return estados;
}

// Access level of the current user for a functionality, from the form services; the discount page
// needs 2 or more.
int nivel(int funcionalidade)
{
    return TServicosFormulario::atual().tipoAcesso(funcionalidade);
}

// Keeps only ASCII digits, e.g. ab12-3c gives 123; text with no digit gives an empty string.
QString digitos(const QString &texto)
{
    QString d;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

// The buddy lets the label's mnemonic move focus to its field.
QLabel *rotulo(const QString &texto, QWidget *buddy, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TFrmCliente::TFrmCliente(QObject *dono) : T_FrmModeloCadastro(qobject_cast<QWidget *>(dono))
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    m_substantivo = TDmCliente::Substantivo();
    // Integrated mode needs a work context whose NomeViewIntegracao is not blank; with no context
    // it is off.
    m_integrado = acesso && !acesso->NomeViewIntegracao.trimmed().isEmpty();
    setObjectName(QStringLiteral("FrmCliente"));
    setWindowTitle(QStringLiteral("Cadastro de ") + m_substantivo);
    resize(860, 600);

    DmCliente = new TDmCliente(this);
    // Opening dts filtered by id 0 gives the widgets an active dataset before any customer is
    // searched.
    DmCliente->FiltrarPorId(0);
    DmCliente->dts->open();
    DmClienteFoto = new TDmClienteFoto(this);
    dsCliente = new db::DataSource(DmCliente->dts, this);
    dsCliente->setObjectName(QStringLiteral("dsCliente"));

    // Sex and state: the pick lists show names, the fields keep the codes.
    db::Field *sexo = DmCliente->dts->fieldByName(QStringLiteral("Sexo"));
    db::Field *uf = DmCliente->dts->fieldByName(QStringLiteral("UF"));
    // Display: the stored code is trimmed and upper-cased, then matched as a prefix followed by a
    // space, so sp shows SP - São Paulo and S alone matches nothing; an unknown code such as XX,
    // or a blank one, is shown as it is.
    uf->onGetText = [](const db::Field &f, bool) {
        const QString codigo = f.asString().trimmed().toUpper();
        for (const QString &e : Estados())
            if (!codigo.isEmpty() && e.startsWith(codigo + QLatin1Char(' ')))
                return e;
        return codigo;
    };
    // Input: the first two characters, upper-cased, become the value, so choosing SP - São Paulo
    // stores SP; blank text stores null.
    uf->onSetText = [](db::Field &f, const QString &t) {
        const QString codigo = t.trimmed().left(2).toUpper();
        f.setValue(codigo.isEmpty() ? QVariant() : QVariant(codigo));
    };
    Q_UNUSED(sexo);

    criarPaginaCliente();
    criarPaginaRequisitante();

    // The module decides which of the two pages is shown: amx gets Requisitante, any other module
    // or no context gets Cliente.
    const bool almoxarifado = acesso && acesso->ModuloAtual == QLatin1String("amx");
    // The photo dataset follows dsCliente's current customer; both frames are configured only now
    // because the page builders above create them, and they share the one Foto field.
    DmClienteFoto->VincularAoCliente(dsCliente);
    DmClienteFoto->dts->open();
    FraFoto->Configurar(dsCliente, DmClienteFoto->dts->fieldByName(QStringLiteral("Foto")), nullptr, 109, 100,
                        QStringLiteral("NomeCliente"), QStringLiteral("ChaveCliente"));
    FraFotoRequisitante->Configurar(dsCliente, DmClienteFoto->dts->fieldByName(QStringLiteral("Foto")), nullptr, 109,
                                    100, QStringLiteral("NomeCliente"), QStringLiteral("ChaveCliente"));

    // Scrolls and field changes refresh actions and title, the lambda dropping the changed field;
    // state changes go to estadoAlterado, which also fills the permanent card on entering edit.
    connect(dsCliente, &db::DataSource::dataChanged, this, [this](db::Field *) { dadosAlterados(); });
    connect(dsCliente, &db::DataSource::scrolled, this, &TFrmCliente::dadosAlterados);
    connect(dsCliente, &db::DataSource::stateChanged, this, &TFrmCliente::estadoAlterado);

    Criar();
    // Tab visibility and integrated mode are applied after Criar, so they stand over whatever
    // Criar sets.
    PageControlCadastro->setTabVisible(PageControlCadastro->indexOf(TabCliente), !almoxarifado);
    PageControlCadastro->setTabVisible(PageControlCadastro->indexOf(TabRequisitante), almoxarifado);
    PageControlCadastro->setCurrentWidget(almoxarifado ? TabRequisitante : TabCliente);
    if (m_integrado)
        aplicarModoIntegrado();
    // Typing starts an edit only when the toolbar's Edit action is visible, as left by Criar and
    // integrated mode.
    dsCliente->setAutoEdit(ToolbarCliente->actDataSetEdit->isVisible());
    // Initial sync of m_estavaEditando, actions and title.
    estadoAlterado();
}

TFrmCliente::~TFrmCliente()
{
    // The data modules go before the frames that listen to them.
    disconnect(dsCliente, nullptr, this, nullptr);
    for (TFraDBImage *f : {FraFoto, FraFotoRequisitante}) {
        disconnect(dsCliente, nullptr, f, nullptr);
        disconnect(DmClienteFoto->dts, nullptr, f, nullptr);
    }
}

void TFrmCliente::criarPaginaCliente()
{
    const TContextoTrabalho *acesso = ContextoTrabalho();
    TabCliente = new QWidget;
    TabCliente->setObjectName(QStringLiteral("TabCliente"));
    PageControlCadastro->addTab(TabCliente, QStringLiteral("Cliente"));
    ToolbarCliente = new T_FrmModeloCadastroToolbar(TabCliente);
    ToolbarCliente->setObjectName(QStringLiteral("ToolbarCliente"));

    // Helper: a DbEdit on dsCliente for the field, named edt plus the field name, e.g.
    // edtNomeCliente.
    auto edit = [this](const char *campo, QWidget *pai) {
        auto *e = new widgets::DbEdit(dsCliente, QString::fromLatin1(campo), pai);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(campo));
        return e;
    };

    // Header: photo, identity, type, cards and balance.
    auto *cabecalho = new QWidget(TabCliente);
    FraFoto = new TFraDBImage(cabecalho);
    FraFoto->setObjectName(QStringLiteral("FraFoto"));
    edtIdCliente = edit("IdCliente", cabecalho);
    edtIdCliente->setDataReadOnly(true);
    edtIdCliente->setFixedWidth(80);
    edtNomeCliente = edit("NomeCliente", cabecalho);
    edtNomeCliente->setMinimumWidth(320);
    chkAtivo = new widgets::DbCheckBox(QStringLiteral("Ativo?"), dsCliente, QStringLiteral("StAtivo"), cabecalho);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    FraClienteTipo = new TFraDBEditLookup(cabecalho);
    FraClienteTipo->setObjectName(QStringLiteral("FraClienteTipo"));
    // Type lookup on IdClienteTipo showing NomeClienteTipo; FraSetor on the Requisitante page
    // binds the same pair, so both pages edit the same field.
    FraClienteTipo->Vincular(DmCliente->dts->fieldByName(QStringLiteral("IdClienteTipo")),
                             DmCliente->dts->fieldByName(QStringLiteral("NomeClienteTipo")), nullptr, nullptr,
                             nullptr, &TDmClienteTipo::staticMetaObject, dsCliente);
    FraClienteTipo->LabelDescricaoCampo->setText(QStringLiteral("Tipo de cliente"));
    edtNumeroCartaoPermanente = edit("NumeroCartaoPermanente", cabecalho);
    edtNumeroCartaoPermanente->setFixedWidth(140);
    // Rotating card and balance are read-only here; the rotating card changes through F11 and F12.
    edtNumeroCartaoRotativo = edit("NumeroCartaoRotativo", cabecalho);
    edtNumeroCartaoRotativo->setDataReadOnly(true);
    edtNumeroCartaoRotativo->setFixedWidth(110);
    edtSaldoAtual = edit("SaldoAtual", cabecalho);
    edtSaldoAtual->setDataReadOnly(true);
    edtSaldoAtual->setFixedWidth(110);
    edtSaldoAtual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *grade = new QGridLayout;
    grade->addWidget(rotulo(QStringLiteral("Código"), edtIdCliente, cabecalho), 0, 0);
    grade->addWidget(rotulo(QStringLiteral("Nome"), edtNomeCliente, cabecalho), 0, 1, 1, 3);
    grade->addWidget(edtIdCliente, 1, 0);
    grade->addWidget(edtNomeCliente, 1, 1, 1, 3);
    grade->addWidget(chkAtivo, 1, 4);
    grade->addWidget(rotulo(QStringLiteral("Nº cartão permanente"), edtNumeroCartaoPermanente, cabecalho), 2, 2);
    grade->addWidget(rotulo(QStringLiteral("Cartão rotativo"), edtNumeroCartaoRotativo, cabecalho), 2, 3);
    grade->addWidget(rotulo(QStringLiteral("Saldo atual"), edtSaldoAtual, cabecalho), 2, 4);
    grade->addWidget(FraClienteTipo, 2, 0, 2, 2, Qt::AlignBottom);
    grade->addWidget(edtNumeroCartaoPermanente, 3, 2);
    grade->addWidget(edtNumeroCartaoRotativo, 3, 3);
    grade->addWidget(edtSaldoAtual, 3, 4);
    grade->setColumnStretch(1, 1);
    auto *linhaCabecalho = new QHBoxLayout(cabecalho);
    linhaCabecalho->setContentsMargins(0, 0, 0, 0);
    linhaCabecalho->addWidget(FraFoto, 0, Qt::AlignTop);
    linhaCabecalho->addSpacing(8);
    linhaCabecalho->addLayout(grade, 1);

    PageControlCliente = new QTabWidget(TabCliente);
    PageControlCliente->setObjectName(QStringLiteral("PageControlCliente"));

    // Personal data.
    TabDadosPessoais = new QWidget;
    TabDadosPessoais->setObjectName(QStringLiteral("TabDadosPessoais"));
    PageControlCliente->addTab(TabDadosPessoais, QStringLiteral("Dados pessoais"));
    edtLogin = edit("Login", TabDadosPessoais);
    // The password edit shows the _Senha field and is read-only; the stored Senha field changes
    // only through SenhaAlterar and SenhaLimpar.
    edtSenha = new widgets::DbEdit(dsCliente, QStringLiteral("_Senha"), TabDadosPessoais);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setDataReadOnly(true);
    btnSenhaAlterar = new QToolButton(TabDadosPessoais);
    btnSenhaAlterar->setObjectName(QStringLiteral("btnSenhaAlterar"));
    btnSenhaAlterar->setText(QStringLiteral("..."));
    btnSenhaAlterar->setToolTip(QStringLiteral("Cadastrar ou alterar a senha"));
    btnSenhaLimpar = new QToolButton(TabDadosPessoais);
    btnSenhaLimpar->setObjectName(QStringLiteral("btnSenhaLimpar"));
    btnSenhaLimpar->setText(QStringLiteral("X"));
    btnSenhaLimpar->setToolTip(QStringLiteral("Apagar a senha"));
    connect(btnSenhaAlterar, &QToolButton::clicked, this, &TFrmCliente::SenhaAlterar);
    connect(btnSenhaLimpar, &QToolButton::clicked, this, &TFrmCliente::SenhaLimpar);
    auto *senha = new QHBoxLayout;
    senha->setSpacing(1);
    senha->addWidget(edtSenha, 1);
    senha->addWidget(btnSenhaAlterar);
    senha->addWidget(btnSenhaLimpar);
    cbxSexo = new widgets::DbComboBox(dsCliente, QStringLiteral("Sexo"), TabDadosPessoais);
    cbxSexo->setObjectName(QStringLiteral("cbxSexo"));
    cbxSexo->addItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")});
    // refresh runs after the items exist, so the current record's value can be found among them.
    cbxSexo->refresh();
    edtDataNascimento = edit("DataNascimento", TabDadosPessoais);
    edtRG = edit("RG", TabDadosPessoais);
    edtEmail = edit("Email", TabDadosPessoais);
    edtFone = edit("Fone", TabDadosPessoais);
    edtCelular = edit("Celular", TabDadosPessoais);
    edtLogradouro = edit("Logradouro", TabDadosPessoais);
    edtComplemento = edit("Complemento", TabDadosPessoais);
    edtBairro = edit("Bairro", TabDadosPessoais);
    edtCidade = edit("Cidade", TabDadosPessoais);
    cbxUF = new widgets::DbComboBox(dsCliente, QStringLiteral("UF"), TabDadosPessoais);
    cbxUF->setObjectName(QStringLiteral("cbxUF"));
    cbxUF->addItems(Estados());
    cbxUF->refresh();
    edtCep = edit("Cep", TabDadosPessoais);
    auto *pessoais = new QGridLayout(TabDadosPessoais);
    // Rows are filled in pairs, labels then fields, and the last column's l++ moves to the next
    // row; after the five pairs l is 10, the stretch row that keeps the fields at the top.
    int l = 0;
    pessoais->addWidget(rotulo(QStringLiteral("Login"), edtLogin, TabDadosPessoais), l, 0);
    pessoais->addWidget(rotulo(QStringLiteral("Senha"), edtSenha, TabDadosPessoais), l, 1);
    pessoais->addWidget(rotulo(QStringLiteral("Sexo"), cbxSexo, TabDadosPessoais), l, 2);
    pessoais->addWidget(rotulo(QStringLiteral("Data de nascimento"), edtDataNascimento, TabDadosPessoais), l++, 3);
    pessoais->addWidget(edtLogin, l, 0);
    pessoais->addLayout(senha, l, 1);
    pessoais->addWidget(cbxSexo, l, 2);
    pessoais->addWidget(edtDataNascimento, l++, 3);
    pessoais->addWidget(rotulo(QStringLiteral("RG"), edtRG, TabDadosPessoais), l, 0);
    pessoais->addWidget(rotulo(QStringLiteral("E-mail"), edtEmail, TabDadosPessoais), l, 1);
    pessoais->addWidget(rotulo(QStringLiteral("Telefone"), edtFone, TabDadosPessoais), l, 2);
    pessoais->addWidget(rotulo(QStringLiteral("Celular"), edtCelular, TabDadosPessoais), l++, 3);
    pessoais->addWidget(edtRG, l, 0);
    pessoais->addWidget(edtEmail, l, 1);
    pessoais->addWidget(edtFone, l, 2);
    pessoais->addWidget(edtCelular, l++, 3);
    pessoais->addWidget(rotulo(QStringLiteral("Endereço"), edtLogradouro, TabDadosPessoais), l, 0, 1, 2);
    pessoais->addWidget(rotulo(QStringLiteral("Complemento"), edtComplemento, TabDadosPessoais), l, 2);
    pessoais->addWidget(rotulo(QStringLiteral("Bairro"), edtBairro, TabDadosPessoais), l++, 3);
    pessoais->addWidget(edtLogradouro, l, 0, 1, 2);
    pessoais->addWidget(edtComplemento, l, 2);
    pessoais->addWidget(edtBairro, l++, 3);
    pessoais->addWidget(rotulo(QStringLiteral("Cidade"), edtCidade, TabDadosPessoais), l, 0, 1, 2);
    pessoais->addWidget(rotulo(QStringLiteral("UF"), cbxUF, TabDadosPessoais), l, 2);
    pessoais->addWidget(rotulo(QStringLiteral("CEP"), edtCep, TabDadosPessoais), l++, 3);
    pessoais->addWidget(edtCidade, l, 0, 1, 2);
    pessoais->addWidget(cbxUF, l, 2);
    pessoais->addWidget(edtCep, l++, 3);
    pessoais->setRowStretch(l, 1);
    for (int c = 0; c < 4; ++c)
        pessoais->setColumnStretch(c, 1);

    // Limits: the customer's own beside the type's.
    TabLimites = new QWidget;
    TabLimites->setObjectName(QStringLiteral("TabLimites"));
    PageControlCliente->addTab(TabLimites, QStringLiteral("Limites"));
    edtValorMaximoConsumoDiario = edit("ValorMaximoConsumoDiario", TabLimites);
    edtValorMaximoNegativoPermitido = edit("ValorMaximoNegativoPermitido", TabLimites);
    // The type's limits are shown beside the customer's own and are read-only here; MostrarAjuda
    // explains which negative-balance limit applies when the individual one is empty.
    edtTipoConsumoDiario = edit("ClienteTipo_ValorMaximoConsumoDiario", TabLimites);
    edtTipoNegativoPermitido = edit("ClienteTipo_ValorMaximoNegativoPermitido", TabLimites);
    for (widgets::DbEdit *e : {edtValorMaximoConsumoDiario, edtValorMaximoNegativoPermitido, edtTipoConsumoDiario,
                               edtTipoNegativoPermitido}) {
        e->setFixedWidth(130);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    edtTipoConsumoDiario->setDataReadOnly(true);
    edtTipoNegativoPermitido->setDataReadOnly(true);
    // The # link is handled by linkActivated, which opens the help message instead of a URL.
    lblAjuda = new QLabel(QStringLiteral("<a href=\"#\">(Ajuda)</a>"), TabLimites);
    lblAjuda->setObjectName(QStringLiteral("lblAjuda"));
    connect(lblAjuda, &QLabel::linkActivated, this, &TFrmCliente::MostrarAjuda);
    auto *limites = new QGridLayout(TabLimites);
    limites->addWidget(rotulo(QStringLiteral("Vlr máx. consumo diário (individual)"), edtValorMaximoConsumoDiario,
                              TabLimites),
                       0, 0);
    limites->addWidget(rotulo(QStringLiteral("Vlr máx. consumo diário (tipo de cliente)"), edtTipoConsumoDiario,
                              TabLimites),
                       0, 1);
    limites->addWidget(edtValorMaximoConsumoDiario, 1, 0);
    limites->addWidget(edtTipoConsumoDiario, 1, 1);
    limites->addWidget(rotulo(QStringLiteral("Vlr máx. saldo negativo (individual)"), edtValorMaximoNegativoPermitido,
                              TabLimites),
                       2, 0);
    limites->addWidget(rotulo(QStringLiteral("Vlr máx. saldo negativo (tipo de cliente)"), edtTipoNegativoPermitido,
                              TabLimites),
                       2, 1);
    limites->addWidget(edtValorMaximoNegativoPermitido, 3, 0);
    limites->addWidget(edtTipoNegativoPermitido, 3, 1);
    limites->addWidget(lblAjuda, 3, 2);
    limites->setColumnStretch(3, 1);
    limites->setRowStretch(4, 1);
    limites->setHorizontalSpacing(24);

    // Academic grouping, titled by the global parameters.
    TabAcademico = new QWidget;
    TabAcademico->setObjectName(QStringLiteral("TabAcademico"));
    PageControlCliente->addTab(TabAcademico, QStringLiteral("Informações acadêmicas"));
    // Titles come from the work context; with no context all five are blank.
    const QStringList titulos =
        acesso ? QStringList{acesso->TituloCampoClienteAgrupamento1, acesso->TituloCampoClienteAgrupamento2,
                             acesso->TituloCampoClienteAgrupamento3, acesso->TituloCampoClienteAgrupamento4,
                             acesso->TituloCampoClienteAgrupamento5}
               : QStringList{QString(), QString(), QString(), QString(), QString()};
    auto *academico = new QGridLayout(TabAcademico);
    bool algumTitulo = false;
    for (int i = 0; i < 5; ++i) {
        const QString campo = QStringLiteral("CampoAgrupamento%1").arg(i + 1);
        // Slot i of the widget arrays gets field CampoAgrupamento(i+1), so slots 0 to 4 hold
        // CampoAgrupamento1 to CampoAgrupamento5.
        edtAgrupamento[size_t(i)] = new widgets::DbEdit(dsCliente, campo, TabAcademico);
        edtAgrupamento[size_t(i)]->setObjectName(QStringLiteral("edt") + campo);
        lblAgrupamento[size_t(i)] = rotulo(titulos[i].trimmed(), edtAgrupamento[size_t(i)], TabAcademico);
        lblAgrupamento[size_t(i)]->setObjectName(QStringLiteral("lbl") + campo);
        academico->addWidget(lblAgrupamento[size_t(i)], i, 0);
        academico->addWidget(edtAgrupamento[size_t(i)], i, 1);
        // A field and its label show only when its title is not blank, and the tab shows only if
        // one does, e.g. titles Curso plus four blanks show CampoAgrupamento1 alone.
        const bool visivel = !titulos[i].trimmed().isEmpty();
        lblAgrupamento[size_t(i)]->setVisible(visivel);
        edtAgrupamento[size_t(i)]->setVisible(visivel);
        algumTitulo = algumTitulo || visivel;
    }
    academico->setColumnStretch(1, 1);
    academico->setRowStretch(5, 1);
    PageControlCliente->setTabVisible(PageControlCliente->indexOf(TabAcademico), algumTitulo);

    // Discount: only for who may change it.
    TabDesconto = new QWidget;
    TabDesconto->setObjectName(QStringLiteral("TabDesconto"));
    PageControlCliente->addTab(TabDesconto, QStringLiteral("Desconto"));
    edtPercentualDesconto = edit("PercentualDescontoAutomatico", TabDesconto);
    edtPercentualDesconto->setObjectName(QStringLiteral("edtPercentualDesconto"));
    edtPercentualDesconto->setFixedWidth(100);
    // The event filter enforces the discount permission on focus and checks the 0 to 100 range on
    // leaving.
    edtPercentualDesconto->installEventFilter(this);
    auto *desconto = new QGridLayout(TabDesconto);
    desconto->addWidget(rotulo(QStringLiteral("Percentual de desconto automático"), edtPercentualDesconto, TabDesconto),
                        0, 0);
    desconto->addWidget(edtPercentualDesconto, 1, 0);
    desconto->setColumnStretch(1, 1);
    desconto->setRowStretch(2, 1);
    // The tab is visible only at access level 2 or more on FuncDesconto; eventFilter also blocks
    // focus below that level.
    PageControlCliente->setTabVisible(PageControlCliente->indexOf(TabDesconto), nivel(FuncDesconto) >= 2);

    TabObservacoes = new QWidget;
    TabObservacoes->setObjectName(QStringLiteral("TabObservacoes"));
    PageControlCliente->addTab(TabObservacoes, QStringLiteral("Observações"));
    memObservacoes = new widgets::DbMemo(dsCliente, QStringLiteral("Observacoes"), TabObservacoes);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    auto *obs = new QVBoxLayout(TabObservacoes);
    obs->addWidget(rotulo(QStringLiteral("Observações (mostradas ao caixa na identificação do cartão)"), memObservacoes,
                          TabObservacoes));
    obs->addWidget(memObservacoes, 1);

    auto *pagina = new QVBoxLayout(TabCliente);
    pagina->addWidget(ToolbarCliente);
    pagina->addWidget(cabecalho);
    pagina->addWidget(PageControlCliente, 1);

    // Inicializar ties the toolbar to dts and passes the name edit; the find actions are then
    // shown.
    ToolbarCliente->Inicializar(Funcionalidade, DmCliente->dts, edtNomeCliente);
    for (QAction *a : {ToolbarCliente->actLocalizar, ToolbarCliente->actLocalizarPesquisaAnterior,
                       ToolbarCliente->actLocalizarPesquisaProximo})
        a->setVisible(true);
    ToolbarCliente->actCustom11->setText(QStringLiteral("F11-Associar cartão rotativo"));
    ToolbarCliente->actCustom12->setText(QStringLiteral("F12-Desassociar cartão rotativo"));
    ToolbarCliente->actCustom13->setText(QStringLiteral("Auditoria"));
    ToolbarCliente->actCustom15->setText(QStringLiteral("Atualiza integração de clientes"));
    // Rotating-card actions are gated on FuncCartaoRotativo, audit on this register's
    // functionality; the integration refresh gets a permission only in integrated mode. All four
    // are reached from the operations menu.
    ToolbarCliente->DefinirPermissaoCustom(11, FuncCartaoRotativo, 1);
    ToolbarCliente->DefinirPermissaoCustom(12, FuncCartaoRotativo, 1);
    ToolbarCliente->DefinirPermissaoCustom(13, Funcionalidade, 1);
    if (m_integrado)
        ToolbarCliente->DefinirPermissaoCustom(15, -1, 0);
    for (QAction *a : {ToolbarCliente->actCustom11, ToolbarCliente->actCustom12, ToolbarCliente->actCustom13,
                       ToolbarCliente->actCustom15})
        ToolbarCliente->PopupMenuOperacoes->addAction(a);
    ToolbarCliente->ToolButtonOperacoes->setVisible(true);
    connect(ToolbarCliente->actCustom11, &QAction::triggered, this, &TFrmCliente::AssociarCartaoRotativo);
    connect(ToolbarCliente->actCustom12, &QAction::triggered, this, &TFrmCliente::DesassociarCartaoRotativo);
    connect(ToolbarCliente->actCustom13, &QAction::triggered, this, &TFrmCliente::Auditoria);
    connect(ToolbarCliente->actCustom15, &QAction::triggered, this, &TFrmCliente::AtualizarIntegracao);
}

void TFrmCliente::criarPaginaRequisitante()
{
    // Reduced page over the same dts and dsCliente: its own toolbar, name, login, password and the
    // type labelled Setor; its password button only changes the password, there is no clear
    // button.
    TabRequisitante = new QWidget;
    TabRequisitante->setObjectName(QStringLiteral("TabRequisitante"));
    PageControlCadastro->addTab(TabRequisitante, QStringLiteral("Requisitante"));
    ToolbarRequisitante = new T_FrmModeloCadastroToolbar(TabRequisitante);
    ToolbarRequisitante->setObjectName(QStringLiteral("ToolbarRequisitante"));
    FraFotoRequisitante = new TFraDBImage(TabRequisitante);
    FraFotoRequisitante->setObjectName(QStringLiteral("FraFotoRequisitante"));
    edtNomeRequisitante = new widgets::DbEdit(dsCliente, QStringLiteral("NomeCliente"), TabRequisitante);
    edtNomeRequisitante->setObjectName(QStringLiteral("edtNomeRequisitante"));
    edtLoginRequisitante = new widgets::DbEdit(dsCliente, QStringLiteral("Login"), TabRequisitante);
    edtLoginRequisitante->setObjectName(QStringLiteral("edtLoginRequisitante"));
    edtSenhaRequisitante = new widgets::DbEdit(dsCliente, QStringLiteral("_Senha"), TabRequisitante);
    edtSenhaRequisitante->setObjectName(QStringLiteral("edtSenhaRequisitante"));
    edtSenhaRequisitante->setDataReadOnly(true);
    auto *btnSenha = new QToolButton(TabRequisitante);
    btnSenha->setText(QStringLiteral("..."));
    connect(btnSenha, &QToolButton::clicked, this, &TFrmCliente::SenhaAlterar);
    FraSetor = new TFraDBEditLookup(TabRequisitante);
    FraSetor->setObjectName(QStringLiteral("FraSetor"));
    FraSetor->Vincular(DmCliente->dts->fieldByName(QStringLiteral("IdClienteTipo")),
                       DmCliente->dts->fieldByName(QStringLiteral("NomeClienteTipo")), nullptr, nullptr, nullptr,
                       &TDmClienteTipo::staticMetaObject, dsCliente);
    chkAtivoRequisitante =
        new widgets::DbCheckBox(QStringLiteral("Ativo?"), dsCliente, QStringLiteral("StAtivo"), TabRequisitante);
    auto *grade = new QGridLayout;
    grade->addWidget(rotulo(QStringLiteral("Nome"), edtNomeRequisitante, TabRequisitante), 0, 0, 1, 2);
    grade->addWidget(edtNomeRequisitante, 1, 0, 1, 2);
    grade->addWidget(chkAtivoRequisitante, 1, 2);
    FraSetor->LabelDescricaoCampo->setText(QStringLiteral("Setor"));
    grade->addWidget(FraSetor, 2, 0, 2, 3);
    grade->addWidget(rotulo(QStringLiteral("Login"), edtLoginRequisitante, TabRequisitante), 4, 0);
    grade->addWidget(rotulo(QStringLiteral("Senha"), edtSenhaRequisitante, TabRequisitante), 4, 1);
    grade->addWidget(edtLoginRequisitante, 5, 0);
    auto *senha = new QHBoxLayout;
    senha->addWidget(edtSenhaRequisitante, 1);
    senha->addWidget(btnSenha);
    grade->addLayout(senha, 5, 1);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    auto *linha = new QHBoxLayout;
    linha->addWidget(FraFotoRequisitante, 0, Qt::AlignTop);
    linha->addSpacing(8);
    linha->addLayout(grade, 1);
    auto *pagina = new QVBoxLayout(TabRequisitante);
    pagina->addWidget(ToolbarRequisitante);
    pagina->addLayout(linha);
    pagina->addStretch(1);
    // This toolbar also drives DmCliente->dts; audit here uses the standard action rather than a
    // custom one.
    ToolbarRequisitante->Inicializar(Funcionalidade, DmCliente->dts, edtNomeRequisitante);
    ToolbarRequisitante->actLocalizar->setVisible(true);
    ToolbarRequisitante->actAuditoria->setVisible(true);
    connect(ToolbarRequisitante->actAuditoria, &QAction::triggered, this, &TFrmCliente::Auditoria);
}

// Integrated mode: no insert or delete on either toolbar, and identity, login, password and
// contact fields become read-only, painted with the button colour. Type, cards, limits, grouping,
// discount and notes stay editable; both photos become read-only.
void TFrmCliente::aplicarModoIntegrado()
{
    for (T_FrmModeloCadastroToolbar *t : {ToolbarCliente, ToolbarRequisitante}) {
        t->actDataSetInsert->setVisible(false);
        t->actDataSetDelete->setVisible(false);
        t->OrganizarBotoes();
    }
    const QColor botao = palette().color(QPalette::Button);
    for (widgets::DbEdit *e : {edtNomeCliente, edtLogin, edtSenha, edtDataNascimento, edtRG, edtEmail, edtLogradouro,
                               edtComplemento, edtBairro, edtCidade, edtCep, edtFone, edtCelular, edtNomeRequisitante,
                               edtLoginRequisitante}) {
        e->setDataReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, botao);
        e->setPalette(p);
    }
    for (widgets::DbComboBox *c : {cbxSexo, cbxUF})
        c->setDataReadOnly(true);
    btnSenhaAlterar->setVisible(false);
    btnSenhaLimpar->setVisible(false);
    FraFoto->DefinirSomenteLeitura(true);
    FraFotoRequisitante->DefinirSomenteLeitura(true);
}

// Shows a modal window parented to the active window; a child named pagina, e.g. TabRequisitante,
// becomes the current page, and an unknown name keeps the default.
void TFrmCliente::Abrir(const QString &pagina)
{
    TFrmCliente janela(QApplication::activeWindow());
    if (QWidget *p = janela.PageControlCadastro->findChild<QWidget *>(pagina))
        janela.PageControlCadastro->setCurrentWidget(p);
    janela.exec();
}

void TFrmCliente::dadosAlterados()
{
    db::DataSet *d = DmCliente->dts;
    // id is 0 when dts is closed or empty, so id > 0 means a customer row is shown.
    const bool aberto = d->isActive() && !d->isEmpty();
    const int id = aberto ? d->fieldByName(QStringLiteral("IdCliente"))->asInteger() : 0;
    const bool editando = d->isEditing();
    // Card and audit actions need a shown customer while browsing; unlinking also needs
    // NumeroCartaoRotativo above 0. The discount page is enabled only while editing that customer.
    ToolbarCliente->actCustom11->setEnabled(!editando && id > 0);
    ToolbarCliente->actCustom12->setEnabled(ToolbarCliente->actCustom11->isEnabled() &&
                                            d->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->asInteger() > 0);
    ToolbarCliente->actCustom13->setEnabled(!editando && id > 0);
    TabDesconto->setEnabled(editando && id > 0);
    // While browsing a customer the title gains a dash and the name; in edit or with no customer
    // it is just Cadastro de plus the noun.
    QString titulo = QStringLiteral("Cadastro de ") + m_substantivo;
    if (!editando && id > 0)
        titulo += QStringLiteral(" - ") + d->fieldByName(QStringLiteral("NomeCliente"))->asString();
    setWindowTitle(titulo);
    const bool senha = editando;
    // The password buttons follow the edit state only; SenhaAlterar and SenhaLimpar check it
    // again.
    btnSenhaAlterar->setEnabled(senha);
    btnSenhaLimpar->setEnabled(senha);
    // The report parameters are rebuilt each time with IdCliente, 0 when no customer is shown.
    TLista &parametros = ToolbarCliente->ParametrosRelatorio();
    parametros.Limpar();
    parametros.Adicionar(QStringLiteral("IdCliente"), id);
}

void TFrmCliente::estadoAlterado()
{
    db::DataSet *d = DmCliente->dts;
    // m_estavaEditando catches the moment dts enters Edit (not Insert), so the fill below runs
    // once per edit and not on every state change.
    const bool editando = d->state() == db::DataSet::State::Edit;
    if (editando && !m_estavaEditando) {
        // A permanent card not typed yet comes from the digits of the login.
        db::Field *cartao = d->fieldByName(QStringLiteral("NumeroCartaoPermanente"));
        const QString numero = digitos(d->fieldByName(QStringLiteral("Login"))->asString());
        bool ok = false;
        // Only an empty permanent card is filled, with at most the first 9 digits of the login,
        // e.g. login ab.1234567890 gives 123456789; 9 digits stay below the int limit.
        const int valor = numero.left(9).toInt(&ok);
        if (cartao->isNull() && ok && !numero.isEmpty())
            cartao->setValue(valor);
    }
    m_estavaEditando = editando;
    dadosAlterados();
}

bool TFrmCliente::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPercentualDesconto) {
        // Below level 2, focusing the discount field shows an error, moves focus to the name and
        // swallows the event.
        if (event->type() == QEvent::FocusIn && nivel(FuncDesconto) < 2) {
            DialogService::mensagem(
                QStringLiteral("Você não tem permissão para alterar o percentual de desconto automático do cliente."),
                windowTitle(), TipoMensagem::Erro);
            edtNomeCliente->setFocus();
            return true;
        }
        // On leaving, a % sign and spaces are stripped; blank is accepted, while text that fails
        // to parse or lies below Money() or above 100, e.g. 150, shows an error and takes focus
        // back. The event still reaches the base filter.
        if (event->type() == QEvent::FocusOut && edtPercentualDesconto->isVisible()) {
            const QString texto = edtPercentualDesconto->text().remove(QLatin1Char('%')).trimmed();
            if (!texto.isEmpty()) {
                bool invalido = false;
                try {
                    const Money m = Money::fromString(texto);
                    invalido = m < Money() || m > Money::fromInt(100);
                } catch (const std::exception &) {
                    invalido = true;
                }
                if (invalido) {
                    DialogService::mensagem(
                        QStringLiteral("O percentual de desconto deve ser informado no intervalo de 0 a 100%."),
                        QStringLiteral("Erro"), TipoMensagem::Erro);
                    edtPercentualDesconto->setFocus();
                }
            }
        }
    }
    return T_FrmModeloCadastro::eventFilter(watched, event);
}

void TFrmCliente::AssociarCartaoRotativo()
{
    db::DataSet *d = DmCliente->dts;
    // Acts only while browsing a non-empty record; a cancelled prompt does nothing and non-integer
    // text throws, e.g. 42 with spaces around gives 42 but 4a throws.
    if (d->isEditing() || d->isEmpty())
        return;
    QString texto;
    if (!DialogService::entrada(QStringLiteral("Associar cartão rotativo"), QStringLiteral("Número do cartão rotativo"),
                                texto))
        return;
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Número do cartão inválido."));
    DmCliente->AssociarCartaoRotativo(d->fieldByName(QStringLiteral("IdCliente"))->asInteger(), numero);
    // Reloads through the toolbar's refresh action.
    ToolbarCliente->actAtualizar->trigger();
}

void TFrmCliente::DesassociarCartaoRotativo()
{
    db::DataSet *d = DmCliente->dts;
    if (d->isEditing() || d->isEmpty())
        return;
    // Only Yes goes on; the customer's id and current rotating number go to the data module, then
    // Atualizar reloads.
    if (DialogService::mensagem(QStringLiteral("Deseja realmente desassociar o cartão rotativo do cliente?"),
                                windowTitle(), TipoMensagem::Confirmacao, mbYes | mbNo) != mrYes)
        return;
    DmCliente->DesassociarCartaoRotativo(d->fieldByName(QStringLiteral("IdCliente"))->asInteger(),
                                         d->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->asInteger());
    DmCliente->Atualizar();
}

void TFrmCliente::Auditoria()
{
    db::DataSet *d = DmCliente->dts;
    if (!d->isActive() || d->isEmpty())
        return;
    const QString id = d->fieldByName(QStringLiteral("IdCliente"))->asString();
    // Audit covers both TbCliente and TbClienteNaoIntegrado, with the same id as key in each.
    AbrirAuditoria(d->fieldByName(QStringLiteral("NomeCliente"))->asString(),
                   {QStringLiteral("TbCliente"), QStringLiteral("TbClienteNaoIntegrado")}, {id, id});
}

void TFrmCliente::AtualizarIntegracao()
{
    // If ExecutarSQL throws, the confirmation is not shown.
    DmCliente->Conexao()->ExecutarSQL(QStringLiteral("EXEC dbo.SpCliente @StAtualizaClienteOrbe = 1"));
    DialogService::mensagem(QStringLiteral("Integração de clientes atualizada."), QStringLiteral("Aviso"),
                            TipoMensagem::Aviso);
}

void TFrmCliente::SenhaAlterar()
{
    db::DataSet *d = DmCliente->dts;
    if (!d->isEditing())
        return;
    // A password needs a record in edit that already has an IdCliente.
    if (d->fieldByName(QStringLiteral("IdCliente"))->isNull()) {
        DialogService::mensagem(QStringLiteral("A senha do ") + m_substantivo +
                                    QStringLiteral(" só pode ser gerada após a inserção de seus dados."),
                                windowTitle(), TipoMensagem::Aviso);
        return;
    }
    const QString chave = d->fieldByName(QStringLiteral("ChaveCliente"))->asString().trimmed();
    bool tudoDigitos = !chave.isEmpty();
    for (const QChar c : chave)
        tudoDigitos = tudoDigitos && c.isDigit();
    TFrmSenha janela(this);
    janela.SenhaAtualCodificada = d->fieldByName(QStringLiteral("Senha"))->asString();
    // IdPessoa is the whole ChaveCliente when all its characters are digits, otherwise the key
    // minus its first character, e.g. 12345 gives 12345 and C123 gives 123; a remainder that is
    // not a number gives 0.
    janela.IdPessoa = (tudoDigitos ? chave : chave.mid(1)).toInt();
    janela.Preparar();
    if (janela.exec() != QDialog::Accepted)
        return;
    // The new encoded password is only set on the field; it reaches the table when the edit is
    // posted.
    d->fieldByName(QStringLiteral("Senha"))->setValue(janela.NovaSenhaCodificada);
}

void TFrmCliente::SenhaLimpar()
{
    db::DataSet *d = DmCliente->dts;
    // Clears to null only while editing; posting the edit then removes the password.
    if (d->isEditing())
        d->fieldByName(QStringLiteral("Senha"))->setValue(QVariant());
}

void TFrmCliente::MostrarAjuda()
{
    DialogService::mensagem(
        QStringLiteral("Caso o campo \"Vlr máx. saldo negativo (individual)\" não seja preenchido, o sistema irá "
                       "considerar a definição do campo \"Vlr máx. saldo negativo (tipo de cliente)\" configurado na "
                       "\"Tabelas de venda / Tipos de cliente\"."),
        QStringLiteral("Informação"), TipoMensagem::Informacao);
}
