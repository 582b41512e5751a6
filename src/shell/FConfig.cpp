#include "shell/FConfig.h"

#include "Comum/DataPacket.h"
#include "Comum/ErroDetalhado.h"
#include "Comum/IniArquivo.h"
#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/DataSource.h"
#include "framework/DialogService.h"
#include "platform/ClientAliases.h"
#include "shell/DConfig.h"
#include "shell/UTratamentoErro.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace ArquivoConexao::coluna;

const QString secaoExportacao = QStringLiteral("ConfiguracaoAcesso");
const QString filtroDat = QStringLiteral("Arquivo de configuração (*.dat)");

TFrmConfig::TestadorConexao &testador()
{
    static TFrmConfig::TestadorConexao t;
    return t;
}

// Password boxes show "*".
class EstiloSenha : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void definirTexto(QLineEdit *edit, const QString &texto)
{
    if (edit->text() != texto)
        edit->setText(texto);
}

QString mensagemDe(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

[[noreturn]] void arquivoInvalido()
{
    throw Exception(QStringLiteral("Arquivo inválido."));
}

} // namespace

void TFrmConfig::setTestadorConexao(TestadorConexao t)
{
    testador() = std::move(t);
}

bool TFrmConfig::temTestadorConexao()
{
    return bool(testador());
}

TFrmConfig::TFrmConfig(TDmConfig *config, QWidget *parent)
    : QDialog(parent), m_config(config ? config : TDmConfig::instancia())
{
    if (!m_config)
        throw Exception(QStringLiteral("As configurações de acesso não foram carregadas."));
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(QStringLiteral("Configuração de acesso ao sistema"));
    // Dialog border: no resizing, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    montarTela();

    db::DataSet *t = m_config->cdsConexao;
    connect(t, &db::DataSet::dataChanged, this, &TFrmConfig::atualizarControles);
    connect(t, &db::DataSet::stateChanged, this, &TFrmConfig::atualizarAcoes);
    connect(t, &db::DataSet::layoutChanged, this, &TFrmConfig::atualizarAcoes);
    connect(t, &db::DataSet::scrolled, this, [this] {
        if (m_config->cdsConexao->state() == db::DataSet::State::Browse)
            lerAlias();
    });
    atualizarControles();
    atualizarAcoes();
    lerAlias();
}

TFrmConfig::~TFrmConfig() = default;

