#include "framework/FraDBEditLookup.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "framework/DImagem.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "widgets/Controles.h"
#include "widgets/DbEdit.h"
#include "widgets/DbLookupComboBox.h"
#include "widgets/ValtDbGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <memory>
#include <utility>

namespace {

// The grid companions draw the program's shared images once they exist.
const bool imagensDaGrade = [] {
    TValtDbGrid::DefinirFonteImagens([](TValtDbGrid::Lista lista, int indice) {
        const TDmImagem *imagens = TDmImagem::instancia();
        if (!imagens)
            return QPixmap();
        const TListaImagem *l =
            lista == TValtDbGrid::Lista::Checkbox ? imagens->imlCheckbox : imagens->imlOrdenacaoGrid;
        return l ? l->imagem(indice) : QPixmap();
    });
    return true;
}();

QToolButton *botao(QWidget *pai, const char *nome, const QString &dica, int imagem, const QString &texto)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoRaise(true);
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    const TDmImagem *imagens = TDmImagem::instancia();
    if (imagens && imagens->imlCadastro && !imagens->imlCadastro->imagem(imagem).isNull()) {
        b->setIcon(imagens->imlCadastro->icone(imagem));
        b->setIconSize(QSize(16, 16));
    } else {
        b->setText(texto);
    }
    return b;
}

bool estaEditando(const db::DataSet *ds)
{
    return ds && ds->isActive() && ds->isEditing();
}

} // namespace

TFraDBEditLookup::TFraDBEditLookup(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraDBEditLookup"));
    SpeedButtonProcurar = botao(this, "SpeedButtonProcurar", QStringLiteral("Pesquisar"),
                                TDmImagem::imgPesquisar, QStringLiteral("..."));
    SpeedButtonLimpar = botao(this, "SpeedButtonLimpar", QStringLiteral("Limpar"), TDmImagem::imgCancelar,
                              QStringLiteral("X"));
    LabelDescricaoCampo = new QLabel(QStringLiteral("Descrição do campo"), this);
    LabelDescricaoCampo->setObjectName(QStringLiteral("LabelDescricaoCampo"));
    SpeedButtonDetalhe = botao(this, "SpeedButtonDetalhe", QStringLiteral("Verificar cadastro"),
                               TDmImagem::imgEditar, QStringLiteral("?"));
    SpeedButtonDetalhe->hide();
    DBEdit = new widgets::DbEdit(this);
    DBEdit->setObjectName(QStringLiteral("DBEdit"));
    DBEdit->setDataReadOnly(true);
    DBEdit->setReadOnly(true);
    LabelDescricaoCampo->setBuddy(DBEdit);
    DBLookupComboBox = new widgets::DbLookupComboBox(this);
    DBLookupComboBox->setObjectName(QStringLiteral("DBLookupComboBox"));
    DBLookupComboBox->hide();
    DataSource = new db::DataSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));
    setFocusProxy(DBEdit);

    DBEdit->installEventFilter(this);
    connect(SpeedButtonProcurar, &QToolButton::clicked, this,
            [this] { protegido([this] { SpeedButtonProcurarClick(); }); });
    connect(SpeedButtonLimpar, &QToolButton::clicked, this,
            [this] { protegido([this] { SpeedButtonLimparClick(); }); });
    connect(SpeedButtonDetalhe, &QToolButton::clicked, this,
            [this] { protegido([this] { SpeedButtonDetalheClick(); }); });
    connect(DBLookupComboBox, &widgets::DbLookupComboBox::chosen, this,
            [this] { protegido([this] { DBLookupComboBoxClick(); }); });

    const int altura = LabelDescricaoCampo->sizeHint().height() + DBEdit->sizeHint().height() + 1;
    setMinimumSize(120, altura);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(340, altura);
    posicionar();
}

TFraDBEditLookup::~TFraDBEditLookup()
{
    if (m_ligacaoEstado)
        disconnect(m_ligacaoEstado);
    liberarModuloLista();
}

