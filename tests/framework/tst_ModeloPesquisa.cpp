/*
 * Tests the searchable data-module framework against two small tables, groups and their members,
 * created in init. TDmTesteGrupo wires one register to the framework through a --FILTRO-- marker
 * in each statement and offers quick search, quick insert and the duplicate merge; TDmSemPesquisa
 * offers none of them. Init points the framework's default search and merge windows at
 * TFrmPesquisaTeste and TFrmExcluirDuplicadoTeste, which answer without a user, and cleanup clears
 * those pointers together with the shared connection. Static members on the test windows carry
 * what each test sets or counts.
 */
#include "TestMain.h"

#include "Comum/PFuncoes.h"
#include "ProgramaDemo.h"
#include "framework/DModeloDatasetPesquisa.h"
#include "framework/DialogService.h"

using testlib::mensagemDe;

namespace {

// A searchable register over a small table, with quick insert, stepping and the duplicate merge.
class TDmTesteGrupo : public T_DmModeloDatasetPesquisaExcluirDuplicado,
                      public IPesquisaRapida,
                      public IInsercaoRapida,
                      public IPesquisaParaCadastro,
                      public IExcluirDuplicado
{
    Q_OBJECT

public:
    // Constructor taking only a parent, so Qt can build the module from its meta-object, as the
    // merge registration of TDmTesteGrupo::staticMetaObject needs; it falls back to s_conexao,
    // which init sets.
    Q_INVOKABLE explicit TDmTesteGrupo(QObject *parent) : TDmTesteGrupo(parent, nullptr) {}
    // A null conexao selects s_conexao; an empty sqlPesquisa keeps the default search statement,
    // and any other statement replaces it whole, as somenteOPrimeiroPlaceholder does with two
    // markers.
    TDmTesteGrupo(QObject *parent, T_DmModeloConexao *conexao, const QString &sqlPesquisa = QString())
        : T_DmModeloDatasetPesquisaExcluirDuplicado(parent, conexao ? conexao : s_conexao)
    {
        // Filtrar puts its WHERE clause at this marker, so the row loaded is whichever key the
        // last filter named.
        dts->setSql(
            QStringLiteral("SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g --FILTRO-- ORDER BY g.IdGrupo"));
        dts->addField(QStringLiteral("IdGrupo"), db::FieldType::Integer);
        dts->addField(QStringLiteral("Nome"), db::FieldType::String, 40)
            ->setDisplayLabel(QStringLiteral("Nome"));
        // Only Nome is bound; the key comes from NextId inside the statement, and insercaoRapida
        // expects 5 after the keys 1 to 4 added in init.
        cmdInsert->setSql(QStringLiteral(
            "INSERT INTO TbTesteGrupo ( IdGrupo, Nome ) VALUES ( NextId(IdGrupo, TbTesteGrupo), :Nome )"));
        dtsPesquisa->setSql(sqlPesquisa.isEmpty()
                                ? QStringLiteral("SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g \n--FILTRO--\n"
                                                 "ORDER BY g.IdGrupo")
                                : sqlPesquisa);
        dtsPesquisa->addField(QStringLiteral("IdGrupo"), db::FieldType::Integer);
        dtsPesquisa->addField(QStringLiteral("Nome"), db::FieldType::String, 40);
        // One batch moves every member of the removed group to the receiving group, then deletes
        // the removed group; excluirDuplicado expects SET NOCOUNT ON in front of it once the
        // module is built.
        cmdExcluirDuplicado->setSql(
            QStringLiteral("UPDATE TbTesteMembro SET IdGrupo = :IdGrupoNEW WHERE IdGrupo = :IdGrupoOLD "
                           "DELETE FROM TbTesteGrupo WHERE IdGrupo = :IdGrupoOLD"));
        // Criar runs after every statement and field is in place; quick search is already
        // registered when construction ends, with its fields looked up by name, and
        // semInterfaceNaoCria shows construction throws when the search interface is missing.
        Criar();
    }

    void ConfigurarPesquisaRapida() override
    {
        // The fifth argument is the title and the sixth the search field name; registroDaPesquisa
        // shows that an empty one of either is refused.
        RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdGrupo")),
                                dtsPesquisa->fieldByName(QStringLiteral("Nome")), nullptr, false,
                                QStringLiteral("Pesquisar grupos"), QStringLiteral("o nome do grupo"));
    }
    void FiltrarPesquisa(const QString &texto) override
    {
        // The text gets % on both sides before quoting, so "Prof" finds Professores and an empty
        // text matches every name, which limiteDe50Linhas relies on.
        FiltrarDtsPesquisa(QStringLiteral("WHERE g.Nome LIKE ") + QuotedStr(QLatin1Char('%') + texto + '%'));
    }
    void ConfigurarInsercaoRapida() override
    {
        // insercaoRapida shows that an empty tab name or a null window class is refused with its
        // own message.
        RegistrarInsercaoRapida(QStringLiteral("tsCadastro"), &QObject::staticMetaObject, QString());
    }
    // No group has key 0, so the main dataset opens empty before the new row is inserted.
    void PrepararInsercaoRapida() override { Filtrar(QStringLiteral("WHERE g.IdGrupo = 0")); }
    // Narrows the search list to the key just inserted so the new row can be found there.
    void LocalizarInserido(int chave) override
    {
        FiltrarDtsPesquisa(QStringLiteral("WHERE g.IdGrupo = ") + QString::number(chave));
    }
    void CarregarRegistroPesquisado() override
    {
        // Loads into the main dataset the row under the search list's cursor; the stepping in
        // passosDaPesquisa goes through here.
        Filtrar(QStringLiteral("WHERE g.IdGrupo = ") +
                QString::number(dtsPesquisa->fieldByName(QStringLiteral("IdGrupo"))->asInteger()));
    }
    void ConfigurarExclusaoDuplicado() override
    {
        RegistrarExclusaoDuplicado(&TDmTesteGrupo::staticMetaObject, QStringLiteral("Grupo"));
    }
    void TransferirRegistro(int remover, int receber) override
    {
        // Only when the transfer succeeds does the main dataset move to the receiving key and
        // reopen; excluirDuplicado then expects key 1 loaded.
        if (ExecutarTransferencia(QStringLiteral("IdGrupoOLD"), remover, QStringLiteral("IdGrupoNEW"),
                                  receber)) {
            Filtrar(QStringLiteral("WHERE g.IdGrupo = ") + QString::number(receber));
            dts->open();
        }
    }
    // An always-false condition keeps the search list empty until the user searches.
    void PrepararExclusaoDuplicado() override { FiltrarDtsPesquisa(QStringLiteral("WHERE 1 = 0")); }

