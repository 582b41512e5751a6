#include "TestMain.h"

#include "ProgramaDemo.h"
#include "customers/DCartaoRotativo.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/DataSet.h"
#include "widgets/DbEdit.h"
#include "widgets/DbMemo.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

class TestIdentificarContaCartao : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    static void digitar(TFraIdentificarContaCartao &fra, const QString &texto)
    {
        fra.edtPesquisa->setText(texto);
        QTest::keyClick(fra.edtPesquisa, Qt::Key_Return);
    }

    static QColor corAtivo(const TFraIdentificarContaCartao &fra)
    {
        return fra.edtStAtivo->palette().color(QPalette::Text);
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
    }
    void cleanup() { m_amb.fechar(); }

    void prepararExigeModulos()
    {
        TFraIdentificarContaCartao fra;
        fra.setObjectName(QStringLiteral("FraOrigem"));
        QCOMPARE(mensagemDe([&] { fra.Preparar(); }),
                 QStringLiteral(
                     "É necessário utilizar o método Iniciar_DataModules antes de preparar o FraOrigem."));
        fra.Iniciar_DataModules();
        QCOMPARE(mensagemDe([&] { fra.Preparar(); }), QString());
        QCOMPARE(fra.lblPesquisa->text(), QStringLiteral("Número do cartão ou nome do cliente"));
    }

    void identificarPorNumero_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<int>("cartao");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<bool>("ativo");
        QTest::addColumn<bool>("rotativoVinculado");
        QTest::newRow("permanente entre brancos")
            << "  1002 "
            << "Bruno Henrique Lima" << 1002 << "12,00" << true << false;
        QTest::newRow("cliente inativo") << "1003"
                                         << "Carla Mendes Oliveira" << 1003 << "0,00" << false << false;
        QTest::newRow("rotativo vinculado") << "9003"
                                            << "Bruno Henrique Lima" << 9003 << "12,00" << true << true;
        QTest::newRow("rotativo de visitante") << "9001"
                                               << "Cartão rotativo 9001" << 9001 << "20,00" << true << false;
    }

    void identificarPorNumero()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, conta);
        QFETCH(int, cartao);
        QFETCH(QString, saldo);
        QFETCH(bool, ativo);
        QFETCH(bool, rotativoVinculado);
        TFraIdentificarContaCartao fra;
        fra.Iniciar_DataModules();
        QSignalSpy identificacoes(&fra, &TFraIdentificarContaCartao::Identificacao);
        digitar(fra, digitado);
        QCOMPARE(identificacoes.count(), 1);
        QVERIFY(fra.Identificado());
        QVERIFY(fra.edtPesquisa->text().isEmpty());
        QCOMPARE(fra.ContaDescricao(), conta);
        QCOMPARE(fra.NumeroCartaoUtilizado(), cartao);
        QCOMPARE(fra.edtSaldoAtual->text(), saldo);
        QCOMPARE(fra.edtContaDescricao->text(), conta);
        QCOMPARE(fra.ClienteAtivo(), ativo);
        QCOMPARE(corAtivo(fra), ativo ? QColor(0, 128, 128) : QColor(Qt::red));
        QCOMPARE(fra.CartaoRotativoVinculadoACliente(), rotativoVinculado);
        QCOMPARE(fra.UltimoNumeroInformado(), qint64(cartao));
        QVERIFY(m_amb.dialogos->requests().isEmpty());
    }

    void numeroDesconhecidoNaoIdentifica()
    {
        TFraIdentificarContaCartao fra;
        fra.Iniciar_DataModules();
        digitar(fra, QStringLiteral("424242"));
        QVERIFY(!fra.Identificado());
        QCOMPARE(fra.UltimoNumeroInformado(), qint64(424242));
        // nothing typed: nothing happens
        QSignalSpy identificacoes(&fra, &TFraIdentificarContaCartao::Identificacao);
        digitar(fra, QStringLiteral("   "));
        QCOMPARE(identificacoes.count(), 0);
    }

    void identificarPorNome()
    {
        TFraIdentificarContaCartao fra;
        fra.Iniciar_DataModules();
        // one customer: his permanent card, with the colour of an inactive customer
        digitar(fra, QStringLiteral("Carla"));
        QCOMPARE(fra.NumeroCartaoUtilizado(), 1003);
        QCOMPARE(fra.UltimoNumeroInformado(), qint64(-1));
        QCOMPARE(corAtivo(fra), QColor(Qt::red));
        digitar(fra, QStringLiteral("Bruno"));
        QCOMPARE(fra.ContaDescricao(), QStringLiteral("Bruno Henrique Lima"));
        QCOMPARE(corAtivo(fra), QColor(0, 128, 128));
        QVERIFY(!fra.CartaoRotativoVinculadoACliente());
        // a customer without a permanent card reaches card 0, which the screens refuse
        digitar(fra, QStringLiteral("Fernanda"));
        QVERIFY(fra.dtsIdentificarConta()->isActive());
        QCOMPARE(fra.NumeroCartaoUtilizado(), 0);
        QVERIFY(m_amb.dialogos->requests().isEmpty());
    }

    void semCorrespondenciaAbrePesquisa()
    {
        TFraIdentificarContaCartao fra;
        fra.Iniciar_DataModules();
        digitar(fra, QStringLiteral("1002"));
        QVERIFY(fra.Identificado());
        // not a number, and no customer matches: the search window opens; cancelled, nothing new
        m_amb.dialogos->cancelar();
        digitar(fra, QStringLiteral("12a"));
        QCOMPARE(m_amb.dialogos->count(), 1);
        QCOMPARE(m_amb.dialogos->last().kind, DialogRequest::Kind::Window);
        QVERIFY(fra.edtPesquisa->text().isEmpty());
        QCOMPARE(fra.NumeroCartaoUtilizado(), 1002);
        QVERIFY(!fra.DmCartaoRotativo->dtsPesquisa->isActive());
    }

    void observacoesComBarraPassandoDeTresLinhas()
    {
        m_amb.executar(
            QStringLiteral("UPDATE TbCliente SET Observacoes = 'um' + CHAR(13) + CHAR(10) + 'dois' + "
                           "CHAR(13) + CHAR(10) + 'tres' + CHAR(13) + CHAR(10) + 'quatro' "
                           "WHERE NumeroCartaoPermanente = 1002"));
        m_amb.executar(QStringLiteral(
            "UPDATE TbCliente SET Observacoes = 'uma linha' WHERE NumeroCartaoPermanente = 1001"));
        TFraIdentificarContaCartao fra;
        fra.resize(640, 320);
        fra.Iniciar_DataModules();
        fra.show();
        digitar(fra, QStringLiteral("1002"));
        QCOMPARE(fra.memObservacoes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        testlib::salvarCaptura(fra.grab(), QStringLiteral("identificar-conta.png"));
        digitar(fra, QStringLiteral("1001"));
        QCOMPARE(fra.memObservacoes->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        fra.Reiniciar();
        QVERIFY(!fra.Identificado());
    }
};

VALTRIX_TEST(TestIdentificarContaCartao)

#include "tst_IdentificarContaCartao.moc"