void TFrmConfig::montarTela()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    raiz->setSpacing(6);

    tlbConfig = new QToolBar(this);
    tlbConfig->setObjectName(QStringLiteral("tlbConfig"));
    tlbConfig->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbConfig->setMovable(false);
    const auto acao = [this](const char *nome, const QString &legenda, Qt::Key tecla,
                             void (TFrmConfig::*metodo)()) {
        auto *a = new QAction(legenda, this);
        a->setObjectName(QLatin1String(nome));
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, metodo);
        tlbConfig->addAction(a);
        return a;
    };
    actInserir = acao("actInserir", QStringLiteral("F2-Inserir"), Qt::Key_F2, &TFrmConfig::Inserir);
    actApagar = acao("actApagar", QStringLiteral("F3-Apagar"), Qt::Key_F3, &TFrmConfig::Apagar);
    actAlterar = acao("actAlterar", QStringLiteral("F4-Alterar"), Qt::Key_F4, &TFrmConfig::Alterar);
    actGravar = acao("actGravar", QStringLiteral("F5-Gravar"), Qt::Key_F5, &TFrmConfig::Gravar);
    actCancelar = acao("actCancelar", QStringLiteral("F6-Cancelar"), Qt::Key_F6, &TFrmConfig::Cancelar);
    tlbConfig->addSeparator();
    actSelecionar =
        acao("actSelecionar", QStringLiteral("F9-Selecionar"), Qt::Key_F9, &TFrmConfig::Selecionar);
    actProcurar = acao("actProcurar", QStringLiteral("F10-Procurar"), Qt::Key_F10, &TFrmConfig::Procurar);
    btnImportar = new QPushButton(QStringLiteral("Importar"), this);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnImportar->setAutoDefault(false);
    connect(btnImportar, &QPushButton::clicked, this, &TFrmConfig::Importar);
    btnExportar = new QPushButton(QStringLiteral("Exportar"), this);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnExportar->setAutoDefault(false);
    connect(btnExportar, &QPushButton::clicked, this, &TFrmConfig::Exportar);
    // Every action stays visible: no overflow menu.
    tlbConfig->setMinimumWidth(tlbConfig->sizeHint().width());
    auto *barra = new QHBoxLayout;
    barra->setSpacing(6);
    barra->addWidget(tlbConfig);
    barra->addStretch(1);
    barra->addWidget(btnImportar);
    barra->addWidget(btnExportar);
    raiz->addLayout(barra);

    pgcConfig = new QTabWidget(this);
    pgcConfig->setObjectName(QStringLiteral("pgcConfig"));
    auto *pagina = new QWidget(pgcConfig);
    pagina->setObjectName(QStringLiteral("tbsBancoDados"));
    pgcConfig->addTab(pagina, QStringLiteral("Banco de dados"));
    raiz->addWidget(pgcConfig);

    auto *layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    // The grid moves the record; a pending edit is posted first, and when that fails the grid stays.
    dtsConexao = new db::DataSource(m_config->cdsConexao, this);
    grdConexao = new widgets::DbGrid(dtsConexao, pagina);
    grdConexao->setObjectName(QStringLiteral("grdConexao"));
    grdConexao->setReadOnly(true);
    grdConexao->setIndicator(false);
    grdConexao->setRowSelect(true);
    grdConexao->setColumns({{NomeServidor, QStringLiteral("Nome do servidor"), 220},
                            {BancoDados, QStringLiteral("Banco de dados"), 200},
                            {UsuarioBD, QStringLiteral("Usuário"), 0}});
    // Connections that are not local in red.
    grdConexao->dataModel()->setStyleFunction(
        [](const db::DataSet &ds, int linha, const db::Field *, int papel) -> QVariant {
            if (papel != Qt::ForegroundRole)
                return {};
            const QVariant local = ds.valueAt(linha, ds.fieldByName(StBDLocal)->index());
            return !local.isNull() && !local.toBool() ? QVariant(QColor(Qt::red)) : QVariant();
        });
    grdConexao->setTabKeyNavigation(false);
    grdConexao->verticalHeader()->setDefaultSectionSize(grdConexao->fontMetrics().height() + 6);
    grdConexao->horizontalHeader()->setStretchLastSection(true);
    grdConexao->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(grdConexao, 1);

    auto *campos = new QGridLayout;
    campos->setHorizontalSpacing(8);
    campos->setVerticalSpacing(6);
    const auto rotulo = [pagina](const QString &texto, QWidget *parceiro) {
        auto *l = new QLabel(texto, pagina);
        l->setBuddy(parceiro);
        return l;
    };
    const auto caixa = [this, pagina](const char *nome, const QString &campo) {
        auto *e = new QLineEdit(pagina);
        e->setObjectName(QLatin1String(nome));
        if (const db::Field *f = m_config->cdsConexao->findField(campo); f && f->size() > 0)
            e->setMaxLength(f->size());
        connect(e, &QLineEdit::textEdited, this,
                [this, campo](const QString &texto) { campoEditado(campo, texto); });
        return e;
    };
    edtNomeServidor = caixa("edtNomeServidor", NomeServidor);
    edtBancoDados = caixa("edtBancoDados", BancoDados);
    edtUsuarioBD = caixa("edtUsuarioBD", UsuarioBD);
    edtSenhaBD = caixa("edtSenhaBD", SenhaBD);
    edtSenhaBD->setEchoMode(QLineEdit::Password);
    auto *estilo = new EstiloSenha;
    estilo->setParent(edtSenhaBD);
    edtSenhaBD->setStyle(estilo);

    cmbStBDLocal = new QComboBox(pagina);
    cmbStBDLocal->setObjectName(QStringLiteral("cmbStBDLocal"));
    cmbStBDLocal->addItem(QStringLiteral("Sim"), true);
    cmbStBDLocal->addItem(QStringLiteral("Não"), false);
    connect(cmbStBDLocal, &QComboBox::activated, this,
            [this](int indice) { campoEditado(StBDLocal, cmbStBDLocal->itemData(indice)); });

    edtEndereco = new QLineEdit(pagina);
    edtEndereco->setObjectName(QStringLiteral("edtEndereco"));
    connect(edtEndereco, &QLineEdit::textEdited, this, [this] { m_config->cdsConexao->edit(); });
    edtPorta = new QSpinBox(pagina);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    edtPorta->setRange(0, 65535);
    edtPorta->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtPorta->setAlignment(Qt::AlignRight);
    edtPorta->setFixedWidth(80);

    btnTestar = new QPushButton(QStringLiteral("Testar"), pagina);
    btnTestar->setObjectName(QStringLiteral("btnTestar"));
    btnTestar->setAutoDefault(false);
    connect(btnTestar, &QPushButton::clicked, this, &TFrmConfig::Testar);

    campos->addWidget(rotulo(QStringLiteral("Nome do servidor"), edtNomeServidor), 0, 0);
    campos->addWidget(edtNomeServidor, 0, 1);
    campos->addWidget(rotulo(QStringLiteral("Banco de dados"), edtBancoDados), 0, 2);
    campos->addWidget(edtBancoDados, 0, 3, 1, 3);
    campos->addWidget(rotulo(QStringLiteral("Usuário"), edtUsuarioBD), 1, 0);
    campos->addWidget(edtUsuarioBD, 1, 1);
    campos->addWidget(rotulo(QStringLiteral("Senha"), edtSenhaBD), 1, 2);
    campos->addWidget(edtSenhaBD, 1, 3);
    campos->addWidget(rotulo(QStringLiteral("Local?"), cmbStBDLocal), 1, 4);
    campos->addWidget(cmbStBDLocal, 1, 5);
    campos->addWidget(rotulo(QStringLiteral("Endereço do servidor"), edtEndereco), 2, 0);
    campos->addWidget(edtEndereco, 2, 1);
    campos->addWidget(rotulo(QStringLiteral("Porta"), edtPorta), 2, 2);
    campos->addWidget(edtPorta, 2, 3, Qt::AlignLeft);
    campos->addWidget(btnTestar, 2, 4, 1, 2);
    campos->setColumnStretch(1, 3);
    campos->setColumnStretch(3, 2);
    layout->addLayout(campos);

    setFixedSize(780, 440);
}