// Errors of the user's clicks and keys go where the widgets send theirs: the error window.
template <typename F> void TFraDBEditLookup::protegido(F acao)
{
    try {
        acao();
    } catch (...) {
        widgets::reportError(this, std::current_exception());
    }
}

db::Field *TFraDBEditLookup::campoChave() const
{
    return m_dsChave ? m_dsChave->findField(m_nomeChave) : nullptr;
}

db::Field *TFraDBEditLookup::campoDescricao() const
{
    return m_dsDescricao ? m_dsDescricao->findField(m_nomeDescricao) : nullptr;
}

bool TFraDBEditLookup::editando() const
{
    return estaEditando(m_dsChave);
}

// --- binding -------------------------------------------------------------------------------------

void TFraDBEditLookup::Vincular(db::Field *campoChave, db::Field *campoDescricao, const TLista *listaFiltro,
                                const QStringList &origem, const QStringList &pesquisa,
                                TProcedimentoCampo detalhe, TProcedimentoCampo limpar,
                                TProcedimentoCampo pesquisar, const QMetaObject *classeDataModule,
                                db::DataSource *dataSource)
{
    if (!campoChave || !campoDescricao || !dataSource)
        throw Exception(QStringLiteral("Campos e data source do quadro de pesquisa não definidos."));
    m_dsChave = campoChave->dataSet();
    m_nomeChave = campoChave->name();
    m_dsDescricao = campoDescricao->dataSet();
    m_nomeDescricao = campoDescricao->name();
    m_detalhe = std::move(detalhe);
    m_limpar = std::move(limpar);
    m_pesquisar = std::move(pesquisar);
    m_classe = classeDataModule;
    m_dataSource = dataSource;
    DBEdit->bind(dataSource, m_nomeDescricao);

    if (m_ligacaoEstado)
        disconnect(m_ligacaoEstado);
    m_ligacaoEstado = connect(dataSource, &db::DataSource::stateChanged, this,
                              [this] { protegido([this] { AtualizarEstado(m_dataSource); }); });

    if (origem.size() != pesquisa.size())
        throw Exception(QStringLiteral(
            "Os parâmtros Array_dtsOrigemFieldNameDS e Array_dtsPesquisaFieldNameDS não são válidos."));
    m_origem = origem;
    m_pesquisa = pesquisa;

    // Visibility as the screen designed it. The frame hides the search and clear buttons itself
    // while browsing, so a second binding keeps what the first one saw.
    m_detalheVisivel = SpeedButtonDetalhe->isVisibleTo(this);
    if (!m_vinculado) {
        m_procurarVisivel = SpeedButtonProcurar->isVisibleTo(this);
        m_limparVisivel = SpeedButtonLimpar->isVisibleTo(this);
        m_vinculado = true;
    }
    if (m_detalheVisivel && !m_detalhe)
        throw Exception(QStringLiteral("Não foi definido a procedure de execução do SpeedButtonDetalhe."));

    if (listaFiltro)
        m_listaFiltro = *listaFiltro;
    else
        m_listaFiltro.reset();
    AtualizarEstado(dataSource);
}

void TFraDBEditLookup::Vincular(db::Field *campoChave, db::Field *campoDescricao, TProcedimentoCampo detalhe,
                                TProcedimentoCampo limpar, TProcedimentoCampo pesquisar,
                                const QMetaObject *classeDataModule, db::DataSource *dataSource)
{
    Vincular(campoChave, campoDescricao, nullptr, {}, {}, std::move(detalhe), std::move(limpar),
             std::move(pesquisar), classeDataModule, dataSource);
}

void TFraDBEditLookup::VincularLista(db::Field *campoChave, db::Field *campoDescricao,
                                     const TLista *listaFiltro, const QMetaObject *classeDataModule,
                                     db::DataSource *dataSource)
{
    m_modoLista = true;
    Vincular(campoChave, campoDescricao, listaFiltro, {}, {}, nullptr, nullptr, nullptr, classeDataModule,
             dataSource);
}