    // Connection used when a module is built without one; set in init and cleared in cleanup.
    static T_DmModeloConexao *s_conexao;
};

T_DmModeloConexao *TDmTesteGrupo::s_conexao = nullptr;

class TDmSemPesquisa : public T_DmModeloDatasetPesquisa
{
    Q_OBJECT

public:
    // Implements none of the search interfaces, so constructing it must throw.
    explicit TDmSemPesquisa(T_DmModeloConexao *conexao) : T_DmModeloDatasetPesquisa(nullptr, conexao)
    {
        dts->setSql(QStringLiteral("SELECT 1 AS Id --FILTRO--"));
        Criar();
    }
};

// A search window that picks the first row the typed text finds.
class TFrmPesquisaTeste : public QObject, public IFormPesquisa
{
    Q_OBJECT

public:
    // The owning object is taken as the module to search.
    Q_INVOKABLE explicit TFrmPesquisaTeste(QObject *dono) : m_dm(qobject_cast<TDmTesteGrupo *>(dono)) {}
    // Counts each opening, filters the search list by the text and answers 1 when a row is found
    // and 2 when none is.
    int ExecutarPesquisa(const QString &texto) override
    {
        ++s_aberturas;
        m_dm->FiltrarPesquisa(texto);
        m_dm->dtsPesquisa->open();
        return m_dm->dtsPesquisa->isEmpty() ? 2 : 1;
    }
    static int s_aberturas;

private:
    TDmTesteGrupo *m_dm;
};

