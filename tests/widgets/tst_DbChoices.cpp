#include "TestMain.h"

#include "WidgetsFixture.h"
#include "db/Field.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbComboBox.h"
#include "widgets/DbImage.h"
#include "widgets/DbLookupComboBox.h"

#include <QBuffer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace widgets;

// The widgets that choose a value: check box, fixed combo, lookup combo, and the picture.
class TestDbChoices : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetsFixture> f;
    std::unique_ptr<QWidget> window;

    QVBoxLayout *form()
    {
        window = std::make_unique<QWidget>();
        return new QVBoxLayout(window.get());
    }

    static QByteArray png(const QColor &color)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private slots:
    void init() { f = std::make_unique<WidgetsFixture>(); }
    void cleanup()
    {
        window.reset();
        f.reset();
    }

    void checkBoxWritesItsValues()
    {
        auto *layout = form();
        auto *ativo = new DbCheckBox(QStringLiteral("Ativo"), f->dsProdutos.get(), QStringLiteral("StAtivo"));
        ativo->setValueChecked(QStringLiteral("S"));
        ativo->setValueUnchecked(QStringLiteral("N"));
        layout->addWidget(ativo);
        QVERIFY(showActive(window.get()));
        QVERIFY(ativo->isChecked());
        f->produtos->next();
        QVERIFY(!ativo->isChecked());

        QTest::mouseClick(ativo, Qt::LeftButton);
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(f->field("StAtivo")->asString(), QStringLiteral("S"));
        ativo->setFocus();
        QTest::keyClick(ativo, Qt::Key_Space);
        QCOMPARE(f->field("StAtivo")->asString(), QStringLiteral("N"));
        f->produtos->cancel();
        QVERIFY(!ativo->isChecked());

        // Without an automatic edit a click while browsing changes nothing.
        f->dsProdutos->setAutoEdit(false);
        QTest::mouseClick(ativo, Qt::LeftButton);
        QVERIFY(!ativo->isChecked());
        QCOMPARE(f->produtos->state(), db::DataSet::State::Browse);
    }

    void comboWritesTheItemsData()
    {
        auto *layout = form();
        auto *tipo = new DbComboBox(f->dsProdutos.get(), QStringLiteral("CdTipo"));
        tipo->addItem(QStringLiteral("Ingrediente"), QStringLiteral("ING"));
        tipo->addItem(QStringLiteral("Produto final"), QStringLiteral("FIN"));
        tipo->addItem(QStringLiteral("Preparado"), QStringLiteral("PRE"));
        tipo->refresh();
        layout->addWidget(tipo);
        QVERIFY(showActive(window.get()));
        QCOMPARE(tipo->currentText(), QStringLiteral("Produto final"));
        f->produtos->next(); // COM is no item
        QCOMPARE(tipo->currentIndex(), -1);
        f->produtos->next();
        QCOMPARE(tipo->currentText(), QStringLiteral("Preparado"));

        tipo->setFocus();
        QTest::keyClick(tipo, Qt::Key_Up);
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(f->field("CdTipo")->asString(), QStringLiteral("FIN"));
        f->produtos->cancel();

        tipo->setReadOnlyWhileBrowsing(true);
        QTest::keyClick(tipo, Qt::Key_Up);
        QCOMPARE(f->produtos->state(), db::DataSet::State::Browse);
        QCOMPARE(tipo->currentText(), QStringLiteral("Preparado"));
    }

    void editableComboWritesWhatWasTyped()
    {
        auto *layout = form();
        auto *tipo = new DbComboBox(f->dsProdutos.get(), QStringLiteral("CdTipo"));
        tipo->addItems({QStringLiteral("FIN"), QStringLiteral("PRE")});
        tipo->setTypingAllowed(true);
        auto *other = new DbComboBox(f->dsProdutos.get(), QStringLiteral("StAtivo"));
        layout->addWidget(tipo);
        layout->addWidget(other);
        QVERIFY(showActive(window.get()));
        QCOMPARE(tipo->currentText(), QStringLiteral("FIN"));
        f->produtos->next();
        QCOMPARE(tipo->currentText(), QStringLiteral("COM")); // no item, shown as typed

        tipo->setFocus();
        tipo->lineEdit()->selectAll();
        QTest::keyClicks(tipo->lineEdit(), QStringLiteral("ING"));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(f->field("CdTipo")->asString(), QStringLiteral("COM"));
        other->setFocus();
        QCOMPARE(f->field("CdTipo")->asString(), QStringLiteral("ING"));
    }

    void lookupComboWritesTheKey()
    {
        auto *layout = form();
        auto *grupo = new DbLookupComboBox;
        grupo->bind(f->dsProdutos.get(), QStringLiteral("IdGrupo"));
        grupo->setList(f->dsGrupos.get(), QStringLiteral("IdGrupo"), QStringLiteral("NomeGrupo"));
        layout->addWidget(grupo);
        QVERIFY(showActive(window.get()));
        // The list is sorted by name: Bebidas, Doces, Lanches.
        QCOMPARE(grupo->count(), 3);
        QCOMPARE(grupo->currentText(), QStringLiteral("Lanches"));
        f->produtos->next();
        QCOMPARE(grupo->currentText(), QStringLiteral("Bebidas"));

        QSignalSpy chosen(grupo, &DbLookupComboBox::chosen);
        grupo->setFocus();
        QTest::keyClick(grupo, Qt::Key_Down);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(f->field("IdGrupo")->value(), QVariant(3));
        QCOMPARE(grupo->currentText(), QStringLiteral("Doces"));
        // The list stands on the chosen row, for handlers that copy more of it.
        QCOMPARE(f->grupos->fieldByName(QStringLiteral("NomeGrupo"))->asString(), QStringLiteral("Doces"));

        QTest::keyClick(grupo, Qt::Key_Delete);
        QVERIFY(f->field("IdGrupo")->isNull());
        QCOMPARE(grupo->currentIndex(), -1);
        f->produtos->post();

        // A key the list does not have shows nothing; the list's rows changing shows it again.
        f->produtos->first();
        f->produtos->edit();
        f->field("IdGrupo")->setValue(4);
        QCOMPARE(grupo->currentIndex(), -1);
        f->connection->execute(QStringLiteral("INSERT INTO TbGrupo VALUES (4, 'Salgados')"));
        f->grupos->requery();
        QCOMPARE(grupo->currentText(), QStringLiteral("Salgados"));
    }

    void lookupComboWithSeveralColumns()
    {
        auto *layout = form();
        auto *grupo = new DbLookupComboBox;
        grupo->bind(f->dsProdutos.get(), QStringLiteral("IdGrupo"));
        grupo->setList(f->dsGrupos.get(), QStringLiteral("IdGrupo"), QStringLiteral("NomeGrupo;IdGrupo"));
        layout->addWidget(grupo);
        QVERIFY(showActive(window.get()));
        QCOMPARE(grupo->model()->columnCount(), 2);
        QCOMPARE(grupo->currentText(), QStringLiteral("Lanches"));
        QCOMPARE(grupo->keyValue(), QVariant(1));
    }

    void imageShowsAndWritesThePicture()
    {
        auto *layout = form();
        auto *foto = new DbImage(f->dsProdutos.get(), QStringLiteral("Foto"));
        layout->addWidget(foto);
        QVERIFY(showActive(window.get()));
        QVERIFY(foto->image().isNull());

        QVERIFY(foto->setImageData(png(Qt::red)));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(foto->image().size(), QSize(8, 6));
        QCOMPARE(foto->image().pixelColor(1, 1), QColor(Qt::red));
        f->produtos->post();
        f->produtos->next();
        QVERIFY(foto->image().isNull());
        f->produtos->prior();
        QCOMPARE(foto->image().pixelColor(1, 1), QColor(Qt::red));

        // Photos are JPEG files.
        QImage blue(30, 20, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(foto->setImage(blue));
        QVERIFY(f->field("Foto")->asBytes().startsWith("\xFF\xD8"));
        QCOMPARE(foto->image().size(), QSize(30, 20));
        f->produtos->cancel();

        QVERIFY_THROWS_EXCEPTION(Exception, foto->setImageData("não é imagem"));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Browse);

        foto->setFocus();
        QTest::keyClick(foto, Qt::Key_Delete);
        QVERIFY(f->field("Foto")->isNull());
        QVERIFY(foto->image().isNull());

        f->dsProdutos->setAutoEdit(false);
        f->produtos->cancel();
        QVERIFY(!foto->setImageData(png(Qt::blue)));
        QCOMPARE(foto->image().pixelColor(1, 1), QColor(Qt::red));
    }
};

VALTRIX_TEST(TestDbChoices)
#include "tst_DbChoices.moc"