void TFrmConfig::campoEditado(const QString &campo, const QVariant &valor)
{
    db::DataSet *t = m_config->cdsConexao;
    t->edit();
    t->fieldByName(campo)->setValue(valor);
}

QVariant TFrmConfig::valor(const QString &campo) const
{
    return TDmConfig::valor(m_config->cdsConexao, campo);
}

void TFrmConfig::atualizarControles()
{
    definirTexto(edtNomeServidor, valor(NomeServidor).toString());
    definirTexto(edtBancoDados, valor(BancoDados).toString());
    definirTexto(edtUsuarioBD, valor(UsuarioBD).toString());
    definirTexto(edtSenhaBD, valor(SenhaBD).toString());
    const QVariant local = valor(StBDLocal);
    cmbStBDLocal->setCurrentIndex(local.isNull() ? -1 : (local.toBool() ? 0 : 1));
}

void TFrmConfig::atualizarAcoes()
{
    const db::DataSet *t = m_config->cdsConexao;
    const auto estado = t->state();
    const bool navegando = estado == db::DataSet::State::Browse;
    const bool inserindo = estado == db::DataSet::State::Insert;
    const bool vazia = t->isEmpty() || (inserindo && t->recordCount() == 1);
    actSelecionar->setEnabled(!vazia && !inserindo);
    actProcurar->setEnabled(t->isActive());
    actInserir->setEnabled(navegando);
    actApagar->setEnabled(!t->isEmpty());
    actAlterar->setEnabled(navegando && !vazia);
    actGravar->setEnabled(t->isEditing());
    actCancelar->setEnabled(t->isEditing());
    atualizarControles();
}

// The address and port of the current server's alias.
void TFrmConfig::lerAlias()
{
    const QString alias = platform::ClientAliases::value(valor(NomeServidor).toString());
    QString endereco;
    int porta = 0;
    if (!alias.isEmpty()) {
        const QStringList partes = alias.split(QLatin1Char(','));
        endereco = partes.value(1);
        const qsizetype segunda = alias.indexOf(QLatin1Char(','), alias.indexOf(QLatin1Char(',')) + 1);
        bool ok = false;
        porta = segunda < 0 ? 0 : alias.mid(segunda + 1).trimmed().toInt(&ok);
        if (!ok || porta < edtPorta->minimum() || porta > edtPorta->maximum()) {
            endereco.clear();
            porta = 0;
        }
    }
    edtEndereco->setText(endereco);
    edtPorta->setValue(porta);
}