int TFrmPesquisaTeste::s_aberturas = 0;

// A merge window that answers with a fixed receiving key.
class TFrmExcluirDuplicadoTeste : public QObject, public IFormExcluirDuplicado
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrmExcluirDuplicadoTeste(QObject *) {}
    // Answers 1 with s_receber as the receiving key when s_receber is positive, and 2 otherwise.
    int Executar() override { return s_receber > 0 ? 1 : 2; }
    int ChaveReceptora() const override { return s_receber; }
    static int s_receber;
};

int TFrmExcluirDuplicadoTeste::s_receber = 0;

} // namespace

class TestModeloPesquisa : public QObject
{
    Q_OBJECT

    testlib::ConexaoDemo m_banco;

    // First value of a query as an int, used for the row counts.
    int valor(const QString &sql) const { return m_banco.valor(sql).toInt(); }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_banco.abrir());
        TDmTesteGrupo::s_conexao = m_banco.conexao.get();
        m_banco.executar(QStringLiteral("CREATE TABLE dbo.TbTesteGrupo ( IdGrupo INT NOT NULL PRIMARY KEY, "
                                        "Nome VARCHAR(40) NOT NULL )"));
        m_banco.executar(QStringLiteral("CREATE TABLE dbo.TbTesteMembro ( IdMembro INT NOT NULL PRIMARY KEY, "
                                        "IdGrupo INT NOT NULL )"));
        // Groups 1 to 4, with members 2 and 3 in group 3, so merging 3 into 1 leaves three members
        // in group 1; 'D''Ávila' stores a name containing an apostrophe.
        m_banco.executar(
            QStringLiteral("INSERT INTO TbTesteGrupo VALUES ( 1, 'Alunos' ), ( 2, 'Professores' ), "
                           "( 3, 'Alunos (repetido)' ), ( 4, 'D''Ávila' )"));
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteMembro VALUES ( 1, 1 ), ( 2, 3 ), ( 3, 3 )"));
        // The framework's default windows become the test classes, so no real window opens;
        // s_aberturas restarts at zero for each test.
        T_DmModeloDatasetPesquisa::ClasseFormPesquisaPadrao = &TFrmPesquisaTeste::staticMetaObject;
        T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExcluirDuplicadoPadrao =
            &TFrmExcluirDuplicadoTeste::staticMetaObject;
        TFrmPesquisaTeste::s_aberturas = 0;
    }

    void cleanup()
    {
        // The static pointers are cleared before the connection is released, so no later test can
        // reach it.
        T_DmModeloDatasetPesquisa::ClasseFormPesquisaPadrao = nullptr;
        T_DmModeloDatasetPesquisaExcluirDuplicado::ClasseFormExcluirDuplicadoPadrao = nullptr;
        TDmTesteGrupo::s_conexao = nullptr;
        m_banco.conexao.reset();
    }

    void semInterfaceNaoCria()
    {
        // Building the module must throw; only the end of the message is compared, leaving any
        // prefix free.
        const QString erro = mensagemDe([this] { TDmSemPesquisa dm(m_banco.conexao.get()); });
        QVERIFY2(
            erro.endsWith(QStringLiteral("TDmSemPesquisa precisa implementar a interface IPesquisaRapida.")),
            qPrintable(erro));
    }

    void registroDaPesquisa_data()
    {
        // "falta" picks the registration argument left empty or null: 0 the key field, 1 the
        // description field, 2 the search field name, 3 the title.
        QTest::addColumn<int>("falta");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("chave") << 0 << "Atributo 'dtsPesquisaCampoID' não definido.";
        QTest::newRow("descricao") << 1 << "Atributo 'dtsPesquisaCampoDS' não definido.";
        QTest::newRow("campo") << 2 << "Atributo 'CampoPesquisa' não definido.";
        QTest::newRow("titulo") << 3 << "Atributo 'TituloPesquisa' não definido.";
    }

    void registroDaPesquisa()
    {
        QFETCH(int, falta);
        QFETCH(QString, mensagem);
        // The module starts out with a valid registration.
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        QVERIFY(dm.PermitePesquisaRapida());
        QCOMPARE(dm.TituloPesquisa(), QStringLiteral("Pesquisar grupos"));
        db::Field *id = dm.dtsPesquisa->fieldByName(QStringLiteral("IdGrupo"));
        db::Field *ds = dm.dtsPesquisa->fieldByName(QStringLiteral("Nome"));
        // Re-registering with one argument missing throws its message and also withdraws quick
        // search, after which both the title and the search report that it is not allowed.
        QCOMPARE(mensagemDe([&] {
                     dm.RegistrarPesquisaRapida(falta == 0 ? nullptr : id, falta == 1 ? nullptr : ds, nullptr,
                                                false, falta == 3 ? QString() : QStringLiteral("T"),
                                                falta == 2 ? QString() : QStringLiteral("C"));
                 }),
                 mensagem);
        QVERIFY(!dm.PermitePesquisaRapida());
        const QString naoPermite =
            QStringLiteral("Datamodule não permite pesquisa rápida. Entre em contato com o suporte técnico.");
        QCOMPARE(mensagemDe([&] { dm.TituloPesquisa(); }), naoPermite);
        QCOMPARE(mensagemDe([&] { dm.Pesquisar(QStringLiteral("x")); }), naoPermite);
    }

    void somenteOPrimeiroPlaceholder()
    {
        // The caller's statement carries two --FILTRO-- markers.
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get(),
                         QStringLiteral("SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g --FILTRO-- "
                                        "UNION ALL SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g --FILTRO--"));
        // Only the first marker takes the clause; the second stays in the text until open.
        dm.FiltrarDtsPesquisa(QStringLiteral("WHERE g.IdGrupo = 2"));
        QCOMPARE(dm.dtsPesquisa->sql(),
                 QStringLiteral("SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g  WHERE g.IdGrupo = 2  "
                                "UNION ALL SELECT g.IdGrupo, g.Nome FROM TbTesteGrupo g --FILTRO--"));
        // After open no marker is left: the filtered half returns group 2 and the unfiltered half
        // all four groups, so 1 + 4 = 5 rows.
        dm.dtsPesquisa->open();
        QVERIFY(!dm.dtsPesquisa->sql().contains(QStringLiteral("FILTRO")));
        QCOMPARE(dm.dtsPesquisa->recordCount(), 5);
    }

    void limiteDe50Linhas()
    {
        QString valores;
        // Adds groups 10 to 79, seventy rows each named "Turma" plus its key, to go past the
        // limit.
        for (int i = 10; i < 80; ++i)
            valores += QStringLiteral("%1( %2, 'Turma %2' )").arg(valores.isEmpty() ? "" : ", ").arg(i);
        m_banco.executar(QStringLiteral("INSERT INTO TbTesteGrupo VALUES ") + valores);
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        dm.FiltrarPesquisa(QStringLiteral("Turma"));
        dm.dtsPesquisa->open();
        // Seventy names contain Turma, yet the list holds 50; an empty text matches all 74 groups
        // and is capped the same way.
        QCOMPARE(dm.dtsPesquisa->recordCount(), 50);
        dm.FiltrarPesquisa(QString());
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->recordCount(), 50);
    }

    void pesquisarCampo()
    {
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        db::DataSet alvo(m_banco.conexao->Conexao);
        // The target is member 1 with a null NomeGrupo column, which the search fills with the
        // name found.
        alvo.setSql(QStringLiteral("SELECT IdMembro, IdGrupo, CAST( NULL AS VARCHAR(40) ) AS NomeGrupo "
                                   "FROM TbTesteMembro WHERE IdMembro = 1"));
        alvo.open();
        db::Field *id = alvo.fieldByName(QStringLiteral("IdGrupo"));
        db::Field *nome = alvo.fieldByName(QStringLiteral("NomeGrupo"));
        // Searching into a record that is not being edited throws before any search window opens,
        // hence zero openings.
        QCOMPARE(mensagemDe([&] { dm.PesquisarCampo(id, nome, QStringLiteral("Prof")); }),
                 QStringLiteral("É necessário estar inserindo ou alterando o registro."));
        QCOMPARE(TFrmPesquisaTeste::s_aberturas, 0);
        alvo.edit();
        // "Prof" matches only Professores, so key 2 and its name are written to the target.
        dm.PesquisarCampo(id, nome, QStringLiteral("Prof"));
        QCOMPARE(id->asInteger(), 2);
        QCOMPARE(nome->asString(), QStringLiteral("Professores"));
        QCOMPARE(mensagemDe([&] {
                     // Two target description fields against one source field is a count mismatch
                     // and throws.
                     dm.PesquisarCampos(id, {nome, nome}, QStringLiteral("A"), {nome});
                 }),
                 QStringLiteral("Array de campos-descrição não têm a mesma quantidade de itens."));
        TLista lista;
        // Passing a list needs IPesquisaListaParametros, which this module lacks.
        QCOMPARE(mensagemDe([&] { dm.Pesquisar(QStringLiteral("A"), &lista); }),
                 QStringLiteral(
                     "Interface IPesquisaListaParametros não implementada. Não é possível usar lista."));
    }

    void insercaoRapida()
    {
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        QVERIFY(dm.PermiteInsercaoRapida());
        QCOMPARE(dm.NomeTabSheetInsercao(), QStringLiteral("tsCadastro"));
        // Starts an insert with the given text already in Nome.
        dm.IniciarInsercaoRapida(QStringLiteral("Funcionários"));
        QCOMPARE(dm.dts->state(), db::DataSet::State::Insert);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Funcionários"));
        dm.dts->post();
        QCOMPARE(dm.ValorCampoID(), 5);
        dm.LocalizarInserido(dm.ValorCampoID());
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("Nome"))->asString(),
                 QStringLiteral("Funcionários"));

        // Registering with an empty tab name throws and, as the next check shows, also withdraws
        // quick insert.
        QCOMPARE(
            mensagemDe([&] { dm.RegistrarInsercaoRapida(QString(), &QObject::staticMetaObject, QString()); }),
            QStringLiteral("Atributo 'NomeTabSheetInsercao' não definido."));
        QCOMPARE(mensagemDe([&] { dm.ClasseFormInsercao(); }),
                 QStringLiteral(
                     "Datamodule não permite inserção rápida. Entre em contato com o suporte técnico."));
        QCOMPARE(mensagemDe([&] { dm.RegistrarInsercaoRapida(QStringLiteral("ts"), nullptr, QString()); }),
                 QStringLiteral("Atributo 'ClasseFormInsercao' não definido."));
    }

    void passosDaPesquisa()
    {
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        dm.FiltrarPesquisa(QStringLiteral("Alunos"));
        dm.dtsPesquisa->open();
        // Stepping back from the first result loads nothing, so the main dataset stays closed.
        dm.PesquisaAnterior();
        QVERIFY(!dm.dts->isActive());
        // "Alunos" matches groups 1 and 3 in key order; stepping past the last keeps 3, and
        // stepping back returns to 1.
        dm.PesquisaProxima();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdGrupo"))->asInteger(), 3);
        dm.PesquisaProxima();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdGrupo"))->asInteger(), 3);
        dm.PesquisaAnterior();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdGrupo"))->asInteger(), 1);
    }

    // --- duplicate merge -------------------------------------------------------------------------

    void excluirDuplicado()
    {
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        // The merge is registered, its batch starts with SET NOCOUNT ON and its command timeout is
        // 90 seconds.
        QVERIFY(dm.ExclusaoDuplicadoRegistrada());
        QVERIFY(dm.cmdExcluirDuplicado->sql().startsWith(QStringLiteral("SET NOCOUNT ON UPDATE")));
        QCOMPARE(dm.cmdExcluirDuplicado->commandTimeout(), 90);
        dm.Filtrar(QStringLiteral("WHERE g.IdGrupo = 3"));
        dm.dts->open();
        dm.dts->edit();
        // A record being edited is refused before any merge window runs.
        QCOMPARE(mensagemDe([&] { dm.ExcluirDuplicado(); }),
                 QStringLiteral("O registro está sendo editado."));
        dm.dts->cancel();
        // The merge window answers with group 1, so group 3 is deleted, its two members join
        // member 1 in group 1, group 1 is reloaded and no transaction is left open.
        TFrmExcluirDuplicadoTeste::s_receber = 1;
        dm.ExcluirDuplicado();
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteGrupo WHERE IdGrupo = 3")), 0);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteMembro WHERE IdGrupo = 1")), 3);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdGrupo"))->asInteger(), 1);
        QVERIFY(!m_banco.conexao->Conexao->inTransaction());
    }

    void excluirDuplicadoFalhaDesfazTudo()
    {
        TDmTesteGrupo dm(nullptr, m_banco.conexao.get());
        // A division by zero appended to the batch makes it fail after its UPDATE and DELETE have
        // run.
        dm.cmdExcluirDuplicado->setSql(dm.cmdExcluirDuplicado->sql() + QStringLiteral(" SELECT 1 / 0"));
        dm.Filtrar(QStringLiteral("WHERE g.IdGrupo = 3"));
        dm.dts->open();
        TFrmExcluirDuplicadoTeste::s_receber = 1;
        DialogRecorder dialogos;
        // The failure shows one dialog and undoes both statements: group 3 and its two members
        // remain, and no transaction is left open.
        dm.ExcluirDuplicado();
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteGrupo WHERE IdGrupo = 3")), 1);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbTesteMembro WHERE IdGrupo = 3")), 2);
        QVERIFY(!m_banco.conexao->Conexao->inTransaction());
    }

    void confirmacaoDaExclusao()
    {
        using M = T_DmModeloDatasetPesquisaExcluirDuplicado;
        // An empty choice and a choice equal to the removed key each throw; a different key throws
        // nothing, so the message is empty.
        QCOMPARE(mensagemDe([] { M::ValidarEscolha(3, QVariant()); }),
                 QStringLiteral("Não foi selecionado o registro que receberá os dados."));
        QCOMPARE(mensagemDe([] { M::ValidarEscolha(3, 3); }),
                 QStringLiteral("Não é possível excluir pois os dois registros são iguais."));
        QCOMPARE(mensagemDe([] { M::ValidarEscolha(3, 1); }), QString());
        // The text names the removed record, then the receiving one, and asks for the removed key
        // to be typed back.
        QCOMPARE(M::TextoConfirmacao(QStringLiteral("Alunos (repetido)"), QStringLiteral("Alunos"),
                                     QStringLiteral("3")),
                 QStringLiteral("Todas as informações vinculadas ao registro\r\n--> Alunos (repetido)\r\n\r\n"
                                "serão alterados para pertencer ao registro\r\n--> Alunos.\r\n\r\n\r\n"
                                "Para confirmar, digite abaixo o código '3'."));
        // The typed code must equal the key exactly; a leading space fails.
        QVERIFY(M::ConfirmacaoValida(QStringLiteral("3"), QStringLiteral("3")));
        QVERIFY(!M::ConfirmacaoValida(QStringLiteral(" 3"), QStringLiteral("3")));
    }
};

VALTRIX_TEST(TestModeloPesquisa)
#include "tst_ModeloPesquisa.moc"
