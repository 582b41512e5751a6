/*
 * Adds sorting, type-ahead search and a check-mark column to a DbGrid from outside. The
 * constructor installs event filters on the grid (keys) and its viewport (mouse), connects title
 * clicks and the data source's signals, wraps the grid's cell painter for column 0, and chains the
 * dataset's afterOpen and afterInsert handlers through ligarDataSet. Marks live in m_marcas as
 * key/flag pairs found by the key field's text, so they follow records rather than row numbers.
 * Sorting goes through the dataset's setSort, and atualizarImagens rebuilds the title image after
 * a change of column, direction, mode or dataset.
 */
#include "widgets/ValtDbGrid.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/DataSource.h"
#include "widgets/DbGrid.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

namespace {

// Process-wide image source shared by all companions; empty until DefinirFonteImagens sets it.
TValtDbGrid::FonteImagens &fonteImagens()
{
    static TValtDbGrid::FonteImagens fonte;
    return fonte;
}

// The pictures drawn here when the program gave none.
QPixmap imagemPropria(TValtDbGrid::Lista lista, int indice)
{
    const bool checkbox = lista == TValtDbGrid::Lista::Checkbox;
    // Check pictures are 32 pixels with a 13-pixel box around their centre (9.5 + 6.5 = 16); sort
    // marks are 16 pixels.
    const int lado = checkbox ? 32 : 16;
    QPixmap imagem(lado, lado);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    if (checkbox) {
        const QRectF caixa(9.5, 9.5, 13, 13);
        p.setPen(QPen(QColor(80, 80, 80), 1));
        p.setBrush(Qt::white);
        p.drawRect(caixa);
        // Index 0 adds the tick; any other index leaves the box empty.
        if (indice == 0) {
            QPainterPath marca;
            marca.moveTo(12, 16);
            marca.lineTo(15, 19.5);
            marca.lineTo(20.5, 12.5);
            p.setPen(QPen(QColor(20, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(marca);
        }
        return imagem;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    QPainterPath seta;
    // 0 draws a triangle pointing up, 1 one pointing down, and any other index a crossed circle.
    if (indice == 0) {
        seta.moveTo(4, 10);
        seta.lineTo(12, 10);
        seta.lineTo(8, 5);
    } else if (indice == 1) {
        seta.moveTo(4, 6);
        seta.lineTo(12, 6);
        seta.lineTo(8, 11);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        p.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 5.5));
        return imagem;
    }
    seta.closeSubpath();
    p.drawPath(seta);
    return imagem;
}

qint64 relogioPadrao()
{
    // Started on the first call, so times count from the first use of the default clock.
    static QElapsedTimer inicio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return inicio.elapsed();
}

// Runs the handler that was installed before ours.
void chamar(const db::DataSet::Handler &anterior, db::DataSet &dataSet)
{
    if (anterior)
        anterior(dataSet);
}

} // namespace

void TValtDbGrid::DefinirFonteImagens(FonteImagens fonte)
{
    fonteImagens() = std::move(fonte);
}

QPixmap TValtDbGrid::Imagem(Lista lista, int indice)
{
    if (fonteImagens()) {
        // A null picture from the program falls back to the drawn one for that index.
        const QPixmap imagem = fonteImagens()(lista, indice);
        if (!imagem.isNull())
            return imagem;
    }
    return imagemPropria(lista, indice);
}

TValtDbGrid::TValtDbGrid(widgets::DbGrid *grade, QObject *dono) : QObject(dono), m_grade(grade)
{
    // Keys arrive at the grid itself and mouse presses at its viewport, so both need the filter.
    m_grade->installEventFilter(this);
    connect(m_grade, &widgets::DbGrid::titleClicked, this, &TValtDbGrid::ClicarTitulo);
    m_grade->viewport()->installEventFilter(this);
    // Dataset and state signals are followed only when the grid had a data source at construction.
    if (db::DataSource *fonte = m_grade->dataSource()) {
        connect(fonte, &db::DataSource::dataSetChanged, this, &TValtDbGrid::ligarDataSet);
        connect(fonte, &db::DataSource::stateChanged, this, &TValtDbGrid::atualizarImagens);
    }
    widgets::DbGrid::CellPainter anterior = m_grade->cellPainter();
    // The painter stays inside the grid after the companion is gone; the guard then sends cells to
    // the previous painter.
    QPointer<TValtDbGrid> guarda(this);
    m_grade->setCellPainter([guarda, anterior](QPainter *painter, const QStyleOptionViewItem &opcao,
                                               const QModelIndex &indice) {
        if (guarda && guarda->m_marcacao && indice.column() == 0) {
            painter->fillRect(opcao.rect, guarda->m_grade->palette().base());
            // The mark is looked up by the key field's text in that row, not the current record,
            // so each row shows its own mark.
            const bool marcado = guarda->dataSet() && guarda->campoChave() &&
                                 guarda->marcado(guarda->campoChave()->plainText(guarda->dataSet()->valueAt(
                                     indice.row(), guarda->campoChave()->index())));
            const QPixmap imagem = Imagem(Lista::Checkbox, marcado ? 0 : 1);
            // The box is in the middle of its picture: show that middle, centred in the cell.
            const QSize lado = imagem.deviceIndependentSize().toSize();
            // Example: a 20-pixel cell at x 0 has centre 9; a 32-pixel picture starts at 9 - 16 +
            // 1 = -6, putting the box at 3.5 to 16.5, centred in the cell.
            const QRect alvo(opcao.rect.center().x() - lado.width() / 2 + 1,
                             opcao.rect.center().y() - lado.height() / 2 + 1, lado.width(), lado.height());
            painter->save();
            // The picture is wider than the 20-pixel column, so drawing is clipped to the cell.
            painter->setClipRect(opcao.rect);
            painter->drawPixmap(alvo, imagem);
            painter->restore();
            return true;
        }
        return anterior ? anterior(painter, opcao, indice) : false;
    });
    ligarDataSet();
}

TValtDbGrid::~TValtDbGrid()
{
    // The grid may already be destroyed; the QPointer is null then.
    if (m_grade) {
        m_grade->removeEventFilter(this);
        m_grade->viewport()->removeEventFilter(this);
    }
}

widgets::DbGrid *TValtDbGrid::Grade() const
{
    return m_grade;
}

db::DataSet *TValtDbGrid::dataSet() const
{
    return m_grade ? m_grade->dataSet() : nullptr;
}

db::Field *TValtDbGrid::campoChave() const
{
    db::DataSet *ds = dataSet();
    return ds && !m_campoChave.isEmpty() ? ds->findField(m_campoChave) : nullptr;
}

// The handlers are chained once per dataset; each keeps the one that was there before and calls it
// after its own work, also after the companion is gone.
void TValtDbGrid::ligarDataSet()
{
    db::DataSet *ds = dataSet();
    // A repeat call for the current dataset chains nothing, so handlers are not wrapped twice.
    if (!ds || ds == m_dataSet)
        return;
    m_dataSet = ds;
    QPointer<TValtDbGrid> guarda(this);
    db::DataSet::Handler aposAbrir = ds->afterOpen;
    ds->afterOpen = [guarda, aposAbrir](db::DataSet &d) {
        // Reopening the dataset drops every mark; the dataset check leaves it alone once the
        // companion follows another dataset.
        if (guarda && guarda->m_dataSet == &d)
            guarda->m_marcas.clear();
        chamar(aposAbrir, d);
    };
    db::DataSet::Handler aposInserir = ds->afterInsert;
    ds->afterInsert = [guarda, aposInserir](db::DataSet &d) {
        // A new row under active sorting has the sorted column's field cleared when that field is
        // writable.
        if (guarda && guarda->m_ordenacao && guarda->m_dataSet == &d && guarda->m_grade) {
            db::Field *f = guarda->m_grade->fieldAt(guarda->m_colunaOrdenacao);
            if (f && !f->isCalculated() && !f->isReadOnly())
                f->clear();
        }
        chamar(aposInserir, d);
    };
    atualizarImagens();
}

void TValtDbGrid::AtivarOrdenacao(bool ativar)
{
    m_ordenacao = ativar;
    if (!ativar) {
        atualizarImagens();
        return;
    }
    // Starts with an empty search and a read-only grid, then sorts by the first data column: 1
    // when the check column takes 0.
    m_buffer.clear();
    m_grade->setReadOnly(true);
    ligarDataSet();
    ClicarTitulo(m_marcacao ? 1 : 0);
}

void TValtDbGrid::AtivarMarcacao(const QString &campoChave, bool ativar)
{
    if (ativar != m_marcacao) {
        m_marcacao = ativar;
        m_grade->dataModel()->setCheckColumn(ativar);
        // The columns moved by one.
        if (m_colunaOrdenacao >= 0)
            m_colunaOrdenacao += ativar ? 1 : -1;
        if (ativar) {
            m_grade->setRowSelect(false);
            m_grade->setColumnWidth(0, 20);
        }
    }
    m_campoChave = campoChave;
    ligarDataSet();
    atualizarImagens();
}

// --- marks ---------------------------------------------------------------------------------------

int TValtDbGrid::indiceMarca(const QString &chave) const
{
    // Linear search; m_marcas keeps keys in the order they were first marked.
    for (int i = 0; i < m_marcas.size(); ++i) {
        if (m_marcas[i].chave == chave)
            return i;
    }
    return -1;
}

bool TValtDbGrid::marcado(const QString &chave) const
{
    const int i = indiceMarca(chave);
    return i >= 0 && m_marcas[i].marcado;
}

void TValtDbGrid::definirMarca(const QString &chave, bool valor)
{
    const int i = indiceMarca(chave);
    // Unchecking keeps the entry, so a key checked again keeps its first position in
    // ChavesMarcadas.
    if (i >= 0)
        m_marcas[i].marcado = valor;
    else
        m_marcas.append({chave, valor});
}

QString TValtDbGrid::chaveAtual() const
{
    db::Field *f = campoChave();
    return f ? f->asString() : QString();
}

int TValtDbGrid::QuantidadeMarcados() const
{
    return int(std::count_if(m_marcas.cbegin(), m_marcas.cend(), [](const Marca &m) { return m.marcado; }));
}

bool TValtDbGrid::RegistroMarcado() const
{
    db::DataSet *ds = dataSet();
    return ds && ds->isActive() && !ds->isEmpty() && campoChave() && marcado(chaveAtual());
}

QString TValtDbGrid::ChavesMarcadas() const
{
    QStringList chaves;
    for (const Marca &m : m_marcas) {
        if (m.marcado)
            chaves << m.chave;
    }
    return chaves.join(QLatin1Char(','));
}

void TValtDbGrid::InverterMarcacao()
{
    db::DataSet *ds = dataSet();
    // Needs an open, non-empty dataset and a key field that exists.
    if (!ds || !ds->isActive() || ds->isEmpty() || !campoChave())
        return;
    const QString chave = chaveAtual();
    definirMarca(chave, !marcado(chave));
    atualizarGrade();
}

void TValtDbGrid::marcarTodos(bool valor)
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || !campoChave())
        return;
    {
        ds->disableControls();
        const db::DataSet::Bookmark posicao = ds->bookmark();
        // The guard returns to the saved record when the bookmark is nonzero and still valid, and
        // re-enables controls even if the loop throws.
        auto retomar = qScopeGuard([ds, posicao] {
            if (posicao != 0 && ds->bookmarkValid(posicao))
                ds->gotoBookmark(posicao);
            ds->enableControls();
        });
        for (ds->first(); !ds->eof(); ds->next())
            definirMarca(chaveAtual(), valor);
    }
    atualizarGrade();
}