void TFrmConfig::validarEnderecoPorta() const
{
    const QString endereco = edtEndereco->text();
    if (endereco.contains(QLatin1Char(',')))
        throw Exception(QStringLiteral("Endereço do servidor inválido."));
    if (!endereco.isEmpty() && edtPorta->value() <= 0)
        throw Exception(QStringLiteral("Porta do servidor inválida."));
}

// The window's alias registration: only the main key, and a refused write is an error.
void TFrmConfig::registrarAlias(const QString &servidor, const QString &endereco, int porta) const
{
    QString erro;
    if (!platform::ClientAliases::write(servidor, endereco, porta, false, &erro))
        throw Exception(erro);
}

void TFrmConfig::Selecionar()
{
    db::DataSet *t = m_config->cdsConexao;
    if (t->isEmpty() || t->state() == db::DataSet::State::Insert)
        return;
    const bool editado = t->isEditing();
    t->post();
    const int id = valor(IdConexao).toInt();
    if (editado)
        m_falharam.remove(id); // settings changed since the attempt that failed
    if (m_falharam.contains(id) &&
        DialogService::mensagem(QStringLiteral("A última tentativa de conexão com este servidor falhou. "
                                               "Deseja selecioná-lo mesmo assim?"),
                                windowTitle(), TipoMensagem::Confirmacao, mbYes | mbNo, mrNo) != mrYes)
        return;
    m_config->SelecionarConexao(id);
    accept();
}

void TFrmConfig::Procurar()
{
    QString texto = m_ultimaProcura;
    if (!DialogService::entrada(QStringLiteral("Procurar"), QStringLiteral("Informe texto"), texto))
        return;
    m_ultimaProcura = texto;
    db::DataSet *t = m_config->cdsConexao;
    if (t->isEmpty())
        return;
    const QString procurado = texto.toUpper();
    const int servidor = t->fieldByName(NomeServidor)->index();
    const int banco = t->fieldByName(BancoDados)->index();
    const auto procurar = [&](int inicio) {
        for (int i = inicio; i < t->recordCount(); ++i) {
            if (t->valueAt(i, servidor).toString().toUpper().contains(procurado) ||
                t->valueAt(i, banco).toString().toUpper().contains(procurado)) {
                t->setRecNo(i + 1);
                return true;
            }
        }
        return false;
    };
    const int atual = t->recNo() - 1;
    const int inicio = atual + 1 < t->recordCount() ? atual + 1 : 0;
    if (!procurar(inicio) && inicio > 0)
        procurar(0);
}

void TFrmConfig::Inserir()
{
    edtNomeServidor->setFocus();
    m_config->cdsConexao->append();
    edtEndereco->clear();
    edtPorta->setValue(0);
}

void TFrmConfig::Apagar()
{
    m_config->cdsConexao->remove();
}

void TFrmConfig::Alterar()
{
    m_config->cdsConexao->edit();
}

void TFrmConfig::Gravar()
{
    validarEnderecoPorta();
    const QString servidor = valor(NomeServidor).toString();
    // Without a server name the post below refuses the record.
    if (!edtEndereco->text().isEmpty() && !servidor.isEmpty())
        registrarAlias(servidor, edtEndereco->text(), edtPorta->value());
    m_config->cdsConexao->post();
    m_falharam.remove(valor(IdConexao).toInt());
}

void TFrmConfig::Cancelar()
{
    m_config->cdsConexao->cancel();
    lerAlias();
}

void TFrmConfig::Testar()
{
    testarConexao(true);
}

void TFrmConfig::testarConexao(bool mostrarSucesso)
{
    const QString servidor = valor(NomeServidor).toString();
    if (!edtEndereco->text().isEmpty() && edtPorta->value() > 0 && !servidor.isEmpty()) {
        validarEnderecoPorta();
        registrarAlias(servidor, edtEndereco->text(), edtPorta->value());
    }
    if (!testador()) {
        DialogService::informacao(
            QStringLiteral("O teste da conexão ainda não está disponível nesta versão do "
                           "sistema. A configuração foi mantida sem ser testada."),
            windowTitle());
        return;
    }
    ParametrosTesteConexao p;
    p.servidor = servidor;
    p.usuario = valor(UsuarioBD).toString();
    p.senha = m_config->SenhaDescriptografada();
    p.bancoDados = valor(BancoDados).toString();
    p.aplicacao = QStringLiteral("ADO_") + QCoreApplication::applicationName();
    const int id = valor(IdConexao).toInt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        testador()(p);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        m_falharam.insert(id);
        throw EErroDetalhado(QStringLiteral("Conexão falhou.\n\n") + mensagemDe(e), DetalheDoErro(e));
    }
    QApplication::restoreOverrideCursor();
    m_falharam.remove(id);
    if (mostrarSucesso)
        DialogService::informacao(QStringLiteral("Conexão realizada com sucesso."), windowTitle());
}

