/*
 * Draws the toolbar, check-box and sort-mark pictures with QPainter and stores them in three
 * fixed-size lists owned by one TDmImagem. Small helpers (a pen with round ends, a ruled sheet, a
 * triangular arrow) are combined inside lambdas, one per picture, that desenhar runs on a
 * transparent pixmap. The constructor appends the pictures in enum order, so the index adicionar
 * returns equals the matching enum value. It then records itself as the object instancia returns,
 * and the QPointer makes that lookup yield null once the object is destroyed.
 */
#include "framework/DImagem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Guarded pointer: it turns null by itself when the TDmImagem it points to is destroyed, so
// instancia never hands out a dangling object.
QPointer<TDmImagem> g_instancia;

// Shared palette of the pictures; the darker() variants below give each filled shape a slightly
// deeper outline.
const QColor Marinho(0, 0, 128);
const QColor Azul(38, 107, 196);
const QColor Verde(40, 150, 60);
const QColor Vermelho(200, 40, 40);
const QColor Laranja(235, 140, 30);
const QColor Cinza(110, 110, 120);
const QColor Papel(252, 252, 246);

// Draws on a transparent 24×24 picture.
template <typename Desenho> QPixmap desenhar(int tamanho, Desenho desenho)
{
    // The pixmap is cleared to transparent before painting, so every pixel no shape covers stays
    // see-through on any toolbar background.
    QPixmap imagem(tamanho, tamanho);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    desenho(p);
    return imagem;
}

