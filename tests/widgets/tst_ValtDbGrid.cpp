#include "TestMain.h"

#include "WidgetsFixture.h"
#include "db/DataSetModel.h"
#include "widgets/DbGrid.h"
#include "widgets/ValtDbGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

using namespace widgets;

// The grid companion over the catalogue: title sorting, type-ahead and the check column.
class TestValtDbGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetsFixture> f;
    std::unique_ptr<QWidget> window;
    DbGrid *grid = nullptr;
    TValtDbGrid *companion = nullptr;
    qint64 clock = 100000;

    QString name() const { return f->field("Nome")->asString(); }
    bool sameImage(int column, TValtDbGrid::Lista list, int index) const
    {
        return grid->titleImage(column).toImage() == TValtDbGrid::Imagem(list, index).toImage();
    }

private slots:
    void init()
    {
        f = std::make_unique<WidgetsFixture>();
        f->connection->execute(QStringLiteral("INSERT INTO TbProduto (IdProduto, Nome, Preco) VALUES "
                                              "(7, 'Esfiha', 6), (12, 'Joelho', 5), (13, 'Jó', 2)"));
        f->produtos->requery();
        window = std::make_unique<QWidget>();
        window->resize(420, 220);
        grid = new DbGrid(f->dsProdutos.get(), window.get());
        grid->setColumns({{"IdProduto", {}, 0}, {"Nome", {}, 0}, {"Preco", {}, 0}});
        grid->setGeometry(0, 0, 420, 220);
        companion = new TValtDbGrid(grid, window.get());
        companion->SetRelogio([this] { return clock; });
    }
    void cleanup()
    {
        window.reset();
        f.reset();
    }

    void titleClicksSortUpDownAndReset()
    {
        companion->AtivarOrdenacao(true);
        QVERIFY(grid->isReadOnly());
        QCOMPARE(f->produtos->sort(), QStringLiteral("IdProduto "));
        QVERIFY(sameImage(0, TValtDbGrid::Lista::Ordenacao, 0));

        const struct
        {
            int column;
            const char *sort;
            int image;
            const char *first;
        } clicks[] = {
            {1, "Nome ", 0, "Bolo"},     {1, "Nome DESC", 1, "Suco"}, {1, "Nome ", 0, "Bolo"},
            {1, "Nome DESC", 1, "Suco"}, {2, "Preco ", 0, "Jó"},
        };
        for (const auto &c : clicks) {
            QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(grid->horizontalHeader()->sectionViewportPosition(c.column) + 5, 5));
            QCOMPARE(f->produtos->sort(), QString::fromUtf8(c.sort));
            QCOMPARE(companion->ColunaOrdenacao(), c.column);
            QVERIFY(sameImage(c.column, TValtDbGrid::Lista::Ordenacao, c.image));
            QVERIFY(grid->titleImage(c.column == 1 ? 2 : 1).isNull());
            QCOMPARE(grid->model()->index(0, 1).data().toString(), QString::fromUtf8(c.first));
        }
    }

    void titleClickOnCalculatedFieldClearsTheSort()
    {
        db::DataSet ds(f->connection.get());
        ds.setSql(QStringLiteral("SELECT IdProduto, Nome FROM TbProduto ORDER BY IdProduto"));
        ds.addField(QStringLiteral("IdProduto"), db::FieldType::Integer);
        ds.addField(QStringLiteral("Nome"), db::FieldType::String, 10);
        ds.addCalculatedField(QStringLiteral("Rotulo"), db::FieldType::String, 20);
        ds.onCalcFields = [](db::DataSet &d) {
            d.fieldByName(QStringLiteral("Rotulo"))
                ->setValue(d.fieldByName(QStringLiteral("Nome"))->asString().toLower());
        };
        ds.open();
        f->dsProdutos->setDataSet(&ds);
        grid->setColumns({{"IdProduto", {}, 0}, {"Rotulo", {}, 0}});
        companion->AtivarOrdenacao(true);
        companion->ClicarTitulo(1);
        QCOMPARE(ds.sort(), QString());
        QVERIFY(sameImage(1, TValtDbGrid::Lista::Ordenacao, 2));
        // Type-ahead scans the calculated texts; a miss leaves the cursor where it was.
        QTest::keyClicks(grid, QStringLiteral("jo"));
        QCOMPARE(ds.fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Joelho"));
        QTest::keyClick(grid, 'x');
        QCOMPARE(ds.fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Joelho"));
        f->dsProdutos->setDataSet(f->produtos.get());
    }

    void typeAheadGathersKeysUntilThePause()
    {
        companion->AtivarOrdenacao(true);
        companion->ClicarTitulo(1);
        QTest::keyClicks(grid, QStringLiteral("jo"));
        QCOMPARE(companion->BufferBusca(), QStringLiteral("JO"));
        QCOMPARE(name(), QStringLiteral("Joelho"));
        clock += 1499;
        QTest::keyClick(grid, 'e');
        QCOMPARE(name(), QStringLiteral("Joelho"));
        QCOMPARE(companion->BufferBusca(), QStringLiteral("JOE"));

        // After the pause the next key starts a new search.
        clock += 1500;
        QCOMPARE(companion->BufferBusca(), QString());
        QTest::keyClick(grid, 's');
        QCOMPARE(name(), QStringLiteral("Suco"));
        // An accented key searches without its accent; a miss keeps the row.
        clock += 2000;
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
        QApplication::sendEvent(grid, &accented);
        QCOMPARE(companion->BufferBusca(), QStringLiteral("E"));
        QCOMPARE(name(), QStringLiteral("Esfiha"));
        QTest::keyClick(grid, 'z');
        QCOMPARE(name(), QStringLiteral("Esfiha"));

        // Without sorting, typing does nothing.
        companion->AtivarOrdenacao(false);
        clock += 2000;
        QTest::keyClick(grid, 'b');
        QCOMPARE(name(), QStringLiteral("Esfiha"));
    }

    void checkColumnMarksByKeyAndClearsOnReopen()
    {
        companion->AtivarMarcacao(QStringLiteral("IdProduto"), true);
        companion->AtivarOrdenacao(true);
        QCOMPARE(grid->model()->columnCount(), 4);
        QCOMPARE(grid->columnWidth(0), 20);
        QCOMPARE(f->produtos->sort(), QStringLiteral("IdProduto "));
        // A click on the check column's title neither sorts nor moves the sort column.
        companion->ClicarTitulo(0);
        QCOMPARE(companion->ColunaOrdenacao(), 1);

        QVERIFY(showActive(window.get()));
        f->produtos->locate(QStringLiteral("IdProduto"), 7);
        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(companion->RegistroMarcado());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(4, 0)).center());
        QCOMPARE(f->field("IdProduto")->asInteger(), 12);
        QVERIFY(companion->RegistroMarcado());
        QCOMPARE(companion->ChavesMarcadas(), QStringLiteral("7,12"));
        // Sorting keeps the marks with their rows.
        companion->ClicarTitulo(2);
        companion->ClicarTitulo(2);
        QCOMPARE(companion->ChavesMarcadas(), QStringLiteral("7,12"));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(companion->ChavesMarcadas(), QStringLiteral("7"));
        QCOMPARE(companion->QuantidadeMarcados(), 1);

        f->produtos->setRecNo(3);
        const int before = f->field("IdProduto")->asInteger();
        companion->MarcarTodos();
        QCOMPARE(companion->QuantidadeMarcados(), 6);
        QCOMPARE(f->field("IdProduto")->asInteger(), before);
        companion->DesmarcarTodos();
        QCOMPARE(companion->QuantidadeMarcados(), 0);
        QCOMPARE(companion->ChavesMarcadas(), QString());

        companion->MarcarTodos();
        f->produtos->close();
        f->produtos->open();
        QCOMPARE(companion->QuantidadeMarcados(), 0);
        QVERIFY(!companion->RegistroMarcado());
    }

    void chainsTheDatasetHandlers()
    {
        int opened = 0;
        int inserted = 0;
        f->produtos->afterOpen = [&](db::DataSet &) { ++opened; };
        f->produtos->afterInsert = [&](db::DataSet &) { ++inserted; };
        f->produtos->onNewRecord = [](db::DataSet &d) {
            d.fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Novo"));
        };
        auto *other = new TValtDbGrid(grid, window.get());
        other->AtivarMarcacao(QStringLiteral("IdProduto"), true);
        other->AtivarOrdenacao(true);
        other->ClicarTitulo(2);
        other->MarcarTodos();
        f->produtos->requery();
        QCOMPARE(opened, 1);
        QCOMPARE(other->QuantidadeMarcados(), 0);
        f->produtos->append();
        QCOMPARE(inserted, 1);
        // The new row starts without a value in the sorted column.
        QVERIFY(f->field("Nome")->isNull());
        f->produtos->cancel();
    }

    void looksRight()
    {
        companion->AtivarMarcacao(QStringLiteral("IdProduto"), true);
        companion->AtivarOrdenacao(true);
        companion->ClicarTitulo(2);
        companion->ClicarTitulo(2);
        f->produtos->setRecNo(2);
        companion->InverterMarcacao();
        QVERIFY(showActive(window.get()));
        QVERIFY(!testlib::salvarCaptura(window->grab(), QStringLiteral("valtdbgrid.png")).isEmpty());
    }
};

VALTRIX_TEST(TestValtDbGrid)
#include "tst_ValtDbGrid.moc"
