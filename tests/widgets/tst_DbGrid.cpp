#include "TestMain.h"

#include "WidgetsFixture.h"
#include "db/DataSetModel.h"
#include "db/Field.h"
#include "widgets/Controles.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbComboBox.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbImage.h"
#include "widgets/DbLookupComboBox.h"
#include "widgets/DbMemo.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace widgets;

// The grid over the catalogue, the control routines, and a form with every widget.
class TestDbGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetsFixture> f;
    std::unique_ptr<QWidget> window;

private slots:
    void init() { f = std::make_unique<WidgetsFixture>(); }
    void cleanup()
    {
        window.reset();
        f.reset();
    }

    void gridFollowsTheCursorBothWays()
    {
        window = std::make_unique<QWidget>();
        window->resize(500, 200);
        auto *grid = new DbGrid(f->dsProdutos.get(), window.get());
        grid->setColumns({{"IdProduto", {}, 0}, {"Nome", {}, 0}, {"Preco", {}, 0}});
        grid->setReadOnly(true);
        grid->setGeometry(0, 0, 500, 200);
        QVERIFY(showActive(window.get()));

        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("1.234,50"));
        QCOMPARE(grid->currentIndex().row(), 0);

        f->produtos->last();
        QCOMPARE(grid->currentIndex().row(), 2);

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(f->produtos->recNo(), 2);
        QCOMPARE(f->field("Nome")->asString(), QStringLiteral("Suco"));
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f->produtos->recNo(), 1);

        // Rows that come and go keep the grid on the dataset's row.
        f->produtos->setSort(QStringLiteral("Nome DESC"));
        QCOMPARE(grid->model()->index(grid->currentIndex().row(), 1).data().toString(),
                 QStringLiteral("Coxinha"));
        f->produtos->append();
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(grid->currentIndex().row(), 3);

        // A new row that cannot be posted keeps the grid where it is.
        f->field("Preco")->setValue(3);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(f->errors.size(), 1);
        QVERIFY2(f->errors[0].contains(QStringLiteral("Nome")), qPrintable(f->errors[0]));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Insert);
        QCOMPARE(grid->currentIndex().row(), 3);

        // Closing empties the grid; opening again stands on the first row.
        f->produtos->cancel();
        f->produtos->close();
        QCOMPARE(grid->model()->rowCount(), 0);
        f->produtos->open();
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    void titleClicksAreLeftToTheCompanion()
    {
        window = std::make_unique<QWidget>();
        auto *grid = new DbGrid(f->dsProdutos.get(), window.get());
        grid->setGeometry(0, 0, 500, 200);
        QVERIFY(showActive(window.get()));
        QSignalSpy clicked(grid, &DbGrid::titleClicked);
        const int x = grid->horizontalHeader()->sectionViewportPosition(1) + 5;
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked[0][0].toInt(), 1);
        QCOMPARE(f->produtos->sort(), QString()); // no sorting of its own
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Coxinha"));
    }

    void typingInACellEditsTheRecord()
    {
        window = std::make_unique<QWidget>();
        auto *grid = new DbGrid(f->dsProdutos.get(), window.get());
        grid->setColumns({{"Nome", {}, 0}, {"Preco", {}, 0}});
        grid->setGeometry(0, 0, 500, 200);
        QVERIFY(showActive(window.get()));
        grid->setFocus();
        f->produtos->next();
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QVERIFY2(editor->text().startsWith(QStringLiteral("1234,5")), qPrintable(editor->text()));
        editor->setText(QStringLiteral("99,90"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the editor's text on its next turn of the event loop.
        QTRY_COMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(f->errors, QStringList());
        QCOMPARE(f->field("Preco")->asMoney(), Money::fromString("99.9"));
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("99,90"));
        f->produtos->post();

        // Without an automatic edit, typing opens no cell while the record is browsed.
        f->dsProdutos->setAutoEdit(false);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(!grid->viewport()->findChild<QLineEdit *>());
        QTest::keyClick(grid, Qt::Key_X);
        QCOMPARE(f->produtos->state(), db::DataSet::State::Browse);
        QCOMPARE(f->produtos->recNo(), 2); // and no jump to a row by its text either
    }

    void companionHooks()
    {
        window = std::make_unique<QWidget>();
        auto *grid = new DbGrid(f->dsProdutos.get(), window.get());
        grid->setGeometry(0, 0, 400, 150);
        grid->dataModel()->setCheckColumn(true);
        QList<int> painted;
        grid->setCellPainter([&painted](QPainter *, const QStyleOptionViewItem &, const QModelIndex &index) {
            if (index.column() != 0)
                return false;
            painted << index.row();
            return true;
        });
        QPixmap arrow(16, 16);
        arrow.fill(Qt::red);
        grid->setTitleImage(1, arrow);
        QVERIFY(showActive(window.get()));
        const QImage shot = grid->grab().toImage();
        QCOMPARE(painted.size() >= 3, true);
        QCOMPARE(grid->columnWidth(0), 20);
        // The title image sits at the right end of column 1's title.
        const int right = grid->verticalHeader()->width() + grid->frameWidth() +
                          grid->horizontalHeader()->sectionViewportPosition(1) + grid->columnWidth(1) - 6;
        QCOMPARE(shot.pixelColor(right, grid->frameWidth() + grid->horizontalHeader()->height() / 2),
                 QColor(Qt::red));
    }

    void fittingColumnsFillsTheWidth()
    {
        window = std::make_unique<QWidget>();
        auto *grid = new DbGrid(f->dsProdutos.get(), window.get());
        grid->setColumns({{"IdProduto", {}, 40}, {"Nome", {}, 80}, {"Preco", {}, 60}});
        grid->setGeometry(0, 0, 421, 150);
        QVERIFY(showActive(window.get()));
        AjustarColunasGrade(grid);
        const int columns = grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2);
        QCOMPARE(columns, grid->viewport()->width());
        QVERIFY(grid->columnWidth(1) > grid->columnWidth(2) && grid->columnWidth(2) > grid->columnWidth(0));

        // Narrower than the columns: they shrink the same way.
        grid->resize(200, 150);
        AjustarColunasGrade(grid);
        QCOMPARE(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2),
                 grid->viewport()->width());

        auto *loose = new DbGrid(window.get());
        loose->setColumns({{"Nome", {}, 0}});
        const int before = loose->horizontalHeader()->length();
        AjustarColunasGrade(loose);
        QCOMPARE(loose->horizontalHeader()->length(), before);
    }

    void enablingControlsColoursAndTabStops()
    {
        window = std::make_unique<QWidget>();
        auto *panel = new QWidget(window.get());
        auto *layout = new QFormLayout(panel);
        auto *nome = new DbEdit(f->dsProdutos.get(), QStringLiteral("Nome"));
        auto *rotulo = new QLabel(QStringLiteral("Nome"));
        auto *botao = new QPushButton(QStringLiteral("Pesquisar"));
        botao->setFocusPolicy(Qt::ClickFocus); // out of the tab order by design
        auto *inner = new QWidget;
        auto *innerEdit = new DbEdit(f->dsProdutos.get(), QStringLiteral("Obs"), inner);
        layout->addRow(rotulo, nome);
        layout->addRow(botao, inner);
        const Qt::FocusPolicy editPolicy = nome->focusPolicy();
        const QColor window_ = QApplication::palette().color(QPalette::Window);
        const QColor base = QApplication::palette().color(QPalette::Base);

        HabilitarControles(panel, false);
        QVERIFY(!panel->isEnabled() && !nome->isEnabled() && !rotulo->isEnabled() && !botao->isEnabled());
        QCOMPARE(nome->palette().color(QPalette::Base), window_);
        QVERIFY(!(nome->focusPolicy() & Qt::TabFocus));
        // A grandchild follows its container only.
        QVERIFY(!innerEdit->isEnabled());
        QCOMPARE(innerEdit->palette().color(QPalette::Active, QPalette::Base), base);

        HabilitarControles(panel, true);
        QVERIFY(panel->isEnabled() && nome->isEnabled() && rotulo->isEnabled() && botao->isEnabled());
        QCOMPARE(nome->palette().color(QPalette::Base), base);
        QCOMPARE(nome->focusPolicy(), editPolicy);
        QCOMPARE(botao->focusPolicy(), Qt::ClickFocus);
        QVERIFY(innerEdit->isEnabled());
    }

    // Every widget on one form, grabbed to a picture to look at.
    void formWithEveryWidget()
    {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Produtos"));
        auto *layout = new QFormLayout(window.get());
        layout->addRow(QStringLiteral("Código"),
                       new DbEdit(f->dsProdutos.get(), QStringLiteral("IdProduto")));
        layout->addRow(QStringLiteral("Nome"), new DbEdit(f->dsProdutos.get(), QStringLiteral("Nome")));
        layout->addRow(QStringLiteral("Preço"), new DbEdit(f->dsProdutos.get(), QStringLiteral("Preco")));
        layout->addRow(
            QStringLiteral("Validade"),
            new DbMaskEdit(f->dsProdutos.get(), QStringLiteral("Validade"), QStringLiteral("99/99/9999;_")));
        auto *ativo = new DbCheckBox(QStringLiteral("Ativo"), f->dsProdutos.get(), QStringLiteral("StAtivo"));
        ativo->setValueChecked(QStringLiteral("S"));
        ativo->setValueUnchecked(QStringLiteral("N"));
        layout->addRow(QString(), ativo);
        auto *tipo = new DbComboBox(f->dsProdutos.get(), QStringLiteral("CdTipo"));
        tipo->addItem(QStringLiteral("Ingrediente"), QStringLiteral("ING"));
        tipo->addItem(QStringLiteral("Produto final"), QStringLiteral("FIN"));
        tipo->refresh();
        layout->addRow(QStringLiteral("Tipo"), tipo);
        auto *grupo = new DbLookupComboBox;
        grupo->bind(f->dsProdutos.get(), QStringLiteral("IdGrupo"));
        grupo->setList(f->dsGrupos.get(), QStringLiteral("IdGrupo"), QStringLiteral("NomeGrupo"));
        layout->addRow(QStringLiteral("Grupo"), grupo);
        auto *obs = new DbMemo(f->dsProdutos.get(), QStringLiteral("Obs"));
        obs->setFixedHeight(50);
        layout->addRow(QStringLiteral("Observação"), obs);
        auto *foto = new DbImage(f->dsProdutos.get(), QStringLiteral("Foto"));
        foto->setFixedSize(100, 60);
        layout->addRow(QStringLiteral("Foto"), foto);
        auto *grid = new DbGrid(f->dsProdutos.get());
        grid->setColumns({{"IdProduto", {}, 0}, {"Nome", {}, 0}, {"Preco", {}, 0}, {"Validade", {}, 0}});
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setMinimumHeight(110);
        layout->addRow(grid);
        window->resize(420, 480);
        QVERIFY(showActive(window.get()));

        f->produtos->edit();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        QVERIFY(foto->setImage(image, "PNG"));
        f->produtos->post();
        f->produtos->next();
        f->produtos->prior();
        AjustarColunasGrade(grid);
        const QPixmap shot = window->grab();
        QVERIFY(!shot.isNull());
        QVERIFY(!testlib::salvarCaptura(shot, QStringLiteral("widgets-form.png")).isEmpty());
        HabilitarControles(window.get(), false);
        QVERIFY(!testlib::salvarCaptura(window->grab(), QStringLiteral("widgets-form-disabled.png")).isEmpty());
    }
};

VALTRIX_TEST(TestDbGrid)
#include "tst_DbGrid.moc"
