#include "TestMain.h"

#include "Comum/Excecoes.h"
#include "OdbcFixture.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/DataSource.h"

#include <QSignalSpy>

using namespace db;

// Datasets over a small catalogue in a SQLite database reached through ODBC.
class TestDataSet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    QStringList m_log;

    std::unique_ptr<DataSet> produtos(const QString &where = {})
    {
        auto ds = std::make_unique<DataSet>(m_conn.get());
        ds->setSql("SELECT IdProduto, Nome, Preco, IdGrupo FROM TbProduto " + where + " ORDER BY IdProduto");
        Field *id = ds->addField("IdProduto", FieldType::Integer);
        id->setDisplayLabel("Código");
        Field *nome = ds->addField("Nome", FieldType::String, 10);
        nome->setDisplayLabel("Nome do produto");
        nome->setRequired(true);
        Field *preco = ds->addField("Preco", FieldType::Bcd, 2);
        preco->setDisplayFormat(",0.00");
        ds->addField("IdGrupo", FieldType::Integer);
        ds->addCalculatedField("Calc_Dobro", FieldType::Bcd, 2);
        ds->onCalcFields = [](DataSet &d) {
            d.fieldByName("Calc_Dobro")->setValue(QVariant::fromValue(d.fieldByName("Preco")->asMoney() * 2));
        };
        return ds;
    }

    void logEvents(DataSet &ds)
    {
        auto log = [this](const char *name) { return [this, name](DataSet &) { m_log << name; }; };
        ds.beforeInsert = log("beforeInsert");
        ds.onNewRecord = log("newRecord");
        ds.afterInsert = log("afterInsert");
        ds.beforeEdit = log("beforeEdit");
        ds.afterEdit = log("afterEdit");
        ds.beforePost = log("beforePost");
        ds.afterPost = log("afterPost");
        ds.beforeCancel = log("beforeCancel");
        ds.afterCancel = log("afterCancel");
        ds.beforeDelete = log("beforeDelete");
        ds.afterDelete = log("afterDelete");
        ds.beforeOpen = log("beforeOpen");
        ds.afterOpen = log("afterOpen");
        ds.beforeClose = log("beforeClose");
        ds.beforeScroll = log("beforeScroll");
        ds.afterScroll = log("afterScroll");
        ds.afterClose = log("afterClose");
    }