// --- layout --------------------------------------------------------------------------------------

void TFraDBEditLookup::AtualizarEstado(db::DataSource *dataSource)
{
    const bool tinhaFoco = DBEdit->hasFocus();
    DBEdit->show();
    DBLookupComboBox->hide();
    db::DataSet *ds = dataSource ? dataSource->dataSet() : nullptr;
    if (!estaEditando(ds)) {
        SpeedButtonProcurar->hide();
        SpeedButtonLimpar->hide();
        SpeedButtonDetalhe->setVisible(m_detalheVisivel);
        liberarModuloLista();
        posicionar();
        return;
    }
    SpeedButtonDetalhe->setVisible(m_detalheVisivel);
    SpeedButtonProcurar->setVisible(m_procurarVisivel && !m_modoLista);
    SpeedButtonLimpar->setVisible(m_limparVisivel);
    posicionar();
    if (!m_modoLista)
        return;
    DBLookupComboBox->show();
    DBEdit->hide();
    if (tinhaFoco)
        DBLookupComboBox->setFocus();
    prepararModuloLista();
}

void TFraDBEditLookup::posicionar()
{
    const int topo = LabelDescricaoCampo->sizeHint().height() + 1;
    const int altura = DBEdit->sizeHint().height();
    LabelDescricaoCampo->setGeometry(0, 0, width(), topo - 1);
    int direita = width();
    for (QToolButton *b : {SpeedButtonDetalhe, SpeedButtonLimpar, SpeedButtonProcurar}) {
        if (!b->isVisibleTo(this))
            continue;
        const int lado = qMax(21, altura - 2);
        direita -= lado;
        b->setGeometry(direita, topo + (altura - lado) / 2, lado, lado);
        direita -= 1;
    }
    DBEdit->setGeometry(0, topo, qMax(10, direita - 1), altura);
    DBLookupComboBox->setGeometry(DBEdit->geometry());
}

void TFraDBEditLookup::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    posicionar();
}

void TFraDBEditLookup::Reorganizar()
{
    AtualizarEstado(m_dataSource);
}

void TFraDBEditLookup::Habilitar(bool habilitado)
{
    HabilitarControles(this, habilitado);
}

// --- modules -------------------------------------------------------------------------------------

std::unique_ptr<T_DmModeloDatasetPesquisa> TFraDBEditLookup::criarModulo()
{
    QObject *objeto = m_classe->newInstance(Q_ARG(QObject *, this));
    auto *modulo = qobject_cast<T_DmModeloDatasetPesquisa *>(objeto);
    if (!modulo) {
        delete objeto;
        throw Exception(QStringLiteral("A classe ") + QString::fromLatin1(m_classe->className()) +
                        QStringLiteral(" não é um módulo de dados pesquisável."));
    }
    if (m_listaFiltro)
        modulo->DefinirListaParametros(*m_listaFiltro);
    return std::unique_ptr<T_DmModeloDatasetPesquisa>(modulo);
}

void TFraDBEditLookup::prepararModuloLista()
{
    if (!m_classe)
        return;
    if (!m_moduloLista)
        m_moduloLista = criarModulo().release();
    else
        m_moduloLista->dtsPesquisa->close();
    if (m_listaFiltro)
        m_moduloLista->DefinirListaParametros(*m_listaFiltro);
    auto *pesquisa = dynamic_cast<IPesquisaRapida *>(m_moduloLista);
    if (pesquisa)
        pesquisa->FiltrarPesquisa(QStringLiteral("%"));
    m_moduloLista->dtsPesquisa->setMaxRecords(0);
    m_moduloLista->dtsPesquisa->open();
    DataSource->setDataSet(m_moduloLista->dtsPesquisa);
    const QString campos = m_pesquisa.isEmpty() ? m_moduloLista->dtsPesquisaCampoDS()->name()
                                                : m_pesquisa.join(QLatin1Char(';'));
    DBLookupComboBox->setList(DataSource, m_moduloLista->dtsPesquisaCampoID()->name(), campos);
    DBLookupComboBox->bind(m_dataSource, m_nomeChave);
}

