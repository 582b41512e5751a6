#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "platform/AppContext.h"

#include <QBuffer>

using Ambiente = testlib::ProgramaDemo;
using testlib::mensagemDe;

class TestControleAcesso : public QObject
{
    Q_OBJECT

private slots:
    void listaDeFuncionalidades_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("nome");
        QTest::newRow("1") << 1 << QStringLiteral("Utilitários / Controle de acesso");
        QTest::newRow("4 sem entrada") << 4 << QString();
        QTest::newRow("9 sem entrada") << 9 << QString();
        QTest::newRow("29 com espaço") << 29 << QStringLiteral("Movimentação / Entrega de produto ");
        QTest::newRow("40 com espaço")
            << 40 << QStringLiteral("Movimentação / Entrega de produto / Conceder desconto ");
        QTest::newRow("41 com espaço")
            << 41
            << QStringLiteral("Arquivo / Cadastro de clientes / Alterar percentual de desconto automático ");
        QTest::newRow("42 com espaço")
            << 42 << QStringLiteral("Arquivo / Cadastro de clientes / Cadastro de pedido ");
        QTest::newRow("49 com espaço") << 49 << QStringLiteral("Utilitários / Gerador de relatórios ");
        QTest::newRow("50 com espaço")
            << 50 << QStringLiteral("Utilitários / Gerador de relatórios / Guias para associar relatórios ");
        QTest::newRow("56") << 56
                            << QStringLiteral("Movimentação / Venda para cartão selecionar usuário da venda");
        QTest::newRow("-1") << -1 << QStringLiteral("Funcionalidade sempre visível ou permitida");
        QTest::newRow("-150 vale -1") << -150 << QStringLiteral("Funcionalidade sempre visível ou permitida");
        QTest::newRow("-2") << -2 << QStringLiteral("Funcionalidade nunca visível ou permitida");
    }

    void listaDeFuncionalidades()
    {
        QFETCH(int, numero);
        QFETCH(QString, nome);
        TDmControleAcesso2 acesso;
        QCOMPARE(acesso.NomeFuncionalidade(numero), nome);

        int entradas = 0;
        for (const TFuncionalidade &f : acesso.ListaFuncionalidade()) {
            if (f.Numero != 0) {
                ++entradas;
                QCOMPARE(f.Categoria, 7);
                QCOMPARE(acesso.ListaFuncionalidade().at(f.Numero).Numero, f.Numero);
            }
        }
        QCOMPARE(entradas, 53);
    }

    // Before any login only the pseudo-numbers give access.
    void tipoAcessoAntesDoLogin()
    {
        TDmControleAcesso2 acesso;
        QCOMPARE(acesso.TipoAcesso(-1), 2);
        QCOMPARE(acesso.TipoAcesso(-101), 2);
        QCOMPARE(acesso.TipoAcesso(-100), 0);
        QCOMPARE(acesso.TipoAcesso(-2), 0);
        QCOMPARE(acesso.TipoAcesso(17), 0);
        QVERIFY(acesso.PossuiAcesso(-1));
        QVERIFY(!acesso.PossuiAcesso(17));
        QCOMPARE(TDmControleAcesso2::DescricaoTipoAcesso(0), QStringLiteral("---"));
        QCOMPARE(TDmControleAcesso2::DescricaoTipoAcesso(2), QStringLiteral("Gravação ou execução"));
    }

    void loginRecusado_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        const QString inexistente = QStringLiteral("Login inexistente ou não ativo.");
        const QString incorreta = QStringLiteral("Senha incorreta.");
        QTest::newRow("login inexistente") << "ninguem"
                                           << "admin" << inexistente;
        QTest::newRow("sem unidade") << "semunidade"
                                     << "abc" << inexistente;
        QTest::newRow("inativo") << "inativo"
                                 << "abc" << inexistente;
        QTest::newRow("senha errada") << "admin"
                                      << "admin1" << incorreta;
        QTest::newRow("senha vazia") << "admin"
                                     << "" << incorreta;
        QTest::newRow("maiúsculas contam na senha") << "admin"
                                                    << "ADMIN" << incorreta;
        QTest::newRow("11 caracteres") << "dez"
                                       << "abcdefghij " << incorreta;
    }

    void loginRecusado()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        a.criarOperador(60, QStringLiteral("semunidade"), QStringLiteral("abc"), true, {});
        a.criarOperador(61, QStringLiteral("inativo"), QStringLiteral("abc"), false, {1});
        a.criarOperador(62, QStringLiteral("dez"), QStringLiteral("abcdefghij"), true, {1});

        bool ehErroLogin = false;
        QString texto;
        try {
            a.acesso->EfetuarLogin(login, senha, 5, 1);
        } catch (const EErroLogin &e) {
            ehErroLogin = true;
            texto = e.message();
        }
        QVERIFY(ehErroLogin);
        QCOMPARE(texto, mensagem);
        QCOMPARE(a.acesso->IdUsuario, 0);
        QVERIFY(!a.acesso->dtsValidarLoginSenha->isActive());
        QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM #TempTable")).toInt(), 0);
    }

    // Blanks after the password up to the box's 10 characters are the stored padding itself.
    void senhaComEspacosAoFinal()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        a.criarOperador(62, QStringLiteral("dez"), QStringLiteral("abcdefghij"), true, {1});
        a.acesso->EfetuarLogin(QStringLiteral("admin"), QStringLiteral("admin     "), 5, 1);
        QCOMPARE(a.acesso->Login, QStringLiteral("admin"));
        a.acesso->EfetuarLogin(QStringLiteral("dez"), QStringLiteral("abcdefghij"), 5, 1);
        QCOMPARE(a.acesso->IdUsuario, 62);
    }

    void loginMontaContexto()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        const QByteArray logo("\xFF\xD8\xFF\xE0 logotipo", 14);
        db::Parameters p;
        p.add(db::Parameter(QStringLiteral("Logo"), db::FieldType::Bytes));
        p[0].setValue(logo);
        a.conexao->Conexao->execute(QStringLiteral("UPDATE TbParametroGlobal SET LogotipoEsquerda = :Logo, "
                                                   "MensagemComprovanteCaixa = 'Volte sempre', "
                                                   "TituloCampoClienteAgrupamento2 = 'Turma', "
                                                   "StPermiteEstoqueNegativo = 1"),
                                    p);

        a.acesso->EfetuarLogin(QStringLiteral("Caixa"), QStringLiteral("caixa"), 9, 2);
        TDmControleAcesso2 &c = *a.acesso;
        QCOMPARE(c.IdUsuario, 4);
        QCOMPARE(c.Login, QStringLiteral("caixa"));
        QCOMPARE(c.NomeUsuario, QStringLiteral("Operador de Caixa"));
        QCOMPARE(c.SenhaUsuario, QStringLiteral("57555D4C551414141414"));
        QCOMPARE(c.TempoProtecaoTela, 9);
        QCOMPARE(c.IdCantina, 2);
        QCOMPARE(c.NomeCantina, QStringLiteral("Lanchonete do Ginásio"));
        QCOMPARE(c.SiglaCantina, QStringLiteral("LUMIRAX"));
        QCOMPARE(a.valor(QStringLiteral("SELECT IdUsuario FROM #TempTable")).toInt(), 4);
        QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM #TempTable")).toInt(), 1);

        QCOMPARE(c.TipoAcesso(16), 1);
        QCOMPARE(c.TipoAcesso(23), 2);
        QCOMPARE(c.TipoAcesso(17), 0);
        QCOMPARE(c.ListaPermissaoAcesso().size(), 19);

        QCOMPARE(c.MensagemComprovanteCaixa, QStringLiteral("Volte sempre"));
        QCOMPARE(c.TituloCampoClienteAgrupamento2, QStringLiteral("Turma"));
        QVERIFY(c.StPermiteEstoqueNegativo);
        QVERIFY(c.AtualizadorVersaoBD > 0);
        QCOMPARE(c.LogotipoEsquerda->data(), logo);
        QCOMPARE(c.LogotipoEsquerda->pos(), 0);
        QCOMPARE(c.LogotipoDireita->size(), 0);

        // A new login replaces operator, permissions and canteen.
        c.EfetuarLogin(QStringLiteral("almox"), QStringLiteral("almox"), 5, 3);
        QCOMPARE(c.IdUsuario, 5);
        QCOMPARE(c.NomeCantina, QStringLiteral("Almoxarifado"));
        QCOMPARE(c.TipoAcesso(23), 0);
        QCOMPARE(c.TipoAcesso(44), 2);
        QCOMPARE(a.valor(QStringLiteral("SELECT IdUsuario FROM #TempTable")).toInt(), 5);
    }

    // The level of a functionality is the highest over the operator's groups.
    void doisGruposComNiveis1e2()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        a.executar(QStringLiteral("INSERT INTO TbFuncionalidadeGrupo (IdFuncionalidade, IdGrupo, TipoAcesso) "
                                  "VALUES (16, 4, 2)"));
        a.executar(QStringLiteral("INSERT INTO TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (4, 4)"));
        a.acesso->EfetuarLogin(QStringLiteral("caixa"), QStringLiteral("caixa"), 5, 1);
        QCOMPARE(a.acesso->TipoAcesso(16), 2);
        QCOMPARE(a.acesso->TipoAcesso(30), 2); // from the second group only

        QVERIFY(a.acesso->UsuarioPossuiAcesso(16, 4));
        QVERIFY(!a.acesso->UsuarioPossuiAcesso(24, 4));
        QVERIFY(!a.acesso->UsuarioPossuiAcesso(16, 999));
        int id = 0;
        QVERIFY(a.acesso->LoginPossuiAcesso(24, QStringLiteral("admin"), &id));
        QCOMPARE(id, 3);
        id = 0;
        QVERIFY(!a.acesso->LoginPossuiAcesso(24, QStringLiteral("caixa"), &id));
        QCOMPARE(id, 0);
        QVERIFY(!a.acesso->LoginPossuiAcesso(24, QStringLiteral("' OR 1=1 --"), &id));
    }

    void criarTabelaFuncionalidadesDuasVezes()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        a.acesso->CriarTabelaFuncionalidades();
        a.acesso->CriarTabelaFuncionalidades();
        QCOMPARE(a.valor(QStringLiteral("SELECT COUNT(*) FROM #TbFuncionalidade")).toInt(), 53);
        QCOMPARE(a.valor(QStringLiteral("SELECT NomeFuncionalidade FROM #TbFuncionalidade "
                                        "WHERE IdFuncionalidade = 29"))
                     .toString(),
                 QStringLiteral("Movimentação / Entrega de produto "));
        QVERIFY(!a.conexao->Conexao->inTransaction());
    }

    void loginRequisitante()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        // The installation's requisitioner password is what the seed stored.
        a.acesso->EfetuarLogin(TDmControleAcesso2::LoginRequisitante, TDmControleAcesso2::SenhaRequisitante(),
                               0, 1);
        QCOMPARE(a.acesso->TipoAcesso(44), 2);

        a.acesso->EfetuarLoginRequisitante(QStringLiteral("secretaria"), QStringLiteral("1234"));
        QCOMPARE(a.acesso->NomeCliente, QStringLiteral("Fernanda Alves Ribeiro"));
        QVERIFY(a.acesso->IdCliente > 0);
        QVERIFY(a.acesso->IdClienteTipo > 0);
        QVERIFY(!a.acesso->NomeClienteTipo.isEmpty());
        QCOMPARE(a.acesso->SenhaCliente.size(), 20);
        QVERIFY(!a.acesso->dtsValidarLoginSenhaRequisitante->isActive());

        QCOMPARE(
            mensagemDe([&] { a.acesso->EfetuarLoginRequisitante(QStringLiteral("secretaria"), "4321"); }),
            QStringLiteral("Senha incorreta."));
        QCOMPARE(mensagemDe([&] { a.acesso->EfetuarLoginRequisitante(QStringLiteral("ninguem"), "1234"); }),
                 QStringLiteral("Login inexistente ou não ativo."));
        // With an integration view the key loses its first character ("R6" becomes "6").
        a.acesso->NomeViewIntegracao = QStringLiteral("VwIntegracao");
        QCOMPARE(a.acesso->ChaveSenhaRequisitante(QStringLiteral("R6")), QStringLiteral("6"));
        QCOMPARE(
            mensagemDe([&] { a.acesso->EfetuarLoginRequisitante(QStringLiteral("secretaria"), "1234"); }),
            QStringLiteral("Senha incorreta."));
    }

    void senhaRequisitanteConfiguravel()
    {
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path() + QLatin1Char('/'));
        const QByteArray antes = qgetenv("VALTRIX_SENHA_REQUISITANTE");
        qunsetenv("VALTRIX_SENHA_REQUISITANTE");
        QCOMPARE(TDmControleAcesso2::SenhaRequisitante(), QStringLiteral("R"));
        qputenv("VALTRIX_SENHA_REQUISITANTE", "K");
        QCOMPARE(TDmControleAcesso2::SenhaRequisitante(), QStringLiteral("K"));
        GravarIniTexto(QStringLiteral("Login"), QStringLiteral("SenhaRequisitante"), QStringLiteral("Z"));
        QCOMPARE(TDmControleAcesso2::SenhaRequisitante(), QStringLiteral("Z"));
        if (antes.isEmpty())
            qunsetenv("VALTRIX_SENHA_REQUISITANTE");
        else
            qputenv("VALTRIX_SENHA_REQUISITANTE", antes);
        platform::AppContext::reset();
    }
};

VALTRIX_TEST(TestControleAcesso)
#include "tst_ControleAcesso.moc"
