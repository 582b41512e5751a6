/*
 * Exercises T_DmModeloDataset through TDmTesteItem, a small register module, against a demo
 * database that init rebuilds with three rows before every test. Each test builds a module over
 * the shared connection and drives its dataset dts through open, append, edit, post and remove.
 * Most tests then read the table back through m_banco to see what the insert, update and delete
 * commands did. The tests cover the --FILTRO-- placeholder, NextId expansion, parameter names by
 * prefix, batch writing tied to the caller's transaction, stored procedures, auto refresh, totals
 * and the hour field. The subclasses below differ only in the marker interfaces they add before
 * calling Criar.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"
#include "framework/DModeloDataset.h"

#include <QSignalSpy>

using testlib::mensagemDe;

namespace {

// Hora holds a count of minutes, as the hour tests show.
const QString CriarTabela = QStringLiteral(
    "CREATE TABLE dbo.TbTesteItem ( IdTesteItem INT NOT NULL PRIMARY KEY, Nome VARCHAR(40) NOT NULL, "
    "Valor DECIMAL(12,2) NULL, Hora INT NULL )");

// A register over a small table, written as the program's modules are written.
class TDmTesteItem : public T_DmModeloDataset
{
    Q_OBJECT

public:
    // When criar is false, Criar is left to the subclass, so that it runs in the most derived
    // constructor, after the interface bases exist.
    explicit TDmTesteItem(T_DmModeloConexao *conexao, const QString &sql = QString(), bool criar = true)
        : T_DmModeloDataset(nullptr, conexao)
    {
        // The default query keeps the --FILTRO-- placeholder on its own line, so Filtrar has a
        // place to put a WHERE clause.
        dts->setSql(sql.isEmpty() ? QStringLiteral("SELECT t.IdTesteItem, t.Nome, t.Valor, t.Hora \r\n"
                                                   "FROM TbTesteItem t \r\n"
                                                   "--FILTRO-- \r\n"
                                                   "ORDER BY t.IdTesteItem")
                                  : sql);
        db::Field *id = dts->addField(QStringLiteral("IdTesteItem"), db::FieldType::Integer);
        id->setDisplayLabel(QStringLiteral("Código"));
        db::Field *nome = dts->addField(QStringLiteral("Nome"), db::FieldType::String, 40);
        nome->setDisplayLabel(QStringLiteral("Nome do item"));
        nome->setRequired(true);
        // The 2 gives two decimal places; bcdCortado shows that extra digits are cut to them.
        db::Field *valor = dts->addField(QStringLiteral("Valor"), db::FieldType::Bcd, 2);
        valor->setDisplayLabel(QStringLiteral("Valor"));
        db::Field *hora = dts->addField(QStringLiteral("Hora"), db::FieldType::Integer);
        hora->setDisplayLabel(QStringLiteral("Hora"));
        // Makes the integer field take and show text such as 7:05 while storing minutes.
        DefinirCampoHora(hora);
        // NextId is expanded into a subquery before each insert runs. :P_Hora is filled from the
        // Hora field through the P_ prefix.
        cmdInsert->setSql(
            QStringLiteral("INSERT INTO TbTesteItem ( IdTesteItem, Nome, Valor, Hora ) "
                           "VALUES ( NextId(IdTesteItem, TbTesteItem), :Nome, :Valor, :P_Hora )"));
        // :OLD_IdTesteItem receives the key as it was before the edit, so a changed key still
        // finds its row.
        cmdUpdate->setSql(
            QStringLiteral("UPDATE TbTesteItem SET IdTesteItem = :IdTesteItem, Nome = :Nome, "
                           "Valor = :Valor, Hora = :Hora WHERE IdTesteItem = :OLD_IdTesteItem"));
        cmdDelete->setSql(QStringLiteral("DELETE FROM TbTesteItem WHERE IdTesteItem = :IdTesteItem"));
        if (criar)
            Criar();
    }
};

// Implements IAutoRefreshOnPost. Its ConfigurarAutoRefreshOnPost names the key fields used to
// return to the record after a post re-reads the data.
class TDmTesteItemRefresh : public TDmTesteItem, public IAutoRefreshOnPost
{
    Q_OBJECT

public:
    explicit TDmTesteItemRefresh(T_DmModeloConexao *conexao) : TDmTesteItem(conexao, QString(), false)
    {
        Criar();
    }
    void ConfigurarAutoRefreshOnPost() override { DefinirCamposChave(QStringLiteral("IdTesteItem")); }
};

// Marked abstract, so Criar refuses to build it.
class TDmAbstrato : public TDmTesteItem, public IClasseAbstrata
{
    Q_OBJECT

public:
    explicit TDmAbstrato(T_DmModeloConexao *conexao) : TDmTesteItem(conexao, QString(), false) { Criar(); }
};

// Marked both abstract and concrete; creation succeeds with no message.
class TDmAbstratoConcreto : public TDmTesteItem, public IClasseAbstrata, public IClasseConcreta
{
    Q_OBJECT

public:
    explicit TDmAbstratoConcreto(T_DmModeloConexao *conexao) : TDmTesteItem(conexao, QString(), false)
    {
        Criar();
    }
};

} // namespace

class TestModeloDataset : public QObject
{
    Q_OBJECT

    testlib::ConexaoDemo m_banco;

    // A fresh database with three items; the reason when it could not be opened.
    QString preparar()
    {
        // An error here is returned as text, so init can report it instead of running on a closed
        // database.
        const QString erro = m_banco.abrir();
        if (!erro.isEmpty())
            return erro;
        // The seed rows are used below: the Valor column sums to 10.75, Hora is 600, null and 615,
        // and the next NextId is 4.
        m_banco.executar(CriarTabela);
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteItem VALUES ( 1, 'Suco', 3.50, 600 ), "
                                        "( 2, 'Bolo', 5.00, NULL ), ( 3, 'Café', 2.25, 615 )"));
        return QString();
    }

    int contar(const QString &where) const
    {
        // where is appended as raw SQL, so it must start with WHERE or be empty.
        return m_banco.valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteItem ") + where).toInt();
    }

private slots:
    // Runs before each test, so every test starts from the same three rows.
    void init() { DEMO_OU_FALHAR(preparar()); }
    // Releases the connection object so the next init opens a new one.
    void cleanup() { m_banco.conexao.reset(); }

    // --- templates and filters -------------------------------------------------------------------

    void filtrar_data()
    {
        // Each --FILTRO--, matched in any case, becomes the filter with one space on each side. A
        // template with no placeholder is left unchanged.
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("filtrado");
        QTest::newRow("um") << "SELECT * FROM T\n--FILTRO--\nORDER BY 1"
                            << "SELECT * FROM T\n WHERE x = 1 \nORDER BY 1";
        QTest::newRow("dois") << "SELECT * FROM T --FILTRO-- UNION SELECT * FROM U --filtro--"
                              << "SELECT * FROM T  WHERE x = 1  UNION SELECT * FROM U  WHERE x = 1 ";
        QTest::newRow("nenhum") << "SELECT * FROM T"
                                << "SELECT * FROM T";
    }

    void filtrar()
    {
        QFETCH(QString, modelo);
        QFETCH(QString, filtrado);
        TDmTesteItem dm(m_banco.conexao.get(), modelo);
        // Straight after construction, each placeholder is already replaced by two spaces, so the
        // unfiltered query can run.
        QCOMPARE(dm.dts->sql(), QString(modelo).replace(QStringLiteral("--FILTRO--"), QStringLiteral("  "),
                                                        Qt::CaseInsensitive));
        dm.Filtrar(QStringLiteral("WHERE x = 1"));
        QCOMPARE(dm.dts->sql(), filtrado);
        // SQLModelo keeps the untouched template, so the next Filtrar starts from it.
        QCOMPARE(dm.SQLModelo(), modelo);
    }

    void filtrarEAbrir()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 3);
        // The filter may carry parameters; "C%" matches only Café.
        dm.Filtrar(QStringLiteral("WHERE t.Nome LIKE :Nome"));
        dm.DefinirParametroDts(QStringLiteral("Nome"), db::FieldType::String, QStringLiteral("C%"));
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Café"));
    }

    void placeholderRestanteNaAbertura()
    {
        // A second dataset opened without a filter: the placeholder goes before it runs.
        TDmTesteItem dm(m_banco.conexao.get());
        // FiltrarDataSet applies the same placeholder handling to a dataset the module does not
        // own.
        db::DataSet outro(m_banco.conexao->Conexao);
        outro.setObjectName(QStringLiteral("dtsOutro"));
        outro.setSql(QStringLiteral("SELECT COUNT(*) AS Qtd FROM TbTesteItem t --FILTRO--"));
        dm.FiltrarDataSet(&outro, QStringLiteral("WHERE t.IdTesteItem > 1"));
        outro.open();
        QCOMPARE(outro.fieldByName(QStringLiteral("Qtd"))->asInteger(), 2);
        // The result drops from 2 to 1, only id 3, so the new filter replaces the old one instead
        // of being added to it.
        dm.FiltrarDataSet(&outro, QStringLiteral("WHERE t.IdTesteItem > 2"));
        outro.open();
        QCOMPARE(outro.fieldByName(QStringLiteral("Qtd"))->asInteger(), 1);
    }

    void criacaoRecusada_data()
    {
        // caso 0 uses the **FILTRO** placeholder, which the module refuses; 1 and 2 pick the
        // subclasses above.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("placeholder antigo") << 0 << "Utilize --FILTRO--.";
        QTest::newRow("abstrata") << 1
                                  << "A classe {anonymous}::TDmAbstrato é abstrata e, por isso, não pode "
                                     "ser instanciada.";
        QTest::newRow("abstrata e concreta") << 2 << "";
    }

    void criacaoRecusada()
    {
        QFETCH(int, caso);
        QFETCH(QString, mensagem);
        T_DmModeloConexao *c = m_banco.conexao.get();
        // As used here, mensagemDe runs the lambda and returns the message of the exception it
        // throws, or an empty text when it throws none.
        const QString erro = mensagemDe([&] {
            if (caso == 0)
                TDmTesteItem dm(c, QStringLiteral("SELECT * FROM TbTesteItem **FILTRO**"));
            else if (caso == 1)
                TDmAbstrato dm(c);
            else
                TDmAbstratoConcreto dm(c);
        });
        // Only the ending is compared for the abstract class, since the namespace part of the
        // class name in the message may be spelled differently.
        if (caso == 1)
            QVERIFY2(erro.endsWith(
                         QStringLiteral("TDmAbstrato é abstrata e, por isso, não pode ser instanciada.")),
                     qPrintable(erro));
        else
            QCOMPARE(erro, mensagem);
    }

    // --- NextId ----------------------------------------------------------------------------------

    void expandirNextId()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        // NextId(campo, tabela) becomes a MAX+1 subquery. The text after the comma keeps its
        // leading space, hence the two spaces after FROM.
        QCOMPARE(
            dm.ExpandirNextId(QStringLiteral("VALUES ( NextId(IdClienteTipo, TbClienteTipo), :A )")),
            QStringLiteral("VALUES ( ( SELECT ISNULL(MAX(IdClienteTipo),0)+1 FROM  TbClienteTipo), :A )"));
        // The field and table of the expanded macro stay readable afterwards; the table keeps its
        // leading space.
        QCOMPARE(dm.NextIdCampo(), QStringLiteral("IdClienteTipo"));
        QCOMPARE(dm.NextIdTabela(), QStringLiteral(" TbClienteTipo"));
        // The macro is matched in any case, and every occurrence is expanded.
        QCOMPARE(dm.ExpandirNextId(QStringLiteral("SELECT nextid(A,T), NEXTID(A,T)")),
                 QStringLiteral(
                     "SELECT ( SELECT ISNULL(MAX(A),0)+1 FROM T), ( SELECT ISNULL(MAX(A),0)+1 FROM T)"));
    }

    void inserirComNextId()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Pão de queijo"));
        // "7:05" is stored as 7 × 60 + 5 = 425 minutes.
        dm.dts->fieldByName(QStringLiteral("Hora"))->setText(QStringLiteral("7:05"));
        dm.dts->post();
        // The new key, MAX(3) + 1 = 4, is read back into the record after the post.
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdTesteItem"))->asInteger(), 4);
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT Nome FROM TbTesteItem WHERE IdTesteItem = 4")).toString(),
            QStringLiteral("Pão de queijo"));
        QCOMPARE(m_banco.valor(QStringLiteral("SELECT Hora FROM TbTesteItem WHERE IdTesteItem = 4")).toInt(),
                 425);
        // The macro is back in the command for the next insert.
        QVERIFY(dm.cmdInsert->sql().contains(QStringLiteral("NextId(IdTesteItem, TbTesteItem)")));
        // The post ends any transaction of its own, so none is left open.
        QVERIFY(!m_banco.conexao->Conexao->inTransaction());
    }

    void nextIdNaTransacaoDoChamador()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        db::Connection *c = m_banco.conexao->Conexao;
        c->beginTransaction();
        for (const QString &nome : {QStringLiteral("A"), QStringLiteral("B")}) {
            dm.dts->append();
            dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(nome);
            dm.dts->post();
        }
        // Inside one transaction the second insert sees the first, so the keys are 4 and then 5.
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdTesteItem"))->asInteger(), 5);
        // The caller's transaction is still open: the module neither committed nor ended it.
        QVERIFY(c->inTransaction());
        c->rollback();
        QCOMPARE(contar(QString()), 3);
    }

    void erroDoServidorMantemInsercao()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        // Adding NULL to :Nome gives a null that the NOT NULL column rejects, so the server fails
        // the insert.
        dm.cmdInsert->setSql(QStringLiteral("INSERT INTO TbTesteItem ( IdTesteItem, Nome ) "
                                            "VALUES ( NextId(IdTesteItem, TbTesteItem), :Nome + NULL )"));
        const QString texto = dm.cmdInsert->sql();
        dm.dts->open();
        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("X"));
        QVERIFY(!mensagemDe([&] { dm.dts->post(); }).isEmpty());
        // After the failure the record stays in Insert state, and the command gets its text back
        // with the macro unexpanded, no transaction is left open and no row is written.
        QCOMPARE(dm.dts->state(), db::DataSet::State::Insert);
        QCOMPARE(dm.cmdInsert->sql(), texto);
        QVERIFY(!m_banco.conexao->Conexao->inTransaction());
        QCOMPARE(contar(QString()), 3);
    }

    // --- parameters ------------------------------------------------------------------------------

    void alterarChaveComOld()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        QVERIFY(dm.dts->locate(QStringLiteral("IdTesteItem"), 2));
        dm.dts->edit();
        // The key changes from 2 to 20. The update finds the row through the old value 2, so the
        // row is moved rather than copied, and the count stays 3.
        dm.dts->fieldByName(QStringLiteral("IdTesteItem"))->setValue(20);
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Bolo de milho"));
        dm.dts->post();
        QCOMPARE(contar(QStringLiteral("WHERE IdTesteItem = 2")), 0);
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT Nome FROM TbTesteItem WHERE IdTesteItem = 20")).toString(),
            QStringLiteral("Bolo de milho"));
        QCOMPARE(contar(QString()), 3);
    }

    void bcdCortado()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        dm.dts->first();
        dm.dts->edit();
        // Digits past the second decimal are cut, not rounded: 12.345 becomes 12.34, and -0.019
        // becomes -0.01, toward zero.
        dm.dts->fieldByName(QStringLiteral("Valor"))
            ->setValue(QVariant::fromValue(Money::fromString("12.345")));
        dm.dts->post();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Valor"))->asMoney(), Money::fromString("12.34"));
        QCOMPARE(
            toMoneyText(m_banco.valor(QStringLiteral("SELECT Valor FROM TbTesteItem WHERE IdTesteItem = 1"))),
            QStringLiteral("12.34"));
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("Valor"))
            ->setValue(QVariant::fromValue(Money::fromString("-0.019")));
        dm.dts->post();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Valor"))->asMoney(), Money::fromString("-0.01"));
    }

    void nomesDosParametros_data()
    {
        // The prefix is matched in any case, but the rest must equal the field name exactly. An
        // OLD prefix takes the value from before the edit ("Suco"). A parameter that matches no
        // field keeps an invalid value and the Unknown type.
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<QVariant>("esperado");
        const QVariant atual = QStringLiteral("Novo");
        const QVariant antigo = QStringLiteral("Suco");
        QTest::newRow("igual") << "Nome"
                               << "" << atual;
        QTest::newRow("outra caixa no campo") << "nome"
                                              << "" << QVariant();
        QTest::newRow("P_") << "P_Nome"
                            << "P_" << atual;
        QTest::newRow("p_ minusculo") << "p_Nome"
                                      << "P_" << atual;
        QTest::newRow("P_ com campo em outra caixa") << "P_NOME"
                                                     << "P_" << QVariant();
        QTest::newRow("@") << "@Nome"
                           << "@" << atual;
        QTest::newRow("OLD_") << "OLD_Nome"
                              << "OLD_" << antigo;
        QTest::newRow("P_OLD_") << "P_OLD_Nome"
                                << "P_OLD_" << antigo;
        QTest::newRow("OLD_ sem prefixo") << "OLD_Nome"
                                          << "" << QVariant();
    }

    void nomesDosParametros()
    {
        QFETCH(QString, parametro);
        QFETCH(QString, prefixo);
        QFETCH(QVariant, esperado);
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        dm.dts->first();
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Novo"));
        db::Parameters ps;
        ps.add(db::Parameter(parametro));
        // The third argument asks for old values and is set whenever the prefix has OLD in it;
        // with an empty prefix, "OLD_Nome" matches no field.
        dm.PreencherParametros(ps, prefixo, prefixo.contains(QStringLiteral("OLD")));
        QCOMPARE(ps[0].value(), esperado);
        QCOMPARE(ps[0].dataType(), esperado.isValid() ? db::FieldType::String : db::FieldType::Unknown);
        // Cancel so the edit is not posted when dm is destroyed.
        dm.dts->cancel();
    }

    void oldGuardaValorAntesDaEdicao()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        // The update mixes the new value with the one from before the edit, giving
        // "Limonada/Suco".
        dm.cmdUpdate->setSql(QStringLiteral("UPDATE TbTesteItem SET Nome = :Nome + '/' + :P_OLD_Nome "
                                            "WHERE IdTesteItem = :OLD_IdTesteItem"));
        dm.dts->open();
        dm.dts->first();
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Limonada"));
        dm.dts->post();
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT Nome FROM TbTesteItem WHERE IdTesteItem = 1")).toString(),
            QStringLiteral("Limonada/Suco"));
    }

    void camposObrigatorios()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        // Required can be turned on after construction; the post then checks it too.
        dm.dts->fieldByName(QStringLiteral("Valor"))->setRequired(true);
        dm.dts->open();
        dm.dts->append();
        const QString erro = mensagemDe([&] { dm.dts->post(); });
        // Each missing required field gets its own line, by display label, ending in \r\n, in
        // field order.
        QCOMPARE(erro, QStringLiteral("O campo Nome do item não foi informado.\r\n"
                                      "O campo Valor não foi informado.\r\n"));
        QCOMPARE(dm.dts->state(), db::DataSet::State::Insert);
        // An empty text still counts as not informed.
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QString());
        QVERIFY(mensagemDe([&] { dm.dts->post(); }).startsWith(QStringLiteral("O campo Nome do item")));
        QCOMPARE(contar(QString()), 3);
        // The error is an ECampoPreenchimentoInvalido, so callers can catch it by type.
        try {
            dm.dts->post();
            QFAIL("no exception");
        } catch (const ECampoPreenchimentoInvalido &) {
        }
    }

    // --- delete, batch ---------------------------------------------------------------------------

    void excluir()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        dm.dts->first();
        // The first remove runs cmdDelete; with the delete SQL emptied, the second removes the
        // record only from the dataset.
        dm.dts->remove();
        QCOMPARE(contar(QString()), 2);
        dm.cmdDelete->setSql(QString());
        dm.dts->remove();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(contar(QString()), 2);
    }

    void gravacaoEmLote()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        // With GravacaoEmLote, posts and removes stay in the dataset until AplicarLote.
        dm.GravacaoEmLote = true;
        dm.dts->open();
        dm.dts->first();
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("IdTesteItem"))->setValue(10);
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Suco de uva"));
        dm.dts->post();
        dm.dts->next();
        dm.dts->remove();
        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Torta"));
        dm.dts->post();
        // The removed row is id 2, which the cursor reached through next(). Its key fields are
        // kept by name for the later delete.
        QCOMPARE(dm.RegistrosExcluidos().size(), 1);
        QCOMPARE(dm.RegistrosExcluidos().first().first().Nome, QStringLiteral("IdTesteItem"));
        // Nothing reached the server yet.
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteItem WHERE IdTesteItem IN (1,2,3)"))
                .toInt(),
            3);

        db::Connection *c = m_banco.conexao->Conexao;
        c->beginTransaction();
        // AplicarLote runs inside the caller's transaction and leaves it open for the caller to
        // commit.
        dm.AplicarLote();
        QVERIFY(c->inTransaction());
        c->commit();
        QCOMPARE(contar(QStringLiteral("WHERE IdTesteItem = 1")), 0);
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT Nome FROM TbTesteItem WHERE IdTesteItem = 10")).toString(),
            QStringLiteral("Suco de uva"));
        QCOMPARE(contar(QStringLiteral("WHERE IdTesteItem = 2")), 0);
        // Torta gets 11 and not 4, so the change of id 1 to 10 reached the server before the
        // insert computed MAX + 1.
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT IdTesteItem FROM TbTesteItem WHERE Nome = 'Torta'")).toInt(),
            11);
        // The local record also takes the new key.
        QCOMPARE(
            dm.dts->lookup(QStringLiteral("Nome"), QStringLiteral("Torta"), QStringLiteral("IdTesteItem")),
            QVariant(11));
        QCOMPARE(dm.dts->state(), db::DataSet::State::Browse);
        // After the commit the removed keys and the pending updates are cleared;
        // loteDesfeitoFicaPendente shows they stay after a rollback.
        QVERIFY(dm.RegistrosExcluidos().isEmpty());
        QVERIFY(!dm.dts->updatesPending());

        // A committed batch is not sent again.
        c->beginTransaction();
        // A second call sends nothing: there is still one Torta and the count stays 3.
        dm.AplicarLote();
        c->commit();
        QCOMPARE(contar(QStringLiteral("WHERE Nome = 'Torta'")), 1);
        QCOMPARE(contar(QString()), 3);
    }

    void loteDesfeitoFicaPendente()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.GravacaoEmLote = true;
        dm.dts->open();
        dm.dts->first();
        dm.dts->remove();
        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Torta"));
        dm.dts->post();

        db::Connection *c = m_banco.conexao->Conexao;
        c->beginTransaction();
        dm.AplicarLote();
        // The rollback undoes the server work, but the batch keeps its removed keys and pending
        // updates so it can be sent again.
        c->rollback();
        QCOMPARE(contar(QStringLiteral("WHERE Nome = 'Torta'")), 0);
        QCOMPARE(dm.RegistrosExcluidos().size(), 1);
        QVERIFY(dm.dts->updatesPending());

        // Sent again, once; without a transaction the changes are settled at once.
        dm.AplicarLote();
        QCOMPARE(contar(QStringLiteral("WHERE Nome = 'Torta'")), 1);
        QCOMPARE(contar(QStringLiteral("WHERE IdTesteItem = 1")), 0);
        QVERIFY(dm.RegistrosExcluidos().isEmpty());
        QVERIFY(!dm.dts->updatesPending());
        // Once settled, another call writes nothing twice.
        dm.AplicarLote();
        QCOMPARE(contar(QStringLiteral("WHERE Nome = 'Torta'")), 1);
    }

    // --- stored procedures -----------------------------------------------------------------------

    // Writes through procedures: parameters as the server declares them, filled from the fields by
    // their "@" names; the new key comes back in an input-output parameter and an output value
    // goes back into its field.
    void gravacaoPorProcedimentos()
    {
        m_banco.executar(QStringLiteral(
            "CREATE PROCEDURE dbo.SpTesteItemInserir @IdTesteItem INT OUTPUT, @Nome VARCHAR(40), "
            "@Valor DECIMAL(12,2) \r\nAS \r\nBEGIN \r\n"
            "  SELECT @IdTesteItem = ISNULL(MAX(IdTesteItem), 0) + 1 FROM TbTesteItem \r\n"
            "  INSERT INTO TbTesteItem ( IdTesteItem, Nome, Valor ) VALUES ( @IdTesteItem, @Nome, @Valor ) "
            "\r\n"
            "  RETURN 5 \r\nEND"));
        m_banco.executar(QStringLiteral(
            "CREATE PROCEDURE dbo.SpTesteItemAlterar @IdTesteItem INT, @Nome VARCHAR(40), "
            "@Valor DECIMAL(12,2) OUTPUT \r\nAS \r\nBEGIN \r\n"
            "  SET @Valor = @Valor * 2 \r\n"
            "  UPDATE TbTesteItem SET Nome = @Nome, Valor = @Valor WHERE IdTesteItem = @IdTesteItem \r\n"
            "  RETURN @@ROWCOUNT \r\nEND"));
        TDmTesteItem dm(m_banco.conexao.get());
        // For a StoredProc command, the parameters come from the server's declaration of the
        // procedure.
        dm.cmdInsert->setCommandType(db::Command::CommandType::StoredProc);
        dm.cmdInsert->setSql(QStringLiteral("SpTesteItemInserir"));
        dm.cmdUpdate->setCommandType(db::Command::CommandType::StoredProc);
        dm.cmdUpdate->setSql(QStringLiteral("SpTesteItemAlterar"));
        dm.dts->open();

        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Pastel"));
        dm.dts->fieldByName(QStringLiteral("Valor"))
            ->setValue(QVariant::fromValue(Money::fromString("4.50")));
        dm.dts->post();
        const db::Parameters &inserir = dm.cmdInsert->parameters();
        // The count is 4: the return value, listed first, plus the three declared parameters.
        QCOMPARE(inserir.count(), 4);
        QCOMPARE(inserir[0].name(), QStringLiteral("@RETURN_VALUE"));
        QCOMPARE(inserir[0].direction(), db::ParameterDirection::ReturnValue);
        QCOMPARE(inserir.value(QStringLiteral("@RETURN_VALUE")).toInt(), 5);
        QVERIFY(inserir.find(QStringLiteral("@IdTesteItem")) &&
                inserir.find(QStringLiteral("@IdTesteItem"))->isOutput());
        QCOMPARE(dm.dts->state(), db::DataSet::State::Browse);
        // The new key, 4, comes back through the output parameter @IdTesteItem and goes into the
        // field.
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdTesteItem"))->asInteger(), 4);
        QCOMPARE(
            m_banco.valor(QStringLiteral("SELECT Nome FROM TbTesteItem WHERE IdTesteItem = 4")).toString(),
            QStringLiteral("Pastel"));

        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Pastel de queijo"));
        dm.dts->post();
        QCOMPARE(dm.cmdUpdate->parameters().value(QStringLiteral("@RETURN_VALUE")).toInt(), 1);
        // The procedure doubles @Valor (4.50 becomes 9.00), and the output value is copied back
        // into the field.
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Valor"))->asMoney(), Money::fromString("9.00"));
        QCOMPARE(m_banco
                     .valor(QStringLiteral("SELECT Nome + '/' + CAST(Valor AS VARCHAR(20)) FROM TbTesteItem "
                                           "WHERE IdTesteItem = 4"))
                     .toString(),
                 QStringLiteral("Pastel de queijo/9.00"));
        QCOMPARE(contar(QString()), 4);
    }

    // --- refresh, totals -------------------------------------------------------------------------

    void autoRefresh()
    {
        TDmTesteItemRefresh dm(m_banco.conexao.get());
        // Auto refresh is on after Criar because the class implements the interface.
        QVERIFY(dm.AutoRefreshAtivo());
        dm.dts->open();
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteItem VALUES ( 7, 'Água', 1.00, NULL )"));
        dm.dts->first();
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("Nome"))->setValue(QStringLiteral("Suco de laranja"));
        // The post re-reads the table, so id 7, inserted outside the module, appears; the cursor
        // returns to id 1 through the key field.
        dm.dts->post();
        // Re-read: the row written elsewhere is there, and the cursor stays on the edited record.
        QCOMPARE(dm.dts->recordCount(), 4);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdTesteItem"))->asInteger(), 1);

        // After this call, the post below does not re-read: id 8, inserted afterwards, is missing,
        // and the count stays 4 while the table holds 5 rows.
        dm.Filtrar(QString(), true);
        dm.dts->open();
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteItem VALUES ( 8, 'Chá', 1.00, NULL )"));
        dm.dts->first();
        dm.dts->edit();
        dm.dts->post();
        QCOMPARE(dm.dts->recordCount(), 4);
    }

    void autoRefreshSemInterface()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.setObjectName(QStringLiteral("DmTesteItem"));
        // Without the interface, turning the feature on throws, and the message uses the module's
        // objectName.
        QCOMPARE(
            mensagemDe([&] { dm.AtivarAutoRefreshOnPost(); }),
            QStringLiteral("Para usar o recurso AutoRefreshOnPost, a classe DmTesteItem deve implementar a "
                           "inteface IAutoRefreshOnPost."));
    }

    void atualizarVoltaAoRegistro()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        dm.dts->setRecNo(2);
        m_banco.executar(
            QStringLiteral("UPDATE TbTesteItem SET Nome = 'Bolo de fubá' WHERE IdTesteItem = 2"));
        // Atualizar re-reads the data, returns to record 2 and shows the server's new name.
        dm.Atualizar();
        QCOMPARE(dm.dts->recNo(), 2);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Bolo de fubá"));
    }

    void totalizar()
    {
        TDmTesteItem dm(m_banco.conexao.get());
        // A closed dataset totals to zero.
        QCOMPARE(dm.Totalizar(1, QStringLiteral("Valor")), Money());
        dm.dts->open();
        dm.dts->setRecNo(3);
        // Mode 1 sums the field: 3.50 + 5.00 + 2.25 = 10.75. Mode 0 counts the rows, 3, and takes
        // no field.
        QCOMPARE(dm.Totalizar(1, QStringLiteral("Valor")), Money::fromString("10.75"));
        QCOMPARE(dm.Totalizar(0, QString()), Money::fromInt(3));
        const auto comHora = [](db::DataSet &d, const QVariant &minimo) {
            return !d.fieldByName(QStringLiteral("Hora"))->isNull() &&
                   d.fieldByName(QStringLiteral("Hora"))->asInteger() >= minimo.toInt();
        };
        // With minimum 610, Suco (600) and Bolo (null) are left out, leaving Café's 2.25.
        QCOMPARE(dm.Totalizar(1, QStringLiteral("Valor"), comHora, 610), Money::fromString("2.25"));
        // Totalizar puts the cursor back on the record it started on.
        QCOMPARE(dm.dts->recNo(), 3);
    }

    void horaDoDia_data()
    {
        // Text without a colon takes its last two digits as minutes ("135" gives 95). Empty text
        // gives 0. "1:60" is refused, so row 1 keeps its 600. A minus sign gives negative minutes.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QVariant>("minutos");
        QTest::addColumn<QString>("exibido");
        QTest::newRow("com dois pontos") << "1:35" << QVariant(95) << "1:35";
        QTest::newRow("sem dois pontos") << "135" << QVariant(95) << "1:35";
        QTest::newRow("vazio") << "" << QVariant(0) << "0:00";
        QTest::newRow("minutos 60 recusados") << "1:60" << QVariant(600) << "10:00";
        QTest::newRow("negativo") << "-1:15" << QVariant(-75) << "-1:15";
    }

    void horaDoDia()
    {
        QFETCH(QString, digitado);
        QFETCH(QVariant, minutos);
        QFETCH(QString, exibido);
        TDmTesteItem dm(m_banco.conexao.get());
        dm.dts->open();
        dm.dts->first();
        db::Field *hora = dm.dts->fieldByName(QStringLiteral("Hora"));
        dm.dts->edit();
        try {
            // Refused input throws EAbortSilencioso and leaves the value as it was.
            hora->setText(digitado);
        } catch (const EAbortSilencioso &) {
        }
        QCOMPARE(hora->value(), minutos);
        QCOMPARE(hora->displayText(), exibido);
        // A cleared field is null and shows nothing, unlike empty typed text, which shows 0:00.
        hora->clear();
        QCOMPARE(hora->displayText(), QString());
        dm.dts->cancel();
    }

private:
    // Turns the server's value into Money text with two decimals, so the comparison does not
    // depend on the variant's type.
    static QString toMoneyText(const QVariant &v) { return db::toMoney(v).toString(2); }
};

VALTRIX_TEST(TestModeloDataset)
#include "tst_ModeloDataset.moc"