void TValtDbGrid::MarcarTodos()
{
    marcarTodos(true);
}

void TValtDbGrid::DesmarcarTodos()
{
    marcarTodos(false);
}

void TValtDbGrid::atualizarGrade()
{
    if (m_grade)
        m_grade->viewport()->update();
}

// --- sorting -------------------------------------------------------------------------------------

void TValtDbGrid::ClicarTitulo(int coluna)
{
    // Clicks on the check column never sort.
    const bool colunaMarcacao = m_marcacao && coluna == 0;
    db::DataSet *ds = dataSet();
    if (!colunaMarcacao && ds && ds->isActive()) {
        if (db::Field *f = m_grade->fieldAt(coluna)) {
            if (f->isCalculated()) {
                // A calculated column clears the sort instead; its title then gets picture 2.
                ds->setSort(QString());
            } else {
                // A second click on the remembered column flips the direction; another column
                // sorts ascending. Example for a field Nome: the first click sorts by "Nome ", the
                // second by "Nome DESC", the third ascending again.
                const bool descendente = coluna == m_colunaOrdenacao && !m_descendente;
                ds->setSort(f->name() + QLatin1Char(' ') +
                            (descendente ? QStringLiteral("DESC") : QString()));
                m_descendente = descendente;
            }
        }
    }
    // The column is remembered only while sorting is on.
    if (m_ordenacao && !colunaMarcacao)
        m_colunaOrdenacao = coluna;
    atualizarImagens();
}