// Round caps and joins keep thick strokes such as the magnifier handle or the cross from showing
// square corners.
QPen caneta(const QColor &cor, qreal largura = 2.0)
{
    return QPen(cor, largura, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper: an outlined rectangle with faint rules every 3.5 px, starting 4 px below the
// top and inset 3 px at each side. For QRectF(3, 2, 13, 17) the bottom is 19, so rules are drawn
// at y = 6, 9.5, 13 and 16.5.
void folha(QPainter &p, const QRectF &r)
{
    p.setPen(caneta(Cinza, 1.2));
    p.setBrush(Papel);
    p.drawRect(r);
    p.setPen(caneta(QColor(170, 170, 180), 1));
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3.5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A filled triangle, 14 px tall and centred on y = 12, whose tip points right or left. With x = 12
// pointing right, the base is at x = 7 and the tip at x = 18; a smaller x moves the whole arrow
// left.
void seta(QPainter &p, const QColor &cor, bool direita, qreal x = 12)
{
    QPainterPath t;
    if (direita) {
        t.moveTo(x - 5, 5);
        t.lineTo(x + 6, 12);
        t.lineTo(x - 5, 19);
    } else {
        t.moveTo(x + 5, 5);
        t.lineTo(x - 6, 12);
        t.lineTo(x + 5, 19);
    }
    t.closeSubpath();
    p.setPen(caneta(cor.darker(130), 1));
    p.setBrush(cor);
    p.drawPath(t);
}

QList<QPixmap> imagensCadastro()
{
    // The list is created at full size, so each picture can be stored at its enum index whatever
    // order the lambdas below are written in.
    QList<QPixmap> l(TDmImagem::QuantidadeImagensCadastro);
    l[TDmImagem::imgPesquisar] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Marinho, 2.5));
        p.setBrush(QColor(215, 232, 250));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(caneta(Cinza, 4));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
    });
    l[TDmImagem::imgAnterior] = desenhar(24, [](QPainter &p) { seta(p, Azul, false); });
    l[TDmImagem::imgProximo] = desenhar(24, [](QPainter &p) { seta(p, Azul, true); });
    // The arrow is moved to x = 14 so the bar at x = 6 fits beside it; imgUltimo mirrors this with
    // the arrow at 10 and the bar at 18.
    l[TDmImagem::imgPrimeiro] = desenhar(24, [](QPainter &p) {
        seta(p, Azul, false, 14);
        p.setPen(caneta(Azul.darker(130), 3));
        p.drawLine(QPointF(6, 5), QPointF(6, 19));
    });
    l[TDmImagem::imgUltimo] = desenhar(24, [](QPainter &p) {
        seta(p, Azul, true, 10);
        p.setPen(caneta(Azul.darker(130), 3));
        p.drawLine(QPointF(18, 5), QPointF(18, 19));
    });
    l[TDmImagem::imgInserir] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(3, 2, 13, 17));
        p.setPen(caneta(Verde, 3.5));
        p.drawLine(QPointF(17, 12), QPointF(17, 22));
        p.drawLine(QPointF(12, 17), QPointF(22, 17));
    });
    l[TDmImagem::imgExcluir] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(3, 2, 13, 17));
        p.setPen(caneta(Vermelho, 3.5));
        p.drawLine(QPointF(13, 13), QPointF(21, 21));
        p.drawLine(QPointF(21, 13), QPointF(13, 21));
    });
    l[TDmImagem::imgEditar] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(3, 2, 13, 17));
        p.setPen(caneta(Laranja.darker(120), 1));
        p.setBrush(Laranja);
        QPainterPath lapis;
        lapis.moveTo(10, 21);
        lapis.lineTo(11, 17);
        lapis.lineTo(20, 8);
        lapis.lineTo(23, 11);
        lapis.lineTo(14, 20);
        lapis.closeSubpath();
        p.drawPath(lapis);
    });
    l[TDmImagem::imgGravar] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Verde.darker(140), 1));
        p.setBrush(Verde);
        QPainterPath v;
        v.moveTo(3, 13);
        v.lineTo(6, 10);
        v.lineTo(10, 14);
        v.lineTo(19, 4);
        v.lineTo(22, 7);
        v.lineTo(10, 20);
        v.closeSubpath();
        p.drawPath(v);
    });
    l[TDmImagem::imgCancelar] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Vermelho.darker(130), 1));
        p.setBrush(Vermelho);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.setPen(caneta(Qt::white, 3));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    });
    l[TDmImagem::imgCustom] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Marinho, 1));
        p.setBrush(QColor(250, 205, 60));
        QPainterPath raio;
        raio.moveTo(13, 2);
        raio.lineTo(5, 14);
        raio.lineTo(11, 14);
        raio.lineTo(9, 22);
        raio.lineTo(19, 9);
        raio.lineTo(13, 9);
        raio.closeSubpath();
        p.drawPath(raio);
    });
    l[TDmImagem::imgAuditoria] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(4, 2, 16, 20));
        p.setPen(caneta(Marinho, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        p.drawLine(QPointF(12, 12), QPointF(12, 9.5));
        p.drawLine(QPointF(12, 12), QPointF(14, 12));
    });
    l[TDmImagem::imgOperacoes] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Cinza, 1.5));
        p.setBrush(QColor(200, 205, 215));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.setPen(caneta(Cinza, 3));
        // Eight teeth, one every 45 degrees; save and restore undo each translate and rotate, so
        // every turn starts again from the unrotated painter.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -8), QPointF(0, -10.5));
            p.restore();
        }
    });
    l[TDmImagem::imgAtualizar] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Verde, 3));
        p.setBrush(Qt::NoBrush);
        // QPainter measures arc angles in sixteenths of a degree: this arc starts at 30 degrees
        // and runs 280, which leaves a gap where the arrow head is drawn.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Verde);
        QPainterPath ponta;
        ponta.moveTo(21, 2);
        ponta.lineTo(21, 10);
        ponta.lineTo(13, 10);
        ponta.closeSubpath();
        p.drawPath(ponta);
    });
    l[TDmImagem::imgRelatorios] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(3, 2, 18, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(Azul);
        p.drawRect(QRectF(6, 14, 3, 5));
        p.setBrush(Laranja);
        p.drawRect(QRectF(10.5, 10, 3, 9));
        p.setBrush(Verde);
        p.drawRect(QRectF(15, 7, 3, 12));
    });
    l[TDmImagem::imgImprimir] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(7, 2, 10, 8));
        p.setPen(caneta(Cinza, 1.2));
        p.setBrush(QColor(190, 195, 205));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        folha(p, QRectF(6, 15, 12, 7));
    });
    l[TDmImagem::imgFechar] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Cinza, 1.2));
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(5, 2, 12, 20));
        p.setBrush(Laranja);
        p.drawEllipse(QPointF(14, 12), 1.3, 1.3);
        seta(p, Vermelho, true, 17);
    });
    l[TDmImagem::imgConfigurar] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Cinza, 4));
        p.drawLine(QPointF(5, 19), QPointF(15, 9));
        p.setPen(caneta(Cinza, 1.5));
        p.setBrush(Qt::NoBrush);
        // An open ring of 300 degrees starting at -60, drawn at the top of the handle.
        p.drawArc(QRectF(12, 2, 10, 10), -60 * 16, 300 * 16);
    });
    l[TDmImagem::imgUsuario] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Marinho, 1));
        p.setBrush(QColor(250, 215, 170));
        p.drawEllipse(QPointF(12, 8), 4.5, 4.5);
        p.setBrush(Azul);
        p.drawRoundedRect(QRectF(4, 14, 16, 8), 4, 4);
    });
    l[TDmImagem::imgDinheiro] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Verde.darker(150), 1));
        p.setBrush(QColor(160, 215, 150));
        p.drawRect(QRectF(2, 6, 20, 12));
        p.setBrush(Verde);
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
    });
    l[TDmImagem::imgCartao] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Marinho, 1));
        p.setBrush(Azul);
        p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Marinho);
        p.drawRect(QRectF(2, 8, 20, 3));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(5, 13, 5, 3));
    });
    l[TDmImagem::imgEstoque] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(QColor(120, 80, 30), 1));
        p.setBrush(QColor(210, 160, 100));
        p.drawRect(QRectF(3, 11, 9, 9));
        p.drawRect(QRectF(12, 11, 9, 9));
        p.drawRect(QRectF(7.5, 3, 9, 8));
    });
    l[TDmImagem::imgImportar] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(8, 2, 13, 18));
        seta(p, Verde, true, 8);
    });
    l[TDmImagem::imgExportar] = desenhar(24, [](QPainter &p) {
        folha(p, QRectF(3, 2, 13, 18));
        seta(p, Azul, true, 16);
    });
    l[TDmImagem::imgAjuda] = desenhar(24, [](QPainter &p) {
        p.setPen(caneta(Marinho, 1));
        p.setBrush(Azul);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        QFont f;
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The text is centred in the 20 px square around the circle, so the glyph sits in the
        // middle whatever font the platform picks.
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    });
    return l;
}

