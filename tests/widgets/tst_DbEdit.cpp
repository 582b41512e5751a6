#include "TestMain.h"

#include "WidgetsFixture.h"
#include "db/Field.h"
#include "widgets/DbEdit.h"
#include "widgets/DbMemo.h"

#include <QVBoxLayout>

using namespace widgets;

// Edit boxes and memos on the product catalogue: what they show, how typing edits the record and
// when what was typed reaches the field.
class TestDbEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetsFixture> f;
    std::unique_ptr<QWidget> window;
    DbEdit *edit = nullptr;  // the box under test
    DbEdit *other = nullptr; // somewhere to go when leaving it

    void form(const QString &fieldName)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new DbEdit(f->dsProdutos.get(), fieldName);
        other = new DbEdit(f->dsProdutos.get(), QStringLiteral("IdProduto"));
        layout->addWidget(edit);
        layout->addWidget(other);
        QVERIFY(showActive(window.get()));
        other->setFocus();
    }

    void typeInto(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

private slots:
    void init() { f = std::make_unique<WidgetsFixture>(); }
    void cleanup()
    {
        window.reset();
        f.reset();
    }

    void showsCurrentRecordAndFollowsScrolling()
    {
        form(QStringLiteral("Preco"));
        auto *nome = new DbEdit(f->dsProdutos.get(), QStringLiteral("Nome"), window.get());
        QCOMPARE(nome->text(), QStringLiteral("Coxinha"));
        QCOMPARE(nome->maxLength(), 10);
        QCOMPARE(edit->text(), QStringLiteral("4,50"));
        f->produtos->next();
        QCOMPARE(nome->text(), QStringLiteral("Suco"));
        // Display format outside the box, plain value inside it.
        QCOMPARE(edit->text(), QStringLiteral("1.234,50"));
        edit->setFocus();
        // The plain value, without grouping (the trailing zero is the field's business).
        QVERIFY2(edit->text().startsWith(QStringLiteral("1234,5")), qPrintable(edit->text()));
        other->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("1.234,50"));
        f->produtos->last();
        QCOMPARE(nome->text(), QStringLiteral("Bolo"));
        // A disabled data source blanks its widgets, as a closed dataset does.
        f->dsProdutos->setEnabled(false);
        QCOMPARE(nome->text(), QString());
        QVERIFY(nome->isReadOnly());
        f->dsProdutos->setEnabled(true);
        QCOMPARE(nome->text(), QStringLiteral("Bolo"));
        f->produtos->close();
        QCOMPARE(nome->text(), QString());
        QVERIFY(nome->isReadOnly());
    }

    void typingEditsAndLeavingWrites_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("inteiro") << "IdGrupo"
                                 << "42" << QVariant(42);
        QTest::newRow("dinheiro") << "Preco"
                                  << "1234,56" << QVariant::fromValue(Money::fromString("1234.56"));
        QTest::newRow("ponto do teclado numérico") << "Preco"
                                                   << "7.5" << QVariant::fromValue(Money::fromString("7.5"));
        QTest::newRow("letras num número") << "IdGrupo"
                                           << "1a2" << QVariant(12);
        QTest::newRow("data") << "Validade"
                              << "31/12/2026" << QVariant(QDate(2026, 12, 31));
        QTest::newRow("texto no limite") << "Nome"
                                         << "Pastel de forno" << QVariant(QStringLiteral("Pastel de "));
        QTest::newRow("texto apagado fica nulo") << "Obs"
                                                 << "" << QVariant();
    }

    void typingEditsAndLeavingWrites()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        form(fieldName);
        db::Field *field = f->produtos->fieldByName(fieldName);
        const QVariant before = field->value();

        typeInto(edit, typed);
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(field->value(), before); // nothing written while the user is still in the box

        other->setFocus();
        QVERIFY(f->errors.isEmpty());
        if (expected.isValid())
            QCOMPARE(field->value(), expected);
        else
            QVERIFY(field->isNull());
        f->produtos->post();
        QCOMPARE(f->produtos->recordStatus(), db::RecordStatus::Modified);
    }

    void enterWritesAndEscapeDrops()
    {
        form(QStringLiteral("Nome"));
        typeInto(edit, QStringLiteral("Pastel"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f->field("Nome")->asString(), QStringLiteral("Pastel"));
        QVERIFY(edit->hasFocus());

        QTest::keyClicks(edit, QStringLiteral("ao"));
        QCOMPARE(edit->text(), QStringLiteral("Pastelao"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("Pastel"));
        other->setFocus();
        QCOMPARE(f->field("Nome")->asString(), QStringLiteral("Pastel"));

        // A post from elsewhere (the toolbar) takes what the box holds.
        typeInto(edit, QStringLiteral("Empada"));
        f->produtos->post();
        QCOMPARE(f->field("Nome")->asString(), QStringLiteral("Empada"));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Browse);
    }

    void badValueKeepsTheUserInTheBox()
    {
        form(QStringLiteral("Validade"));
        typeInto(edit, QStringLiteral("31/02/2026"));
        other->setFocus();
        QCOMPARE(f->errors.size(), 1);
        QVERIFY2(f->errors[0].contains(QStringLiteral("31/02/2026")), qPrintable(f->errors[0]));
        QVERIFY(edit->hasFocus());
        QCOMPARE(f->field("Validade")->value(), QVariant(QDate(2026, 12, 1)));
        QCOMPARE(edit->text(), QStringLiteral("31/02/2026"));
        // Saving from the toolbar meets the same refusal and leaves the record in edit.
        QVERIFY_THROWS_EXCEPTION(Exception, f->produtos->post());
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        typeInto(edit, QStringLiteral("28/02/2026"));
        f->produtos->post();
        QCOMPARE(f->field("Validade")->value(), QVariant(QDate(2026, 2, 28)));
    }

    void readOnlyWhileBrowsing_data()
    {
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<bool>("browsingReadOnly");
        QTest::newRow("caixa só leitura ao navegar") << true << true;
        QTest::newRow("fonte sem edição automática") << false << false;
    }

    void readOnlyWhileBrowsing()
    {
        QFETCH(bool, autoEdit);
        QFETCH(bool, browsingReadOnly);
        f->dsProdutos->setAutoEdit(autoEdit);
        form(QStringLiteral("Nome"));
        edit->setReadOnlyWhileBrowsing(browsingReadOnly);
        QVERIFY(edit->isReadOnly());
        typeInto(edit, QStringLiteral("xyz"));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Browse);
        QCOMPARE(edit->text(), QStringLiteral("Coxinha"));

        f->produtos->edit(); // the toolbar's "Alterar"
        QVERIFY(!edit->isReadOnly());
        typeInto(edit, QStringLiteral("Quibe"));
        other->setFocus();
        QCOMPARE(f->field("Nome")->asString(), QStringLiteral("Quibe"));
        f->produtos->cancel();
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->text(), QStringLiteral("Coxinha"));
    }

    // Times of day are whole minutes typed and shown as H:MM through the field's own text hooks.
    void fieldTextHooksDecideTheText()
    {
        db::Field *grupo = f->field("IdGrupo");
        grupo->onGetText = [](const db::Field &field, bool) {
            const int minutes = field.asInteger();
            return field.isNull()
                       ? QString()
                       : QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        };
        grupo->onSetText = [](db::Field &field, const QString &text) {
            const QStringList parts = text.split(QLatin1Char(':'));
            field.setValue(parts.value(0).toInt() * 60 + parts.value(1).toInt());
        };
        form(QStringLiteral("IdGrupo"));
        QCOMPARE(edit->text(), QStringLiteral("0:01"));
        typeInto(edit, QStringLiteral("7:30"));
        other->setFocus();
        QCOMPARE(grupo->value(), QVariant(450));
        QCOMPARE(edit->text(), QStringLiteral("7:30"));
    }

    void readOnlyFieldsAreNeverTyped()
    {
        form(QStringLiteral("Nome"));
        f->field("Nome")->setReadOnly(true);
        f->produtos->edit();
        QVERIFY(edit->isReadOnly());
        typeInto(edit, QStringLiteral("x"));
        other->setFocus();
        QCOMPARE(f->field("Nome")->asString(), QStringLiteral("Coxinha"));
    }

    void maskedEditStoresWithOrWithoutLiterals_data()
    {
        QTest::addColumn<bool>("literals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("com literais") << true << "12345678"
                                      << "12345-678";
        QTest::newRow("sem literais") << false << "12345678"
                                      << "12345678";
        QTest::newRow("parte opcional vazia") << true << "12345"
                                              << "12345-";
    }

    void maskedEditStoresWithOrWithoutLiterals()
    {
        QFETCH(bool, literals);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        form(QStringLiteral("IdProduto"));
        auto *cep = new DbMaskEdit(f->dsProdutos.get(), QStringLiteral("Obs"), QStringLiteral("99999-000; "),
                                   window.get());
        cep->setSaveLiterals(literals);
        cep->show();
        cep->setFocus();
        QTest::keyClick(cep, Qt::Key_Home);
        QTest::keyClicks(cep, typed);
        other->setFocus();
        QCOMPARE(f->field("Obs")->asString(), expected);
    }

    void memoWritesWhenLeft()
    {
        form(QStringLiteral("Nome"));
        auto *memo = new DbMemo(f->dsProdutos.get(), QStringLiteral("Obs"), window.get());
        memo->show();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Frita na hora"));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("Com catupiry e muito mais recheio"));
        QCOMPARE(f->produtos->state(), db::DataSet::State::Edit);
        QCOMPARE(memo->toPlainText().size(), 40); // the field's size
        other->setFocus();
        QCOMPARE(f->field("Obs")->asString(), QStringLiteral("Frita na hora\nCom catupiry e muito mais "));
        f->produtos->next();
        QCOMPARE(memo->toPlainText(), QString());
    }
};

VALTRIX_TEST(TestDbEdit)
#include "tst_DbEdit.moc"