void TValtDbGrid::atualizarImagens()
{
    if (!m_grade)
        return;
    m_grade->clearTitleImages();
    db::DataSet *ds = dataSet();
    // No image without a sorted column, on the check column, or with a closed dataset.
    if (m_colunaOrdenacao < 0 || (m_marcacao && m_colunaOrdenacao == 0) || !ds || !ds->isActive())
        return;
    const db::Field *f = m_grade->fieldAt(m_colunaOrdenacao);
    if (!f)
        return;
    m_grade->setTitleImage(m_colunaOrdenacao, Imagem(Lista::Ordenacao, f->isCalculated() ? 2
                                                                       : m_descendente   ? 1
                                                                                         : 0));
}

// --- keys ----------------------------------------------------------------------------------------

qint64 TValtDbGrid::agora() const
{
    return m_relogio ? m_relogio() : relogioPadrao();
}

QString TValtDbGrid::BufferBusca() const
{
    // Example: a key at 1000 ms keeps the buffer up to 2499 ms; from 2500 it reads empty.
    return agora() - m_ultimaTecla >= IntervaloBusca ? QString() : m_buffer;
}

bool TValtDbGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grade && watched == m_grade->viewport() && m_marcacao) {
        // A click in the check column moves to its row and toggles the mark there.
        const bool soltar = event->type() == QEvent::MouseButtonRelease;
        // Press and double-click in the check column are swallowed as well, so only the release
        // acts there.
        if (soltar || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex indice = m_grade->indexAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || !indice.isValid() || indice.column() != 0)
                return false;
            if (soltar) {
                m_grade->setCurrentIndex(indice);
                // The toggle happens only if the grid really moved there: recNo counts from 1,
                // rows from 0.
                if (dataSet() && dataSet()->recNo() == indice.row() + 1)
                    InverterMarcacao();
            }
            return true;
        }
    }
    if (watched == m_grade && event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        const QString texto = tecla->text();
        // Space is tested before the printable check; otherwise it would join the search text.
        if (m_marcacao && tecla->key() == Qt::Key_Space && tecla->modifiers() == Qt::NoModifier) {
            InverterMarcacao();
            return true;
        }
        if (texto.size() == 1 && texto.at(0).isPrint() && !(tecla->modifiers() & Qt::ControlModifier))
            return teclaDigitada(texto);
    }
    return QObject::eventFilter(watched, event);
}

