/*
 * Checks the image lists of TDmImagem: their sizes and counts, a null pixmap past the end, that
 * every picture has drawn pixels and none repeats, and then saves a sheet of the register icons as
 * a capture.
 */
#include "TestMain.h"

#include "framework/DImagem.h"

#include <QImage>
#include <QPainter>

class TestImagem : public QObject
{
    Q_OBJECT

private slots:
    void listasComTamanhosEImagens()
    {
        TDmImagem dm;
        // Constructing the module is enough for instancia() to return it.
        QCOMPARE(TDmImagem::instancia(), &dm);
        QCOMPARE(dm.imlCheckbox->tamanho(), QSize(32, 32));
        QCOMPARE(dm.imlCheckbox->quantidade(), 2);
        QCOMPARE(dm.imlOrdenacaoGrid->tamanho(), QSize(16, 16));
        QCOMPARE(dm.imlOrdenacaoGrid->quantidade(), 3);
        QCOMPARE(dm.imlCadastro->quantidade(), int(TDmImagem::QuantidadeImagensCadastro));
        // An index past the end yields a null pixmap rather than an error.
        QVERIFY(dm.imlCadastro->imagem(99).isNull());

        // every picture is drawn (not blank) and pictures of one list differ from each other
        QList<QImage> vistas;
        // vistas is shared by all three lists, so a picture repeated in another list fails too.
        for (TListaImagem *lista : {dm.imlCadastro, dm.imlCheckbox, dm.imlOrdenacaoGrid}) {
            for (int i = 0; i < lista->quantidade(); ++i) {
                const QImage imagem = lista->imagem(i).toImage();
                QCOMPARE(imagem.size(), lista->tamanho());
                int pintados = 0;
                for (int y = 0; y < imagem.height(); ++y)
                    for (int x = 0; x < imagem.width(); ++x)
                        pintados += qAlpha(imagem.pixel(x, y)) > 0;
                // More than 10 pixels with any alpha counts as drawn.
                QVERIFY2(pintados > 10, qPrintable(lista->objectName() + QString::number(i)));
                QVERIFY2(!vistas.contains(imagem), qPrintable(lista->objectName() + QString::number(i)));
                vistas.append(imagem);
            }
        }

        // The sheet holds 13 cells of 24 pixels per row; index 14, for example, lands at x 24, y
        // 24.
        QImage folha(24 * 13, 24 * 2, QImage::Format_ARGB32);
        folha.fill(Qt::white);
        QPainter p(&folha);
        for (int i = 0; i < dm.imlCadastro->quantidade(); ++i)
            p.drawPixmap((i % 13) * 24, (i / 13) * 24, dm.imlCadastro->imagem(i));
        p.end();
        testlib::salvarCaptura(QPixmap::fromImage(folha.scaled(folha.size() * 3)),
                               QStringLiteral("valtrix-imlCadastro.png"));
    }
};

VALTRIX_TEST(TestImagem)
#include "tst_Imagem.moc"