private slots:
    void init()
    {
        m_log.clear();
        m_conn = std::make_unique<Connection>();
        OPEN_SQLITE(*m_conn, m_dir);
        m_conn->execute("DROP TABLE IF EXISTS TbProduto");
        m_conn->execute("DROP TABLE IF EXISTS TbGrupo");
        m_conn->execute("CREATE TABLE TbGrupo (IdGrupo INTEGER PRIMARY KEY, NomeGrupo VARCHAR(30))");
        m_conn->execute("CREATE TABLE TbProduto (IdProduto INTEGER PRIMARY KEY, Nome VARCHAR(10), "
                        "Preco DECIMAL(12,2), IdGrupo INTEGER)");
        m_conn->execute("INSERT INTO TbGrupo VALUES (1, 'Lanches')");
        m_conn->execute("INSERT INTO TbGrupo VALUES (2, 'Bebidas')");
        m_conn->execute("INSERT INTO TbGrupo VALUES (3, 'Vazio')");
        m_conn->execute("INSERT INTO TbProduto VALUES (1, 'Coxinha', 4.5, 1)");
        m_conn->execute("INSERT INTO TbProduto VALUES (2, 'Suco', 6.25, 2)");
        m_conn->execute("INSERT INTO TbProduto VALUES (3, 'bolo', 1234.5, 1)");
        m_conn->execute("INSERT INTO TbProduto VALUES (4, 'Água', NULL, 2)");
    }

    void cleanup() { m_conn.reset(); }

    void openReadsTypedFields()
    {
        auto ds = produtos();
        ds->open();
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(ds->recNo(), 1);
        QVERIFY(ds->bof());
        QCOMPARE(ds->fieldByName("idproduto")->value(), QVariant(1));
        QCOMPARE(ds->fieldByName("Preco")->asMoney(), Money::fromString("4.5"));
        ds->last();
        QVERIFY(ds->eof());
        QVERIFY(ds->fieldByName("Preco")->isNull());
        QCOMPARE(ds->fieldByName("Preco")->displayText(), QString());
        ds->prior();
        QCOMPARE(ds->fieldByName("Preco")->displayText(), QString("1.234,50"));
        QCOMPARE(ds->fieldByName("Calc_Dobro")->asMoney(), Money::fromString("2469"));
        QCOMPARE(ds->fieldByName("Calc_Dobro")->text(), QString("2469")); // no format: the general form
        QCOMPARE(ds->fieldByName("Preco")->text(), QString("1234,5"));
        QCOMPARE(ds->fieldByName("IdProduto")->displayLabel(), QString("Código"));

        int visited = 0;
        for (ds->first(); !ds->eof(); ds->next())
            ++visited;
        QCOMPARE(visited, 4);
        QVERIFY_THROWS_EXCEPTION(Exception, ds->fieldByName("NaoExiste"));

        // Without declared fields one field is made for every column.
        DataSet plain(m_conn.get());
        plain.setSql("SELECT NomeGrupo, IdGrupo FROM TbGrupo WHERE IdGrupo = :IdGrupo");
        plain.parameters().setValue("IdGrupo", 2);
        plain.open();
        QCOMPARE(plain.fieldCount(), 2);
        QCOMPARE(plain.field(0)->name(), QString("NomeGrupo"));
        QCOMPARE(plain.field(0)->asString(), QString("Bebidas"));
        Field *kept = plain.field(0);
        plain.requery();
        QCOMPARE(plain.field(0), kept); // the same columns keep their fields
    }

    void declaredFieldMissingFromTheResult()
    {
        DataSet ds(m_conn.get());
        ds.setSql("SELECT IdGrupo FROM TbGrupo");
        ds.addField("NomeGrupo", FieldType::String, 30);
        QVERIFY_THROWS_EXCEPTION(Exception, ds.open());
        QVERIFY(!ds.isActive());
    }

    void eventsInOrder()
    {
        auto ds = produtos();
        logEvents(*ds);
        ds->open();
        ds->append();
        ds->fieldByName("IdProduto")->setValue(10);
        ds->fieldByName("Nome")->setValue("Pastel");
        ds->post();
        ds->edit();
        ds->fieldByName("Nome")->setValue("Pastelão");
        ds->cancel();
        ds->remove();
        ds->close();
        const QStringList expected{"beforeOpen",   "afterOpen",   "afterScroll",  "beforeInsert",
                                   "beforeScroll", "newRecord",   "afterInsert",  "afterScroll",
                                   "beforePost",   "afterPost",   "beforeEdit",   "afterEdit",
                                   "beforeCancel", "afterCancel", "beforeDelete", "beforeScroll",
                                   "afterDelete",  "afterScroll", "beforeClose",  "afterClose"};
        QCOMPARE(m_log, expected);
    }

    void refusedPostKeepsTheEdit()
    {
        auto ds = produtos();
        ds->open();
        ds->beforePost = [](DataSet &) { throw Exception("recusado"); };
        ds->edit();
        ds->fieldByName("Nome")->setValue("Outro");
        QVERIFY_THROWS_EXCEPTION(Exception, ds->post());
        QCOMPARE(ds->state(), DataSet::State::Edit);
        QCOMPARE(ds->fieldByName("Nome")->asString(), QString("Outro"));
        ds->cancel();
        QCOMPARE(ds->fieldByName("Nome")->asString(), QString("Coxinha"));
        QCOMPARE(ds->recordStatus(), RecordStatus::Unmodified);
    }

    void requiredFieldsAreChecked()
    {
        auto ds = produtos();
        ds->open();
        ds->append();
        try {
            ds->post();
            QFAIL("posted without the required name");
        } catch (const ECampoPreenchimentoInvalido &e) {
            QCOMPARE(e.message(), QString("O campo Nome do produto não foi informado.\r\n"));
        }
        QCOMPARE(ds->state(), DataSet::State::Insert);
    }

    void valuesAreCheckedOnTheWayIn()
    {
        auto ds = produtos();
        ds->open();
        Field *nome = ds->fieldByName("Nome");
        QVERIFY_THROWS_EXCEPTION(Exception, nome->setValue("x")); // browse state
        ds->edit();
        nome->setValue("Um nome longo demais");
        QCOMPARE(nome->asString(), QString("Um nome lo")); // cut to the size
        QVERIFY_THROWS_EXCEPTION(Exception, ds->fieldByName("Calc_Dobro")->setValue(1));
        QVERIFY_THROWS_EXCEPTION(Exception, ds->fieldByName("IdGrupo")->setValue("abc"));
        ds->fieldByName("Preco")->setText("12,345");
        ds->fieldByName("Preco")->cutToDecimals();
        QCOMPARE(ds->fieldByName("Preco")->asMoney(), Money::fromString("12.34"));
        ds->fieldByName("Preco")->setValue(-12.349);
        ds->fieldByName("Preco")->cutToDecimals();
        QCOMPARE(ds->fieldByName("Preco")->displayText(), QString("-12,34"));
        ds->fieldByName("Preco")->setText("10,5");
        QCOMPARE(ds->fieldByName("Preco")->asMoney(), Money::fromString("10.5"));
        QCOMPARE(ds->fieldByName("Calc_Dobro")->asMoney(), Money::fromString("21")); // recalculated at once
        ds->fieldByName("IdGrupo")->setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(Exception, ds->fieldByName("IdGrupo")->setValue(2));
        ds->fieldByName("Nome")->onValidate = [](Field &f) {
            if (f.asString() == "Proibido")
                throw Exception("nome proibido");
        };
        QVERIFY_THROWS_EXCEPTION(Exception, nome->setValue("Proibido"));
        QCOMPARE(nome->asString(), QString("Um nome lo"));
    }

    void oldValuesAndRecordStatus()
    {
        auto ds = produtos();
        ds->open();
        ds->edit();
        ds->fieldByName("Nome")->setValue("Coxa");
        QCOMPARE(ds->fieldByName("Nome")->oldValue(), QVariant("Coxinha"));
        ds->post();
        QCOMPARE(ds->recordStatus(), RecordStatus::Modified);
        ds->edit();
        ds->fieldByName("Nome")->setValue("Coxona");
        ds->post();
        QCOMPARE(ds->fieldByName("Nome")->oldValue(), QVariant("Coxinha")); // as read from the server

        ds->append();
        ds->fieldByName("IdProduto")->setValue(9);
        ds->fieldByName("Nome")->setValue("Novo");
        QVERIFY(ds->fieldByName("Nome")->oldValue().isNull());
        ds->post();
        QCOMPARE(ds->recordStatus(), RecordStatus::New);

        QVERIFY(ds->locate("IdProduto", 2));
        ds->remove();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(ds->fieldByName("IdProduto")->asInteger(), 3); // the next row became current
        QVERIFY(ds->updatesPending());

        // The owner walks the changes, then takes them as sent.
        QStringList seen;
        for (int row = 0; row < ds->recordCount(); ++row)
            seen << QString::number(int(ds->statusAt(row)));
        QCOMPARE(seen.join(','), QString("2,0,0,1")); // modified, -, -, new (the deleted row is hidden)
        ds->commitUpdates();
        QVERIFY(!ds->updatesPending());
        QCOMPARE(ds->fieldByName("Nome")->oldValue(), ds->fieldByName("Nome")->value());
    }

    void cancelUpdatesRestoresTheRowsAsRead()
    {
        auto ds = produtos();
        ds->open();
        ds->edit();
        ds->fieldByName("Preco")->setValue(QVariant::fromValue(Money::fromInt(99)));
        ds->post();
        ds->next();
        ds->remove();
        ds->append();
        ds->fieldByName("IdProduto")->setValue(50);
        ds->fieldByName("Nome")->setValue("X");
        ds->post();
        ds->cancelUpdates();
        QCOMPARE(ds->recordCount(), 4);
        QVERIFY(ds->locate("IdProduto", 1));
        QCOMPARE(ds->fieldByName("Preco")->asMoney(), Money::fromString("4.5"));
        QCOMPARE(ds->fieldByName("Calc_Dobro")->asMoney(), Money::fromString("9"));
        QVERIFY(ds->locate("IdProduto", 2));
        QVERIFY(!ds->locate("IdProduto", 50));
    }

    void insertCancelAndDeleteOfNewRows()
    {
        auto ds = produtos();
        ds->open();
        ds->next();
        ds->insert();
        QCOMPARE(ds->recNo(), 2);
        QCOMPARE(ds->recordCount(), 5);
        ds->cancel();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(ds->fieldByName("IdProduto")->asInteger(), 2);
        ds->append();
        ds->fieldByName("Nome")->setValue("Y");
        ds->post();
        ds->remove(); // a new row just goes
        QVERIFY(!ds->updatesPending());

        DataSet empty(m_conn.get());
        empty.setSql("SELECT * FROM TbProduto WHERE 1 = 0");
        empty.open();
        QVERIFY(empty.isEmpty() && empty.bof() && empty.eof());
        QVERIFY_THROWS_EXCEPTION(Exception, empty.remove());
        empty.edit(); // an empty dataset starts an insert
        QCOMPARE(empty.state(), DataSet::State::Insert);
    }

    void navigationPostsPendingChanges()
    {
        auto ds = produtos();
        ds->open();
        ds->edit();
        ds->fieldByName("Nome")->setValue("Mudou");
        ds->next();
        QCOMPARE(ds->state(), DataSet::State::Browse);
        ds->first();
        QCOMPARE(ds->fieldByName("Nome")->asString(), QString("Mudou"));
        ds->edit(); // nothing changed: moving cancels
        ds->next();
        QCOMPARE(ds->statusAt(1), RecordStatus::Unmodified);
    }

    void bookmarksAndLocate()
    {
        auto ds = produtos();
        ds->open();
        ds->setRecNo(3);
        const DataSet::Bookmark b = ds->bookmark();
        ds->first();
        QVERIFY(ds->bookmarkValid(b));
        ds->gotoBookmark(b);
        QCOMPARE(ds->fieldByName("Nome")->asString(), QString("bolo"));
        ds->requery();
        QVERIFY(ds->bookmarkValid(b)); // the same place after reading again
        ds->gotoBookmark(b);
        QCOMPARE(ds->fieldByName("Nome")->asString(), QString("bolo"));

        QVERIFY(!ds->locate("Nome", "BOLO"));
        QVERIFY(ds->locate("Nome", "BOLO", DataSet::CaseInsensitive));
        QVERIFY(ds->locate("Nome", "su", DataSet::CaseInsensitive | DataSet::PartialKey));
        QCOMPARE(ds->fieldByName("IdProduto")->asInteger(), 2);
        QVERIFY(ds->locate("IdGrupo;Nome", QVariantList{1, "Coxinha"}));
        QCOMPARE(ds->recNo(), 1);
        QVERIFY(ds->locate("Preco", QVariant()));
        QCOMPARE(ds->fieldByName("IdProduto")->asInteger(), 4);
        QVERIFY(ds->locate("Preco", "1234.50"));
        QVERIFY(!ds->locate("IdProduto", 99));
        QCOMPARE(ds->fieldByName("IdProduto")->asInteger(), 3); // a miss does not move
        QCOMPARE(ds->lookup("IdProduto", 2, "Nome"), QVariant("Suco"));
        QCOMPARE(ds->recNo(), 3);
    }

    void localFilterAndSort_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("ids");
        QTest::newRow("none") << ""
                              << ""
                              << "1,2,3,4";
        QTest::newRow("descending") << ""
                                    << "Preco DESC"
                                    << "3,2,1,4";
        QTest::newRow("ascending, nulls first") << ""
                                                << "Preco "
                                                << "4,1,2,3";
        QTest::newRow("two keys") << ""
                                  << "IdGrupo DESC, Nome"
                                  << "4,2,3,1";
        QTest::newRow("text, any case") << "Nome = 'SUCO'"
                                        << ""
                                        << "2";
        QTest::newRow("like and or") << "Nome LIKE 'C%' OR Preco >= 100"
                                     << ""
                                     << "1,3";
        QTest::newRow("and, not, null") << "IdGrupo = 2 AND NOT Preco IS NULL"
                                        << ""
                                        << "2";
        QTest::newRow("is null") << "Preco IS NULL"
                                 << ""
                                 << "4";
        QTest::newRow("decimal constant") << "Preco < 6.26 AND Preco > 6.24"
                                          << ""
                                          << "2";
        QTest::newRow("filter and sort") << "IdGrupo = 1"
                                         << "IdProduto DESC"
                                         << "3,1";
        QTest::newRow("text in Portuguese order") << ""
                                                  << "Nome"
                                                  << "4,3,1,2";
        QTest::newRow("quote inside") << "Nome <> 'D''Ávila'"
                                      << ""
                                      << "1,2,3,4";
    }

    void localFilterAndSort()
    {
        QFETCH(QString, filter);
        QFETCH(QString, sort);
        QFETCH(QString, ids);
        auto ds = produtos();
        ds->open();
        ds->setFilter(filter);
        ds->setFiltered(true);
        ds->setSort(sort);
        QStringList seen;
        for (ds->first(); !ds->eof(); ds->next())
            seen << ds->fieldByName("IdProduto")->asString();
        QCOMPARE(seen.join(','), ids);
    }

    void badFilterIsRefused()
    {
        auto ds = produtos();
        ds->open();
        QVERIFY_THROWS_EXCEPTION(Exception, ds->setFilter("Nome = "));
        QVERIFY_THROWS_EXCEPTION(Exception, ds->setSort("NaoExiste DESC"));
        QCOMPARE(ds->sort(), QString());
        QCOMPARE(ds->recordCount(), 4);
    }

    void inMemoryTable()
    {
        DataSet mem;
        QVERIFY_THROWS_EXCEPTION(Exception, mem.createDataSet());
        mem.addField("Matricula", FieldType::String, 10);
        mem.addField("Saldo", FieldType::Bcd, 2);
        mem.createDataSet();
        QVERIFY(mem.isEmpty());
        for (int i = 1; i <= 3; ++i) {
            mem.append();
            mem.fieldByName("Matricula")->setValue(QString::number(i));
            mem.fieldByName("Saldo")->setText(QString("%1,5").arg(i));
            mem.post();
        }
        mem.setSort("Saldo DESC");
        mem.first();
        QCOMPARE(mem.fieldByName("Matricula")->asString(), QString("3"));
        QCOMPARE(mem.recordCount(), 3);
    }

    // Rows in hand (a file's) open like a query's: fields from the columns, values converted, the
    // same fields kept when the same columns come again, and the rows edited as any others.
    void openRowsInHand()
    {
        ResultSet rs;
        rs.columns = {{"Id", FieldType::Integer, 0}, {"Nome", FieldType::String, 5}};
        rs.rows = {{QString("2"), QString("Beto")}, {1, QVariant()}};
        DataSet mem;
        int abertos = 0;
        mem.afterOpen = [&abertos](DataSet &) { ++abertos; };
        mem.open(rs);
        QCOMPARE(mem.recordCount(), 2);
        QCOMPARE(mem.fieldByName("Id")->value(), QVariant(2));
        Field *nome = mem.fieldByName("Nome");
        mem.edit();
        nome->setValue(QString("Roberto"));
        mem.post();
        QCOMPARE(nome->asString(), QString("Rober"));
        rs.rows.removeFirst();
        mem.open(rs);
        QCOMPARE(mem.fieldByName("Nome"), nome);
        QCOMPARE(mem.recordCount(), 1);
        QVERIFY(nome->isNull());
        QCOMPARE(abertos, 2);
    }

    void rowLimit()
    {
        auto ds = produtos();
        ds->setMaxRecords(2);
        ds->open();
        QCOMPARE(ds->recordCount(), 2);
        ds->close();
        ds->setMaxRecords(0);
        ds->open();
        QCOMPARE(ds->recordCount(), 4);
    }

    void masterDetail()
    {
        DataSet grupos(m_conn.get());
        grupos.setSql("SELECT IdGrupo, NomeGrupo FROM TbGrupo ORDER BY IdGrupo");
        DataSource source(&grupos);
        auto itens = produtos("WHERE IdGrupo = :IdGrupo");
        itens->setMasterSource(&source);
        grupos.open();
        itens->open();
        QCOMPARE(itens->recordCount(), 2);
        int opens = 0;
        itens->afterOpen = [&opens](DataSet &) { ++opens; };
        grupos.next();
        QCOMPARE(itens->recordCount(), 2);
        QCOMPARE(itens->fieldByName("Nome")->asString(), QString("Suco"));
        grupos.next();
        QVERIFY(itens->isEmpty());
        QCOMPARE(opens, 2);

        // Edits of the master do not move the detail; the posted row does.
        grupos.first();
        QCOMPARE(opens, 3);
        grupos.edit();
        grupos.fieldByName("NomeGrupo")->setValue("Salgados");
        QCOMPARE(opens, 3);
        grupos.post();
        QCOMPARE(opens, 3); // same key: nothing to read again
        grupos.append();
        QVERIFY(itens->isEmpty());
        grupos.cancel(); // back on the last row, as after any append
        QCOMPARE(grupos.fieldByName("IdGrupo")->asInteger(), 3);
        grupos.first();
        QCOMPARE(itens->recordCount(), 2);
    }

    void dataSourceRelaysAndDisableControls()
    {
        auto ds = produtos();
        DataSource source(ds.get());
        QSignalSpy state(&source, &DataSource::stateChanged);
        QSignalSpy data(&source, &DataSource::dataChanged);
        ds->open();
        QVERIFY(state.count() >= 1);
        QVERIFY(source.edit());
        QCOMPARE(source.state(), DataSet::State::Edit);
        data.clear();
        ds->fieldByName("Nome")->setValue("Z");
        QCOMPARE(data.count(), 1);
        QCOMPARE(data.first().first().value<Field *>(), ds->fieldByName("Nome"));
        ds->post();

        QSignalSpy scrolls(&source, &DataSource::scrolled);
        ds->disableControls();
        for (ds->first(); !ds->eof(); ds->next()) {
        }
        QCOMPARE(scrolls.count(), 0);
        ds->enableControls();
        QCOMPARE(scrolls.count(), 1);
        source.setAutoEdit(false);
        QVERIFY(!source.edit());
    }

    void gridModel()
    {
        auto ds = produtos();
        ds->fieldByName("IdGrupo")->setVisible(false);
        DataSetModel model(ds.get());
        QCOMPARE(model.rowCount(), 0);
        ds->open();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 4); // id, name, price, calculated
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Nome do produto"));
        QCOMPARE(model.data(model.index(2, 2)).toString(), QString("1.234,50"));
        QCOMPARE(model.data(model.index(2, 2), Qt::EditRole).value<Money>(), Money::fromString("1234.5"));
        QVERIFY(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

        model.sort(2, Qt::DescendingOrder);
        QCOMPARE(ds->sort(), QString("Preco DESC"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("3"));
        model.sort(3);
        QCOMPARE(ds->sort(), QString()); // a calculated column clears the order

        model.setCheckColumn(true);
        QCOMPARE(model.columnCount(), 5);
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.checkedCount(), 1);
        QCOMPARE(model.checkedBookmarks(), QList<DataSet::Bookmark>{ds->bookmarkAt(1)});
        ds->setSort("Nome");
        QCOMPARE(model.checkedCount(), 1); // marks follow the rows, not the positions

        model.setStyleFunction([](const DataSet &d, int row, const Field *f, int role) -> QVariant {
            if (role == Qt::ForegroundRole && f && f->name() == "Preco" &&
                d.valueAt(row, f->index()).isNull())
                return QColor(Qt::red);
            return {};
        });
        const int aguaRow = [&] {
            for (int r = 0; r < ds->recordCount(); ++r)
                if (ds->valueAt(r, 0).toInt() == 4)
                    return r;
            return -1;
        }();
        QCOMPARE(model.data(model.index(aguaRow, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!model.data(model.index(aguaRow, 2), Qt::ForegroundRole).isValid());
        ds->close();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.checkedCount(), 0);
    }
};

VALTRIX_TEST(TestDataSet)
#include "tst_DataSet.moc"
