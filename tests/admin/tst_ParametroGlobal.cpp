#include "TestMain.h"

#include "ProgramaDemo.h"
#include "admin/DParametroGlobal.h"

using testlib::mensagemDe;

class TestParametroGlobal : public QObject
{
    Q_OBJECT

    testlib::ConexaoDemo m_banco;

    QVariant coluna(const QString &nome) const
    {
        return m_banco.valor(QStringLiteral("SELECT ") + nome + QStringLiteral(" FROM TbParametroGlobal"));
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_banco.abrir());
        db::Parameters ps;
        ps.add(db::Parameter(QStringLiteral("E"), db::FieldType::Bytes)).setValue(QByteArray("\x01\x02", 2));
        ps.add(db::Parameter(QStringLiteral("D"), db::FieldType::Bytes)).setValue(QByteArray("\x03\x04", 2));
        m_banco.conexao->Conexao->execute(
            QStringLiteral("UPDATE TbParametroGlobal SET StDevolucaoProdutosDinheiro = 1, "
                           "StDevolucaoCreditoSaldoNegativo = 1, LogotipoEsquerda = :E, "
                           "LogotipoDireita = :D"),
            ps);
    }
    void cleanup() { m_banco.conexao.reset(); }

    void lerLinha()
    {
        TDmParametroGlobal dm(nullptr, m_banco.conexao.get());
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Id"))->asInteger(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("MensagemComprovanteCaixa"))->asString(),
                 coluna(QStringLiteral("MensagemComprovanteCaixa")).toString());
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("LogotipoDireita"))->asBytes(),
                 QByteArray("\x03\x04", 2));
    }

    void gravarPreservaDevolucaoELogotipos()
    {
        TDmParametroGlobal dm(nullptr, m_banco.conexao.get());
        dm.dts->open();
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("MensagemComprovanteCaixa"))
            ->setValue(QStringLiteral("Volte sempre"));
        dm.dts->fieldByName(QStringLiteral("QtdMinutosAtualizar"))->setValue(15);
        dm.dts->fieldByName(QStringLiteral("StDevolucaoProdutosDinheiro"))->setValue(false);
        dm.dts->fieldByName(QStringLiteral("LogotipoEsquerda"))->setValue(QByteArray("xx"));
        dm.dts->fieldByName(QStringLiteral("AtualizadorProxyServidor"))->setValue(QString());
        dm.dts->fieldByName(QStringLiteral("AtualizadorProxyPorta"))->setValue(0);
        dm.dts->post();
        QCOMPARE(coluna(QStringLiteral("MensagemComprovanteCaixa")).toString(),
                 QStringLiteral("Volte sempre"));
        QCOMPARE(coluna(QStringLiteral("QtdMinutosAtualizar")).toInt(), 15);
        QCOMPARE(coluna(QStringLiteral("StDevolucaoProdutosDinheiro")).toBool(), true);
        QCOMPARE(coluna(QStringLiteral("StDevolucaoCreditoSaldoNegativo")).toBool(), true);
        QCOMPARE(coluna(QStringLiteral("LogotipoEsquerda")).toByteArray(), QByteArray("\x01\x02", 2));
        QCOMPARE(coluna(QStringLiteral("LogotipoDireita")).toByteArray(), QByteArray("\x03\x04", 2));
        QVERIFY(coluna(QStringLiteral("AtualizadorProxyServidor")).isNull());
        QVERIFY(coluna(QStringLiteral("AtualizadorProxyPorta")).isNull());
        QCOMPARE(m_banco.valor(QStringLiteral("SELECT COUNT(*) FROM TbParametroGlobal")).toInt(), 1);
    }

    void minutosForaDoIntervalo()
    {
        TDmParametroGlobal dm(nullptr, m_banco.conexao.get());
        dm.dts->open();
        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("QtdMinutosAtualizar"))->setValue(61);
        QVERIFY(mensagemDe([&] {
                    dm.dts->post();
                }).contains(QStringLiteral("CK_TbParametroGlobalQtdMinutosAtualizar")));
        QCOMPARE(dm.dts->state(), db::DataSet::State::Edit);
        dm.dts->fieldByName(QStringLiteral("QtdMinutosAtualizar"))->clear();
        QCOMPARE(mensagemDe([&] { dm.dts->post(); }),
                 QStringLiteral("O campo QtdMinutosAtualizar não foi informado.\r\n"));
    }

    void logotipos_data()
    {
        QTest::addColumn<bool>("esquerda");
        QTest::newRow("esquerda") << true;
        QTest::newRow("direita") << false;
    }

    void logotipos()
    {
        QFETCH(bool, esquerda);
        std::unique_ptr<TDmParametroGlobalLogotipo> dm;
        if (esquerda)
            dm = std::make_unique<TDmParametroGlobalLogotipoEsquerda>(nullptr, m_banco.conexao.get());
        else
            dm = std::make_unique<TDmParametroGlobalLogotipoDireita>(nullptr, m_banco.conexao.get());
        const QString esta = dm->Coluna();
        const QString outra =
            esquerda ? QStringLiteral("LogotipoDireita") : QStringLiteral("LogotipoEsquerda");
        const QByteArray outraAntes = coluna(outra).toByteArray();
        dm->dts->open();
        QCOMPARE(dm->dts->fieldCount(), 2);
        dm->dts->edit();
        dm->dts->fieldByName(esta)->setValue(QByteArray("\xFF\xD8novo", 6));
        dm->dts->post();
        QCOMPARE(coluna(esta).toByteArray(), QByteArray("\xFF\xD8novo", 6));
        dm->dts->remove();
        QVERIFY(coluna(esta).isNull());
        QCOMPARE(coluna(outra).toByteArray(), outraAntes);
        QCOMPARE(m_banco.valor(QStringLiteral("SELECT COUNT(*) FROM TbParametroGlobal")).toInt(), 1);
        QCOMPARE(coluna(QStringLiteral("StDevolucaoProdutosDinheiro")).toBool(), true);
        // Inserting into the empty list writes the column of the one row again.
        dm->dts->append();
        dm->dts->fieldByName(esta)->setValue(QByteArray("\xFF\xD8", 2));
        dm->dts->post();
        QCOMPARE(coluna(esta).toByteArray(), QByteArray("\xFF\xD8", 2));
    }
};

VALTRIX_TEST(TestParametroGlobal)
#include "tst_ParametroGlobal.moc"