void TFrmConfig::Exportar()
{
    db::DataSet *t = m_config->cdsConexao;
    if (t->isEmpty())
        return;
    t->post();
    const QString arquivo = DialogService::salvarArquivo(QStringLiteral("Salvar como"), QString(), filtroDat,
                                                         QStringLiteral("dat"));
    if (arquivo.isEmpty())
        return;
    const IniArquivo ini(arquivo);
    ini.gravarTexto(secaoExportacao, QStringLiteral("Numero"), valor(IdConexao).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Servidor"), valor(NomeServidor).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Endereco"), edtEndereco->text());
    ini.gravarInteiro(secaoExportacao, QStringLiteral("Porta"), edtPorta->value());
    ini.gravarTexto(secaoExportacao, QStringLiteral("BancoDados"), valor(BancoDados).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Usuario"), valor(UsuarioBD).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Senha"), valor(SenhaBD).toString());
}

void TFrmConfig::Importar()
{
    const QString arquivo = DialogService::abrirArquivo(QStringLiteral("Abrir"), QString(), filtroDat);
    if (arquivo.isEmpty())
        throw Exception(QStringLiteral("Operação cancelada."));

    const IniArquivo ini(arquivo);
    const auto ler = [&ini](const char *chave) {
        return ini.lerTexto(secaoExportacao, QLatin1String(chave), QString());
    };
    const QString numeroTexto = ler("Numero");
    const QString servidor = ler("Servidor");
    const QString endereco = ler("Endereco");
    QString portaTexto = ler("Porta");
    const QString bancoDados = ler("BancoDados");
    const QString usuario = ler("Usuario");
    const QString senha = ler("Senha");

    int porta = 0;
    if (!portaTexto.isEmpty()) {
        bool ok = false;
        porta = portaTexto.toInt(&ok);
        if (!ok || porta < 0)
            arquivoInvalido();
        if (porta == 0)
            portaTexto.clear();
    }
    int numero = 0;
    if (!numeroTexto.isEmpty()) {
        bool ok = false;
        numero = numeroTexto.toInt(&ok);
        if (!ok || numero <= 0)
            arquivoInvalido();
    }
    if (numeroTexto.isEmpty() || servidor.isEmpty() || bancoDados.isEmpty() || usuario.isEmpty() ||
        senha.isEmpty())
        arquivoInvalido();
    // A password that does not decipher is a damaged file; checked before anything is written.
    try {
        if (Decodificar(senha, ArquivoConexao::chaveConexao(numero)).trimmed().size() > 10)
            arquivoInvalido();
    } catch (const EErroConversao &) {
        arquivoInvalido();
    }

    if (!endereco.isEmpty() && !portaTexto.isEmpty()) {
        if (endereco.contains(QLatin1Char(',')))
            arquivoInvalido();
        registrarAlias(servidor, endereco, porta);
    }
    m_config->AdicionarConexaoImportada(servidor, bancoDados, senha, numero, usuario);
    testarConexao(false);
}

void TFrmConfig::RegistrarFalha(int idConexao)
{
    m_falharam.insert(idConexao);
}

int TFrmConfig::ExibirModal()
{
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

int TFrmConfig::Iniciar(const QString &argumento)
{
    if (argumento != QLatin1String("CONFIG") && m_config->ArquivoConexaoValido(true))
        return ExibirModal();
    if (DialogService::mensagem(QStringLiteral("Deseja importar um arquivo de configuração?"),
                                QStringLiteral("Configuração"), TipoMensagem::Confirmacao,
                                mbYes | mbNo) != mrYes)
        return ExibirModal();
    try {
        Importar();
    } catch (const EAbortSilencioso &) {
        return mrCancel;
    } catch (const std::exception &e) {
        MensagemDetalhada(mensagemDe(e), QCoreApplication::applicationName(), TipoMensagem::Personalizada,
                          false, DetalheDoErro(e));
        return mrCancel;
    }
    return mrOk;
}

void TFrmConfig::done(int resultado)
{
    // A record left half-typed is not kept when the window closes without selecting.
    if (resultado != QDialog::Accepted)
        m_config->cdsConexao->cancel();
    QDialog::done(resultado);
}
