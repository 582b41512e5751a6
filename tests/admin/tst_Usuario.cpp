#include "TestMain.h"

#include "ProgramaDemo.h"
#include "admin/DUsuario.h"

using testlib::mensagemDe;

class TestUsuario : public QObject
{
    Q_OBJECT

    testlib::ConexaoDemo m_banco;

    QVariant valor(const QString &sql) const { return m_banco.valor(sql); }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_banco.abrir());
        m_banco.executar(
            QStringLiteral("INSERT INTO TbUsuario ( IdUsuario, Login, Senha, NomeUsuario, "
                           "TempoProtecaoTela, StAtivo ) VALUES ( 30, 'joana', '', 'Joana D''Arc', 5, 1 ), "
                           "( 31, 'antigo', 'X', 'Operador antigo', 5, 0 )"));
    }
    void cleanup() { m_banco.conexao.reset(); }

    void pesquisaRegistrada()
    {
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        QCOMPARE(dm.TituloPesquisa(), QStringLiteral("Pesquisar operadores"));
        QCOMPARE(dm.CampoPesquisa(), QStringLiteral("login ou nome do operador"));
        QCOMPARE(dm.dtsPesquisaCampoID()->name(), QStringLiteral("IdUsuario"));
        QCOMPARE(dm.dtsPesquisaCampoDS()->name(), QStringLiteral("NomeUsuario"));
    }

    void pesquisarPorTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("aspas no nome") << "D'Arc" << QStringList{"30"};
        QTest::newRow("codigo") << "4" << QStringList{"4"};
        QTest::newRow("parte do nome") << "ntig" << QStringList{"31"};
        QTest::newRow("injecao") << "x' OR 1=1 --" << QStringList{};
    }

    void pesquisarPorTexto()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, ids);
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        dm.PesquisarPorTexto(texto);
        dm.dtsPesquisa->open();
        QStringList achados;
        for (dm.dtsPesquisa->first(); !dm.dtsPesquisa->eof(); dm.dtsPesquisa->next())
            achados << dm.dtsPesquisa->fieldByName(QStringLiteral("IdUsuario"))->asString();
        achados.sort();
        QCOMPARE(achados, ids);
    }

    void textosDaPesquisa()
    {
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        dm.PesquisarPorTexto(QStringLiteral("a'b"));
        QVERIFY(dm.dtsPesquisa->sql().contains(QStringLiteral(
            " WHERE  ( ( CAST( u.IdUsuario AS VARCHAR ) = 'a''b' )          OR ( u.NomeUsuario "
            "LIKE '%a''b%' ) ) ")));
        dm.PesquisarPorIdOuLogin(QStringLiteral("caixa"));
        QVERIFY(dm.dtsPesquisa->sql().contains(QStringLiteral(
            " WHERE  ( CAST( u.IdUsuario AS VARCHAR ) = 'caixa'         OR u.Login = 'caixa' ) ")));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("IdUsuario"))->asInteger(), 4);
        dm.PesquisarPorId(0);
        dm.dtsPesquisa->open();
        QVERIFY(dm.dtsPesquisa->isEmpty());
        dm.PesquisarPorId(3);
        dm.dtsPesquisa->open();
        dm.AbrirSelecionado();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Login"))->asString(), QStringLiteral("admin"));
    }

    void filtrarPorLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("linhas");
        QTest::newRow("ativo") << "joana" << 1;
        QTest::newRow("inativo") << "antigo" << 0;
        QTest::newRow("aspas") << "jo'ana" << 0;
    }

    void filtrarPorLogin()
    {
        QFETCH(QString, login);
        QFETCH(int, linhas);
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        dm.FiltrarPorLogin(login);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), linhas);
    }

    void cadastro()
    {
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        dm.FiltrarPorId(0);
        dm.dts->open();
        dm.dts->append();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("TempoProtecaoTela"))->asInteger(), 5);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_StAtivo"))->asString(), QStringLiteral("Sim"));
        dm.dts->fieldByName(QStringLiteral("Login"))->setValue(QStringLiteral("novo"));
        dm.dts->fieldByName(QStringLiteral("NomeUsuario"))->setValue(QStringLiteral("Novo operador"));
        QCOMPARE(mensagemDe([&] { dm.dts->post(); }), QStringLiteral("O campo Senha não foi informado.\r\n"));
        dm.dts->fieldByName(QStringLiteral("Senha"))->setValue(QStringLiteral("ABCD"));
        dm.dts->post();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdUsuario"))->asInteger(), 32);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_Senha"))->asString(), QStringLiteral("atribuída"));
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("StAtivo"))->setValue(false);
        dm.dts->post();
        QCOMPARE(valor(QStringLiteral("SELECT StAtivo FROM TbUsuario WHERE IdUsuario = 32")).toBool(), false);
        dm.dts->remove();
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbUsuario WHERE IdUsuario = 32")).toInt(), 0);
    }

    void alterarSenhaETempo()
    {
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        dm.AlterarSenhaETempoBloqueio(30, QStringLiteral("0A0B"), 12);
        QCOMPARE(valor(QStringLiteral("SELECT RTRIM(Senha) FROM TbUsuario WHERE IdUsuario = 30")).toString(),
                 QStringLiteral("0A0B"));
        QCOMPARE(
            valor(QStringLiteral("SELECT TempoProtecaoTela FROM TbUsuario WHERE IdUsuario = 30")).toInt(),
            12);
        QVERIFY(!dm.dts->isActive());
        QCOMPARE(mensagemDe([&] { dm.AlterarSenhaETempoBloqueio(99, QStringLiteral("X"), 1); }),
                 QStringLiteral("Usuário não encontrado."));
        QVERIFY(!dm.dts->isActive());
        dm.AlterarSenha(31, QStringLiteral("FFFF"));
        dm.AlterarTempoProtecaoTela(31, 0);
        QCOMPARE(valor(QStringLiteral("SELECT RTRIM(Senha) FROM TbUsuario WHERE IdUsuario = 31")).toString(),
                 QStringLiteral("FFFF"));
        QCOMPARE(
            valor(QStringLiteral("SELECT TempoProtecaoTela FROM TbUsuario WHERE IdUsuario = 31")).toInt(), 0);
    }

    void cantinaEFiltros()
    {
        TDmUsuario dm(nullptr, m_banco.conexao.get());
        const int cantina =
            valor(QStringLiteral("SELECT MIN(IdCantina) FROM TbUsuarioCantina WHERE IdUsuario = 1")).toInt();
        QVERIFY(dm.PodeUsarCantina(1, cantina));
        QVERIFY(!dm.PodeUsarCantina(30, cantina));
        dm.FiltrarAtendentes();
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(),
                 valor(QStringLiteral("SELECT COUNT(DISTINCT IdUsuarioAtendente) FROM TbLancamentoConsumo"))
                     .toInt());
        dm.FiltrarResponsaveisMovimentacao();
        dm.dts->open();
        QCOMPARE(
            dm.dts->recordCount(),
            valor(QStringLiteral("SELECT COUNT(DISTINCT IdUsuario) FROM TbProdutoMovimentacao")).toInt());
    }
};

VALTRIX_TEST(TestUsuario)
#include "tst_Usuario.moc"
