#include "shell/FConfig.h"

#include "Comum/DataPacket.h"
#include "Comum/ErroDetalhado.h"
#include "Comum/IniArquivo.h"
#include "Comum/PFuncoes.h"
#include "framework/DialogService.h"
#include "platform/ClientAliases.h"
#include "shell/DConfig.h"
#include "shell/UTratamentoErro.h"

#include <QAbstractTableModel>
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
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cIdConexao = QStringLiteral("IdConexao");
const QString cNomeServidor = QStringLiteral("NomeServidor");
const QString cBancoDados = QStringLiteral("BancoDados");
const QString cUsuarioBD = QStringLiteral("UsuarioBD");
const QString cSenhaBD = QStringLiteral("SenhaBD");
const QString cStBDLocal = QStringLiteral("StBDLocal");

const QString secaoExportacao = QStringLiteral("ConfiguracaoAcesso");
const QString filtroDat = QStringLiteral("Arquivo de configuração (*.dat)");

TFrmConfig::TestadorConexao &testador()
{
    static TFrmConfig::TestadorConexao t;
    return t;
}

// The connections grid: server, database and login; connections that are not local in red.
class ModeloConexao : public QAbstractTableModel
{
public:
    explicit ModeloConexao(TTabelaConfig *tabela, QObject *parent)
        : QAbstractTableModel(parent), m_tabela(tabela)
    {
        connect(tabela, &TTabelaConfig::dadosAlterados, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(tabela, &TTabelaConfig::registroAlterado, this, [this] {
            if (rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || !m_tabela->ativa())
            return 0;
        return m_tabela->quantidade() + (m_tabela->estado() == TTabelaConfig::Estado::Insercao ? 1 : 0);
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(colunas().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
            return {};
        const int linha = index.row();
        // The record being edited or inserted shows its edit buffer.
        const bool atual = m_tabela->emEdicao() && linha == m_tabela->registroAtual();
        const auto valor = [&](const QString &campo) {
            return atual ? m_tabela->valor(campo) : m_tabela->valor(linha, campo);
        };
        if (role == Qt::ForegroundRole) {
            const QVariant local = valor(cStBDLocal);
            return !local.isNull() && !local.toBool() ? QVariant(QColor(Qt::red)) : QVariant();
        }
        return valor(colunas().at(index.column()).first);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < colunas().size())
            return colunas().at(section).second;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    static const QList<QPair<QString, QString>> &colunas()
    {
        static const QList<QPair<QString, QString>> c = {
            {cNomeServidor, QStringLiteral("Nome do servidor")},
            {cBancoDados, QStringLiteral("Banco de dados")},
            {cUsuarioBD, QStringLiteral("Usuário")},
        };
        return c;
    }

    TTabelaConfig *m_tabela;
};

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

    TTabelaConfig *t = m_config->cdsConexao;
    connect(t, &TTabelaConfig::registroAlterado, this, &TFrmConfig::atualizarControles);
    connect(t, &TTabelaConfig::estadoAlterado, this, &TFrmConfig::atualizarAcoes);
    connect(t, &TTabelaConfig::dadosAlterados, this, &TFrmConfig::atualizarAcoes);
    connect(t, &TTabelaConfig::registroRolado, this, [this] {
        if (m_config->cdsConexao->estado() == TTabelaConfig::Estado::Navegacao)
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

    grdConexao = new QTableView(pagina);
    grdConexao->setObjectName(QStringLiteral("grdConexao"));
    grdConexao->setModel(new ModeloConexao(m_config->cdsConexao, grdConexao));
    grdConexao->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdConexao->setSelectionMode(QAbstractItemView::SingleSelection);
    grdConexao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConexao->setTabKeyNavigation(false);
    grdConexao->verticalHeader()->hide();
    grdConexao->verticalHeader()->setDefaultSectionSize(grdConexao->fontMetrics().height() + 6);
    grdConexao->horizontalHeader()->setStretchLastSection(true);
    grdConexao->horizontalHeader()->setHighlightSections(false);
    grdConexao->setColumnWidth(0, 220);
    grdConexao->setColumnWidth(1, 200);
    // Moving in the grid (mouse or keys) moves the record; a pending edit is posted first, and when
    // that fails the grid returns to the record being edited.
    connect(grdConexao->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                TTabelaConfig *t = m_config->cdsConexao;
                if (m_sincronizando || !atual.isValid() || atual.row() >= t->quantidade() ||
                    atual.row() == t->registroAtual())
                    return;
                try {
                    t->irPara(atual.row());
                } catch (...) {
                    QMetaObject::invokeMethod(this, &TFrmConfig::atualizarControles, Qt::QueuedConnection);
                    throw;
                }
            });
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
        if (const CampoPacote *c = m_config->cdsConexao->campo(campo))
            e->setMaxLength(c->largura);
        connect(e, &QLineEdit::textEdited, this,
                [this, campo](const QString &texto) { campoEditado(campo, texto); });
        return e;
    };
    edtNomeServidor = caixa("edtNomeServidor", cNomeServidor);
    edtBancoDados = caixa("edtBancoDados", cBancoDados);
    edtUsuarioBD = caixa("edtUsuarioBD", cUsuarioBD);
    edtSenhaBD = caixa("edtSenhaBD", cSenhaBD);
    edtSenhaBD->setEchoMode(QLineEdit::Password);
    auto *estilo = new EstiloSenha;
    estilo->setParent(edtSenhaBD);
    edtSenhaBD->setStyle(estilo);

    cmbStBDLocal = new QComboBox(pagina);
    cmbStBDLocal->setObjectName(QStringLiteral("cmbStBDLocal"));
    cmbStBDLocal->addItem(QStringLiteral("Sim"), true);
    cmbStBDLocal->addItem(QStringLiteral("Não"), false);
    connect(cmbStBDLocal, &QComboBox::activated, this,
            [this](int indice) { campoEditado(cStBDLocal, cmbStBDLocal->itemData(indice)); });

    edtEndereco = new QLineEdit(pagina);
    edtEndereco->setObjectName(QStringLiteral("edtEndereco"));
    connect(edtEndereco, &QLineEdit::textEdited, this, [this] {
        if (!m_config->cdsConexao->emEdicao())
            m_config->cdsConexao->editar();
    });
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
    TTabelaConfig *t = m_config->cdsConexao;
    if (!t->emEdicao())
        t->editar();
    t->setValor(campo, valor);
}

void TFrmConfig::atualizarControles()
{
    TTabelaConfig *t = m_config->cdsConexao;
    definirTexto(edtNomeServidor, t->valor(cNomeServidor).toString());
    definirTexto(edtBancoDados, t->valor(cBancoDados).toString());
    definirTexto(edtUsuarioBD, t->valor(cUsuarioBD).toString());
    definirTexto(edtSenhaBD, t->valor(cSenhaBD).toString());
    const QVariant local = t->valor(cStBDLocal);
    cmbStBDLocal->setCurrentIndex(local.isNull() ? -1 : (local.toBool() ? 0 : 1));

    const QScopedValueRollback guarda(m_sincronizando, true);
    const int atual = t->registroAtual();
    if (atual >= 0 && atual < grdConexao->model()->rowCount()) {
        const QModelIndex i = grdConexao->model()->index(atual, 0);
        if (grdConexao->currentIndex().row() != atual) {
            grdConexao->setCurrentIndex(i);
            grdConexao->scrollTo(i);
        }
        grdConexao->selectRow(atual);
    } else {
        grdConexao->clearSelection();
    }
}

void TFrmConfig::atualizarAcoes()
{
    TTabelaConfig *t = m_config->cdsConexao;
    const bool navegando = t->estado() == TTabelaConfig::Estado::Navegacao;
    actSelecionar->setEnabled(!t->vazia() && t->estado() != TTabelaConfig::Estado::Insercao);
    actProcurar->setEnabled(t->ativa());
    actInserir->setEnabled(navegando);
    actApagar->setEnabled(!t->vazia() || t->estado() == TTabelaConfig::Estado::Insercao);
    actAlterar->setEnabled(navegando && !t->vazia());
    actGravar->setEnabled(t->emEdicao());
    actCancelar->setEnabled(t->emEdicao());
    // The grid follows the rows after a reload.
    atualizarControles();
}

// The address and port of the current server's alias.
void TFrmConfig::lerAlias()
{
    const QString valor =
        platform::ClientAliases::value(m_config->cdsConexao->valor(cNomeServidor).toString());
    QString endereco;
    int porta = 0;
    if (!valor.isEmpty()) {
        const QStringList partes = valor.split(QLatin1Char(','));
        endereco = partes.value(1);
        const qsizetype segunda = valor.indexOf(QLatin1Char(','), valor.indexOf(QLatin1Char(',')) + 1);
        bool ok = false;
        porta = segunda < 0 ? 0 : valor.mid(segunda + 1).trimmed().toInt(&ok);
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
    TTabelaConfig *t = m_config->cdsConexao;
    if (t->vazia() || t->estado() == TTabelaConfig::Estado::Insercao)
        return;
    const bool editado = t->emEdicao();
    t->gravar();
    const int id = t->valor(cIdConexao).toInt();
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
    TTabelaConfig *t = m_config->cdsConexao;
    if (t->vazia())
        return;
    const QString procurado = texto.toUpper();
    const auto procurar = [&](int inicio) {
        for (int i = inicio; i < t->quantidade(); ++i) {
            if (t->valor(i, cNomeServidor).toString().toUpper().contains(procurado) ||
                t->valor(i, cBancoDados).toString().toUpper().contains(procurado)) {
                t->irPara(i);
                return true;
            }
        }
        return false;
    };
    const int atual = t->registroAtual();
    const int inicio = atual + 1 < t->quantidade() ? atual + 1 : 0;
    if (!procurar(inicio) && inicio > 0)
        procurar(0);
}

void TFrmConfig::Inserir()
{
    edtNomeServidor->setFocus();
    m_config->cdsConexao->inserir();
    edtEndereco->clear();
    edtPorta->setValue(0);
}

void TFrmConfig::Apagar()
{
    m_config->cdsConexao->excluir();
}

void TFrmConfig::Alterar()
{
    m_config->cdsConexao->editar();
}

void TFrmConfig::Gravar()
{
    validarEnderecoPorta();
    const QString servidor = m_config->cdsConexao->valor(cNomeServidor).toString();
    // Without a server name the post below refuses the record.
    if (!edtEndereco->text().isEmpty() && !servidor.isEmpty())
        registrarAlias(servidor, edtEndereco->text(), edtPorta->value());
    m_config->cdsConexao->gravar();
    m_falharam.remove(m_config->cdsConexao->valor(cIdConexao).toInt());
}

void TFrmConfig::Cancelar()
{
    m_config->cdsConexao->cancelar();
    lerAlias();
}

void TFrmConfig::Testar()
{
    testarConexao(true);
}

void TFrmConfig::testarConexao(bool mostrarSucesso)
{
    TTabelaConfig *t = m_config->cdsConexao;
    const QString servidor = t->valor(cNomeServidor).toString();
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
    p.usuario = t->valor(cUsuarioBD).toString();
    p.senha = m_config->SenhaDescriptografada();
    p.bancoDados = t->valor(cBancoDados).toString();
    p.aplicacao = QStringLiteral("ADO_") + QCoreApplication::applicationName();
    const int id = t->valor(cIdConexao).toInt();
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
    TTabelaConfig *t = m_config->cdsConexao;
    if (t->vazia() && t->estado() != TTabelaConfig::Estado::Insercao)
        return;
    t->gravar();
    const QString arquivo = DialogService::salvarArquivo(QStringLiteral("Salvar como"), QString(), filtroDat,
                                                         QStringLiteral("dat"));
    if (arquivo.isEmpty())
        return;
    const IniArquivo ini(arquivo);
    ini.gravarTexto(secaoExportacao, QStringLiteral("Numero"), t->valor(cIdConexao).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Servidor"), t->valor(cNomeServidor).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Endereco"), edtEndereco->text());
    ini.gravarInteiro(secaoExportacao, QStringLiteral("Porta"), edtPorta->value());
    ini.gravarTexto(secaoExportacao, QStringLiteral("BancoDados"), t->valor(cBancoDados).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Usuario"), t->valor(cUsuarioBD).toString());
    ini.gravarTexto(secaoExportacao, QStringLiteral("Senha"), t->valor(cSenhaBD).toString());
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
        m_config->cdsConexao->cancelar();
    QDialog::done(resultado);
}