void TFraDBEditLookup::liberarModuloLista()
{
    if (!m_moduloLista)
        return;
    DataSource->setDataSet(nullptr);
    T_DmModeloDatasetPesquisa *modulo = std::exchange(m_moduloLista, nullptr);
    modulo->dtsPesquisa->close();
    delete modulo;
}

// --- actions -------------------------------------------------------------------------------------

void TFraDBEditLookup::IniciarPesquisa(const QString &texto)
{
    if (!editando())
        return;
    if (!m_classe) {
        if (m_pesquisar)
            m_pesquisar(campoDescricao());
        return;
    }
    std::unique_ptr<T_DmModeloDatasetPesquisa> modulo = criarModulo();
    if (m_origem.isEmpty()) {
        modulo->PesquisarCampo(campoChave(), campoDescricao(), texto);
        return;
    }
    db::DataSet *editado = m_dataSource ? m_dataSource->dataSet() : m_dsChave.data();
    QList<db::Field *> origens;
    QList<db::Field *> fontes;
    for (int i = 0; i < m_origem.size(); ++i) {
        origens << editado->fieldByName(m_origem[i]);
        fontes << modulo->dtsPesquisa->fieldByName(m_pesquisa[i]);
    }
    modulo->PesquisarCampos(campoChave(), origens, texto, fontes);
}

void TFraDBEditLookup::SpeedButtonProcurarClick()
{
    Focar(DBEdit);
    IniciarPesquisa(QString());
}

void TFraDBEditLookup::SpeedButtonLimparClick()
{
    Focar(DBEdit);
    if (!editando())
        return;
    if (m_limpar) {
        m_limpar(campoDescricao());
        return;
    }
    for (db::Field *f : {campoChave(), campoDescricao()}) {
        if (f && !f->isReadOnly() && estaEditando(f->dataSet()))
            f->clear();
    }
}

void TFraDBEditLookup::SpeedButtonDetalheClick()
{
    Focar(DBEdit);
    if (m_dsChave && m_dsChave->isActive() && !m_dsChave->isEmpty() && m_detalhe)
        m_detalhe(campoChave());
}

void TFraDBEditLookup::DBLookupComboBoxClick()
{
    if (!m_moduloLista)
        return;
    if (db::Field *chave = campoChave())
        chave->setValue(m_moduloLista->dtsPesquisaCampoID()->value());
    if (db::Field *descricao = campoDescricao())
        descricao->setValue(m_moduloLista->dtsPesquisaCampoDS()->value());
}

void TFraDBEditLookup::Selecionar(const QVariant &chave)
{
    if (!m_classe)
        return;
    prepararModuloLista();
    db::DataSet *lista = m_moduloLista->dtsPesquisa;
    lista->setMaxRecords(0);
    lista->open();
    // Copying whatever row the cursor happens to be on would bind another record.
    if (!lista->locate(m_moduloLista->dtsPesquisaCampoID()->name(), chave))
        throw ERegistroNaoEncontrado(QStringLiteral("Registro não encontrado"));
    if (db::Field *f = campoChave())
        f->setValue(m_moduloLista->dtsPesquisaCampoID()->value());
    if (db::Field *f = campoDescricao())
        f->setValue(m_moduloLista->dtsPesquisaCampoDS()->value());
}

bool TFraDBEditLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit && event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        QString texto;
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            texto = QStringLiteral("\r");
        else if (tecla->text().size() == 1) {
            const QChar c = tecla->text().at(0);
            if (c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('z')))
                texto = tecla->text();
        }
        if (texto.isEmpty())
            return QFrame::eventFilter(watched, event);
        protegido([this, texto] { IniciarPesquisa(texto); });
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