QPixmap caixaMarcacao(bool marcada)
{
    // The 14 px box sits at 9..23 inside the 32 px picture; only the checked variant gets the
    // tick.
    return desenhar(32, [marcada](QPainter &p) {
        p.setPen(caneta(Cinza, 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(9, 9, 14, 14), 2, 2);
        if (marcada) {
            p.setPen(caneta(Marinho, 2.5));
            p.drawLine(QPointF(12, 16), QPointF(15, 19.5));
            p.drawLine(QPointF(15, 19.5), QPointF(21, 11.5));
        }
    });
}

QPixmap marcaOrdenacao(int tipo)
{
    return desenhar(16, [tipo](QPainter &p) {
        QPainterPath t;
        // Any value other than ascending or descending draws the not-sortable mark and returns
        // before the triangle is filled.
        if (tipo == TDmImagem::imgCrescente) {
            t.moveTo(8, 4);
            t.lineTo(13, 11);
            t.lineTo(3, 11);
        } else if (tipo == TDmImagem::imgDecrescente) {
            t.moveTo(3, 5);
            t.lineTo(13, 5);
            t.lineTo(8, 12);
        } else {
            p.setPen(caneta(Cinza, 1.5));
            p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
            p.drawLine(QPointF(5, 11), QPointF(11, 5));
            return;
        }
        t.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Marinho);
        p.drawPath(t);
    });
}

} // namespace

TListaImagem::TListaImagem(const QString &nome, QSize tamanho, QObject *parent)
    : QObject(parent), m_tamanho(tamanho)
{
    setObjectName(nome);
}

int TListaImagem::adicionar(const QPixmap &imagem)
{
    // A picture of another size is scaled to fit inside the list's size with its aspect kept:
    // 48×48 becomes 24×24 in a 24 px list, while 48×24 becomes 24×12.
    m_imagens.append(imagem.size() == m_tamanho
                         ? imagem
                         : imagem.scaled(m_tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The new picture's index, the last position in the list.
    return int(m_imagens.size()) - 1;
}

QIcon TListaImagem::icone(int indice) const
{
    // value() gives a null pixmap for an index out of range, which turns into an empty icon
    // instead of an error.
    const QPixmap imagem = m_imagens.value(indice);
    return imagem.isNull() ? QIcon() : QIcon(imagem);
}

TDmImagem::TDmImagem(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DmImagem"));
    imlCadastro = new TListaImagem(QStringLiteral("imlCadastro"), QSize(24, 24), this);
    for (const QPixmap &imagem : imagensCadastro())
        imlCadastro->adicionar(imagem);
    imlCheckbox = new TListaImagem(QStringLiteral("imlCheckbox"), QSize(32, 32), this);
    // Checked first, then unchecked, so the indexes match imgMarcado = 0 and imgDesmarcado = 1.
    imlCheckbox->adicionar(caixaMarcacao(true));
    imlCheckbox->adicionar(caixaMarcacao(false));
    imlOrdenacaoGrid = new TListaImagem(QStringLiteral("imlOrdenacaoGrid"), QSize(16, 16), this);
    // Added in the order of ImagemOrdenacao, so each list index equals its enum value.
    for (int tipo : {imgCrescente, imgDecrescente, imgNaoOrdenavel})
        imlOrdenacaoGrid->adicionar(marcaOrdenacao(tipo));
    // Set only after all three lists are filled, so instancia never exposes a half-built object.
    g_instancia = this;
}

TDmImagem::~TDmImagem() = default;

TDmImagem *TDmImagem::instancia()
{
    return g_instancia.data();
}
