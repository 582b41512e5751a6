/*
 * Qt tests for the rotating-card linking screen and its two data modules, run against the demo
 * database. Every slot runs between init, which opens the demo environment, logs in as admin and
 * prepares the screens, and cleanup, which closes it again. Each dialog answer is queued on
 * m_amb.dialogos before the call that raises it. The outcome is then checked on the form's
 * datasets and also read directly from TbCartaoRotativo through vinculado.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"
#include "customers/DCartaoRotativo.h"
#include "customers/DConta.h"
#include "customers/FCartaoRotativoVinculo.h"
#include "framework/FModeloCadastroToolbar.h"

#include <QAction>
#include <QLineEdit>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

class TestCartaoRotativoVinculo : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // Mimics typing a card number and confirming it. Any dialog raised by LocalizarCartao takes
    // the answer queued on m_amb.dialogos before this call.
    static void digitarNumero(TFrmCartaoRotativoVinculo &form, const QString &numero)
    {
        form.edtNumeroCartao->setText(numero);
        form.LocalizarCartao();
    }

    // Reads the link straight from the table, bypassing the form's datasets. A null QVariant means
    // the card is unlinked, as desvincular expects. The number is formatted as an int, so only
    // digits reach the query text.
    QVariant vinculado(int cartao) const
    {
        return m_amb.valor(
            QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = %1").arg(cartao));
    }

private slots:
    void init()
    {
        // Each slot depends on this environment being open, and entrar and prepararTelas run only
        // after it opens.
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
    }
    void cleanup() { m_amb.fechar(); }

    void contaEIdentificacao()
    {
        TDmConta dm;
        // Account 1002 must identify exactly one row. displayText formats money with a comma
        // decimal separator, so 12 shows as "12,00".
        dm.Identificar(1002);
        QCOMPARE(dm.dtsIdentificarConta->recordCount(), 1);
        QCOMPARE(dm.dtsIdentificarConta->fieldByName(QStringLiteral("ContaDescricao"))->asString(),
                 QStringLiteral("Bruno Henrique Lima"));
        QCOMPARE(dm.dtsIdentificarConta->fieldByName(QStringLiteral("SaldoAtual"))->displayText(), QStringLiteral("12,00"));
        QCOMPARE(dm.dtsIdentificarConta->fieldByName(QStringLiteral("ValorLimiteConsumoDiarioRestante"))->displayText(),
                 QStringLiteral("30,00"));
        // An unknown number leaves the identification dataset empty instead of raising an error.
        dm.Identificar(424242);
        QVERIFY(dm.dtsIdentificarConta->isEmpty());
        // the account search: the exact card, or a name prefix among customers; typed text is literal
        dm.PesquisarPorTexto(QStringLiteral("9001"));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("ContaDescricao"))->asString(),
                 QStringLiteral("Cartão rotativo 9001"));
        dm.dtsPesquisa->close();
        // A lone "%" must match nothing, which shows it is not treated as a LIKE wildcard.
        dm.PesquisarPorTexto(QStringLiteral("%"));
        dm.dtsPesquisa->open();
        QVERIFY(dm.dtsPesquisa->isEmpty());
    }

    void cartaoRotativoPesquisa()
    {
        TDmCartaoRotativo dm;
        // Searching by card number gives the friendly name of the customer holding card 9003.
        dm.PesquisarPorNumero(QStringLiteral("9003"));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("NomeCartaoRotativoAmigavel"))->asString(),
                 QStringLiteral("Bruno Henrique Lima"));
        dm.dtsPesquisa->close();
        // anything but a number finds nothing and never reaches the query text
        dm.PesquisarPorNumero(QStringLiteral("9003 OR 1=1"));
        dm.dtsPesquisa->open();
        QVERIFY(dm.dtsPesquisa->isEmpty());
        // FiltrarVazio opens the main dataset with no rows.
        dm.FiltrarVazio();
        dm.dts->open();
        QVERIFY(dm.dts->isEmpty());
    }

    void vincularCartaoLivre()
    {
        TFrmCartaoRotativoVinculo form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Vínculo de cartão rotativo"));
        // Custom2 stays disabled until a free card has been found.
        QVERIFY(!form.ToolbarVinculo->actCustom2->isEnabled());
        // empty and 0 do nothing
        digitarNumero(form, QString());
        // Neither the empty text nor "0" raises a dialog, so the count stays at zero.
        digitarNumero(form, QStringLiteral("0"));
        QCOMPARE(m_amb.dialogos->count(), 0);

        // The answer label includes its surrounding spaces and must match the button exactly.
        m_amb.dialogos->clicar(QStringLiteral(" Criar novo vínculo "));
        digitarNumero(form, QStringLiteral("9002"));
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("O cartão rotativo 9002 não está vinculado a nenhum cliente. O que você deseja?"));
        QCOMPARE(m_amb.dialogos->last().buttons, (QStringList{QStringLiteral(" Criar novo vínculo "), QStringLiteral("Retornar")}));
        QVERIFY(form.ToolbarVinculo->actCustom2->isEnabled());
        // The lookup clears the number field once it has read it.
        QVERIFY(form.edtNumeroCartao->text().isEmpty());
        // Setting IdClienteVinculado on the card row and calling Vincular stores the link. The
        // account module then identifies customer 1, and Custom2 is disabled again.
        form.DmCartaoRotativo->dts->fieldByName(QStringLiteral("IdClienteVinculado"))->setValue(1);
        form.Vincular();
        QCOMPARE(vinculado(9002).toInt(), 1);
        QCOMPARE(form.DmConta->dtsIdentificarConta->fieldByName(QStringLiteral("ContaDescricao"))->asString(),
                 QStringLiteral("Ana Beatriz Souza"));
        QVERIFY(!form.ToolbarVinculo->actCustom2->isEnabled());
    }

    void trocarClienteNumaTransacao()
    {
        TFrmCartaoRotativoVinculo form;
        // Choosing to change the customer leaves the card row open for editing.
        m_amb.dialogos->clicar(QStringLiteral(" Alterar cliente vinculado "));
        digitarNumero(form, QStringLiteral("9003"));
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("O cartão rotativo 9003 está vinculado ao cliente Bruno Henrique Lima.O que você deseja?"));
        // a customer who already holds another card: refused, and the old link stays
        const int comCartao = m_amb.valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo "
                                                         "WHERE NumeroCartaoRotativo = 9004"))
                                  .toInt();
        // The holder of card 9004 already has a card, so Vincular is refused. Card 9003 stays with
        // customer 2, and no transaction is left open on the connection.
        form.DmCartaoRotativo->dts->fieldByName(QStringLiteral("IdClienteVinculado"))->setValue(comCartao);
        QVERIFY(mensagemDe([&] { form.Vincular(); }).contains(QStringLiteral("outro cartão rotativo")));
        QCOMPARE(vinculado(9003).toInt(), 2);
        QVERIFY(!m_amb.conexao->Conexao->inTransaction());
        // another customer: unlinked and relinked at once
        form.DmCartaoRotativo->dts->fieldByName(QStringLiteral("IdClienteVinculado"))->setValue(5);
        // Customer 5 holds no card, so Vincular succeeds without a message and the link moves in
        // one call.
        QCOMPARE(mensagemDe([&] { form.Vincular(); }), QString());
        QCOMPARE(vinculado(9003).toInt(), 5);
    }

    void desvincular()
    {
        TFrmCartaoRotativoVinculo form;
        // With "Desvincular" queued, the lookup itself unlinks the card. The column becomes null,
        // a message names both the customer and the card, and the card dataset is closed.
        m_amb.dialogos->clicar(QStringLiteral("Desvincular"));
        digitarNumero(form, QStringLiteral("9003"));
        QVERIFY(vinculado(9003).isNull());
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("Cliente Bruno Henrique Lima foi desvinculado do cartão rotativo 9003."));
        QVERIFY(!form.DmCartaoRotativo->dts->isActive());
    }

    void numeroInexistenteAbrePesquisa()
    {
        TFrmCartaoRotativoVinculo form;
        // The next dialog is cancelled. For the unknown number 123 the card dataset stays closed,
        // and at least one dialog has been shown.
        m_amb.dialogos->cancelar();
        digitarNumero(form, QStringLiteral("123"));
        QVERIFY(!form.DmCartaoRotativo->dts->isActive());
        QVERIFY(m_amb.dialogos->count() >= 1);
    }
};

VALTRIX_TEST(TestCartaoRotativoVinculo)

#include "tst_CartaoRotativoVinculo.moc"