bool TValtDbGrid::teclaDigitada(const QString &texto)
{
    // Returning false lets the grid handle the key itself when search is off.
    if (!m_ordenacao || m_colunaOrdenacao < 0)
        return false;
    const qint64 momento = agora();
    // After a pause of 1.5 s the search starts again from this character.
    if (momento - m_ultimaTecla >= IntervaloBusca)
        m_buffer.clear();
    m_buffer += RemoverAcentos(texto.toUpper());
    m_ultimaTecla = momento;
    buscar();
    return true;
}

void TValtDbGrid::buscar()
{
    db::DataSet *ds = dataSet();
    db::Field *f = m_grade->fieldAt(m_colunaOrdenacao);
    if (!ds || !ds->isActive() || !f)
        return;
    if (!f->isCalculated()) {
        // Partial, case-insensitive match of the typed prefix against the sorted field.
        ds->locate(f->name(), m_buffer, db::DataSet::CaseInsensitive | db::DataSet::PartialKey);
        return;
    }
    // Calculated texts exist only row by row: read them without moving, then move once.
    const QString procurado = m_buffer.toUpper();
    // Example: buffer "JO" stops at the first row whose displayed text starts with JO; row 4
    // becomes recNo 5. Without a match the position stays.
    for (int linha = 0; linha < ds->recordCount(); ++linha) {
        if (ds->displayTextAt(linha, f->index()).toUpper().startsWith(procurado)) {
            ds->setRecNo(linha + 1);
            return;
        }
    }
}
