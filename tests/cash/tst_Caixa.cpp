#include "TestMain.h"

#include "ProgramaDemo.h"
#include "cash/DCaixa.h"
#include "cash/DCaixaAbertura.h"
#include "cash/DCaixaLancamento.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/FCaixa.h"
#include "cash/FCaixaAjusteSaldo.h"
#include "cash/FCaixaComprovante.h"
#include "cash/FChequeDados.h"
#include "cash/FListaRecebimento.h"
#include "cash/UServicosCaixa.h"
#include "db/DataSource.h"
#include "framework/FModeloAutorizarOperacao.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The cash screens driven by the keyboard on the demo school. Payment types are numbered in code
// order: 1 CCR, 2 CDB, 3 CHP, 4 CHQ, 5 DIN, 6 PIX, 7 VOU.
class TestCaixa : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // Types a text and a key into the focused control of the window.
    static void teclas(QWidget *janela, const QString &texto, Qt::Key tecla = Qt::Key_Return)
    {
        if (!texto.isEmpty())
            QTest::keyClicks(janela->focusWidget() ? janela->focusWidget() : janela, texto);
        QTest::keyClick(janela->focusWidget() ? janela->focusWidget() : janela, tecla);
    }

    static bool mostrar(QWidget *janela)
    {
        janela->show();
        QApplication::setActiveWindow(janela);
        return QTest::qWaitForWindowActive(janela);
    }

    // Runs `passo` on the next modal window of that class once it shows.
    template <typename Janela> static void quandoAbrir(std::function<void(Janela *)> passo)
    {
        QTimer::singleShot(0, qApp, [passo] {
            auto *janela = qobject_cast<Janela *>(QApplication::activeModalWidget());
            QVERIFY2(janela, "a janela esperada não abriu");
            passo(janela);
        });
    }

    static void guardar(QWidget *janela, const QString &nome)
    {
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty())
            janela->grab().save(destino + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }

    QString saldos(int idCaixaAbertura) const
    {
        QStringList partes;
        TDmCaixaAbertura dm;
        dm.FiltrarDataSet(dm.dtsSaldo,
                          QStringLiteral("WHERE\tIdCaixaAbertura = ") + QString::number(idCaixaAbertura));
        dm.dtsSaldo->setSort(QStringLiteral("CdTipoRecebimento"));
        dm.dtsSaldo->open();
        for (dm.dtsSaldo->first(); !dm.dtsSaldo->eof(); dm.dtsSaldo->next()) {
            const Money v = dm.dtsSaldo->fieldByName(QStringLiteral("SaldoAtual"))->asMoney();
            if (!v.isZero())
                partes << dm.dtsSaldo->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() +
                              QLatin1Char('=') + v.toString(2);
        }
        return partes.join(QLatin1Char(';'));
    }

    int ultimaAbertura() const
    {
        return m_amb
            .valor(QStringLiteral("SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura WHERE IdCaixa = 1"))
            .toInt();
    }

    static bool selecionarTipo(TFrmCaixa &tela, const QString &tipo)
    {
        return tela.DmCaixaAbertura->dtsSaldo->locate(QStringLiteral("CdTipoRecebimento"), tipo);
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.prepararTelas();
        m_amb.entrar(QStringLiteral("caixa"));
        platform::AppContext::setNow(QDateTime(QDate(2026, 3, 13), QTime(9, 15, 30)));
    }
    void cleanup()
    {
        TServicosCaixa::restaurar();
        m_amb.fechar();
        platform::AppContext::reset();
    }

    // --- payment entry -----------------------------------------------------------------------------

    // 10,00 paid with 15,00 in cash: change 5,00, and the movement records 15,00 and -5,00 as change.
    void trocoEmDinheiro()
    {
        TFrmListaRecebimento dlg;
        dlg.Preparar(false, Money::fromString("10"));
        QVERIFY(mostrar(&dlg));
        QCOMPARE(dlg.focusWidget(), dlg.edtCodigo);
        QVERIFY(!dlg.ToolbarRecebimento->actCustom3->isEnabled());
        QVERIFY(!dlg.ToolbarRecebimento->actCustom2->isVisible());
        teclas(&dlg, QStringLiteral("5"));
        QCOMPARE(dlg.focusWidget(), dlg.edtValorRecebido);
        QCOMPARE(dlg.edtValorRecebido->text(), QStringLiteral("10,00"));
        dlg.edtValorRecebido->selectAll();
        teclas(&dlg, QStringLiteral("15"));
        QCOMPARE(dlg.lblSaldo->text(), QStringLiteral("TROCO"));
        QCOMPARE(dlg.edtSaldo->text(), QStringLiteral("5,00"));
        QCOMPARE(dlg.edtValorRecebidoTotal->text(), QStringLiteral("15,00"));
        QVERIFY(dlg.Troco());
        QVERIFY(dlg.ToolbarRecebimento->actCustom3->isEnabled());
        guardar(&dlg, QStringLiteral("FrmListaRecebimento-troco"));

        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QTest::keyClick(dlg.edtCodigo, Qt::Key_Return); // empty code: finalise
        QCOMPARE(m_amb.dialogos->texts(),
                 (QStringList{
                     QStringLiteral("Deseja finalizar a movimentação?"),
                     QStringLiteral("Deseja diminuir do recebimento DINHEIRO o valor de R$ 5,00 referente ao "
                                    "troco?")}));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        // Recorded as the money screens record it.
        TDmCaixaAbertura abertura;
        abertura.AbrirCaixa(QVariant(), 1);
        TDmCaixaMovimentacao mov;
        m_amb.conexao->Conexao->beginTransaction();
        const int id = mov.GravarMovimentacao(ultimaAbertura(), QString());
        dlg.GravarLancamentos(id);
        m_amb.conexao->Conexao->commit();
        TDmCaixaLancamento l;
        l.FiltrarPorMovimentacao(id, false);
        l.dts->open();
        QStringList gravados;
        for (l.dts->first(); !l.dts->eof(); l.dts->next())
            gravados << l.dts->fieldByName(QStringLiteral("CdCaixaTipoLancamento"))->asString() +
                            QLatin1Char(' ') +
                            l.dts->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() +
                            QLatin1Char(' ') +
                            l.dts->fieldByName(QStringLiteral("Valor"))->asMoney().toString(2) +
                            QLatin1Char(' ') +
                            l.dts->fieldByName(QStringLiteral("_NomeCaixaTipoLancamento"))->asString();
        QCOMPARE(gravados, (QStringList{"REC DIN 15.00 Recebimento", "REC DIN -5.00 Troco"}));
        QCOMPARE(
            m_amb.valor(QStringLiteral("SELECT StLancamentoTroco FROM TbCaixaLancamento WHERE Valor < 0"))
                .toInt(),
            1);
    }

    void dinheiroDuasVezes()
    {
        TFrmListaRecebimento dlg;
        dlg.Preparar(false, Money::fromString("20"));
        QVERIFY(mostrar(&dlg));
        for (int i = 0; i < 2; ++i) {
            teclas(&dlg, QStringLiteral("5"));
            dlg.edtValorRecebido->selectAll();
            teclas(&dlg, QStringLiteral("5,00"));
        }
        const QList<TRecebimento> r = dlg.Recebimentos();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].CdTipoRecebimento, QStringLiteral("DIN"));
        QCOMPARE(r[0].Valor, Money::fromString("10"));
        QCOMPARE(dlg.lblSaldo->text(), QStringLiteral("Saldo a receber"));
        QCOMPARE(dlg.edtSaldo->text(), QStringLiteral("10,00"));
        QVERIFY(!dlg.ToolbarRecebimento->actCustom3->isEnabled());
        // Parts that do not add up cannot be confirmed, even by the key.
        QTest::keyClick(dlg.edtCodigo, Qt::Key_F9);
        QCOMPARE(m_amb.dialogos->count(), 0);
        QVERIFY(dlg.isVisible());
    }

    void entradaRecusada_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("codigo alem da lista")
            << "8"
            << ""
            << "Não foi possível localizar o tipo de recebimento com esse código.";
        QTest::newRow("letras") << "5"
                                << "12a"
                                << "O valor 12a não é um valor válido.";
        QTest::newRow("tres decimais") << "5"
                                       << "1,234"
                                       << "O valor 1,234 não é um valor válido.";
        QTest::newRow("negativo") << "5"
                                  << "-3"
                                  << "O valor não pode ser negativo.";
        QTest::newRow("acima do limite") << "5"
                                         << "1000000,01"
                                         << "O valor recebido não pode ser maior que R$ 1.000.000,00.";
    }

    void entradaRecusada()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, valor);
        QFETCH(QString, mensagem);
        TFrmListaRecebimento dlg;
        dlg.Preparar(false, Money::fromString("10"));
        QVERIFY(mostrar(&dlg));
        teclas(&dlg, codigo);
        if (!valor.isEmpty()) {
            dlg.edtValorRecebido->selectAll();
            teclas(&dlg, valor);
        }
        QCOMPARE(m_amb.dialogos->count(), 1);
        QCOMPARE(m_amb.dialogos->last().text, mensagem);
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Recebimento"));
        QCOMPARE(dlg.edtValorRecebidoTotal->text(), QStringLiteral("0,00"));
    }

    void desconto_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("total");
        QTest::newRow("igual ao valor") << "10.00" << QString() << "0,00";
        QTest::newRow("parte") << "2,5" << QString() << "7,50";
        QTest::newRow("um centavo a mais")
            << "10,01"
            << "Não é possível conceder um desconto maior que o valor a ser recebido."
            << "10,00";
        QTest::newRow("texto") << "dez"
                               << "O valor dez não é um valor válido."
                               << "10,00";
    }

    void desconto()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(QString, total);
        TFrmListaRecebimento dlg;
        dlg.Preparar(true, Money::fromString("10"));
        QVERIFY(mostrar(&dlg));
        QVERIFY(dlg.ToolbarRecebimento->actCustom2->isVisible());
        m_amb.dialogos->digitar(digitado);
        QTest::keyClick(dlg.edtCodigo, Qt::Key_F7);
        QCOMPARE(m_amb.dialogos->requests().first().title, QStringLiteral("Conceder desconto"));
        QCOMPARE(m_amb.dialogos->requests().first().text, QStringLiteral("Valor do desconto"));
        QCOMPARE(m_amb.dialogos->requests().first().initialText, QStringLiteral("0,00"));
        if (mensagem.isEmpty()) {
            QCOMPARE(m_amb.dialogos->count(), 1);
        } else {
            QCOMPARE(m_amb.dialogos->count(), 2);
            QCOMPARE(m_amb.dialogos->last().text, mensagem);
            QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Conceder desconto"));
        }
        QCOMPARE(dlg.edtValorTotalReceber->text(), total);
    }

    // 30,00 paid with a 20,00 cheque and 15,00 in cash: the cheque dialog, change 5,00.
    void chequeEDinheiro()
    {
        TFrmListaRecebimento dlg;
        dlg.Preparar(false, Money::fromString("30"));
        QVERIFY(mostrar(&dlg));
        teclas(&dlg, QStringLiteral("4"));
        dlg.edtValorRecebido->selectAll();
        QString extenso;
        quandoAbrir<TFrmChequeDados>([&extenso](TFrmChequeDados *cheque) {
            QCOMPARE(cheque->edtValor->text(), QStringLiteral("20,00"));
            QCOMPARE(cheque->edtData->text(), QStringLiteral("13/03/2026"));
            extenso = cheque->lblExtenso1->text() + QLatin1Char(' ') + cheque->lblExtenso2->text();
            cheque->edtNumeroCheque->setText(QStringLiteral("000123"));
            cheque->edtNomeTitular->setText(QStringLiteral("Maria Souza"));
            cheque->edtCPFCNPJ->setText(QStringLiteral("52998224725"));
            guardar(cheque, QStringLiteral("FrmChequeDados"));
            // Bank missing: refused, the dialog stays.
            cheque->Confirmar();
            QVERIFY(cheque->isVisible());
            cheque->edtBanco->setText(QStringLiteral("341"));
            cheque->Confirmar();
        });
        teclas(&dlg, QStringLiteral("20"));
        QCOMPARE(extenso.trimmed(), QStringLiteral("Vinte reais"));
        QCOMPARE(m_amb.dialogos->texts(),
                 QStringList{QStringLiteral("Os campos Banco, Cheque Nº e Titular são obrigatórios.")});
        QCOMPARE(dlg.edtSaldo->text(), QStringLiteral("10,00"));
        teclas(&dlg, QStringLiteral("5"));
        dlg.edtValorRecebido->selectAll();
        teclas(&dlg, QStringLiteral("15"));
        QCOMPARE(dlg.lblSaldo->text(), QStringLiteral("TROCO"));
        QCOMPARE(dlg.ValorTroco(), Money::fromString("5"));
        guardar(&dlg, QStringLiteral("FrmListaRecebimento-cheque"));
        const QList<TRecebimento> r = dlg.Recebimentos();
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].CdTipoRecebimento, QStringLiteral("CHQ"));
        QCOMPARE(r[0].Cheque.CodigoBanco, QStringLiteral("341"));
        QCOMPARE(r[0].Cheque.CPFCNPJTitular, QStringLiteral("529.982.247-25"));
        QCOMPARE(r[0].Cheque.DataParaDeposito.date(), QDate(2026, 3, 13));

        // A cheque dialog left with Cancel keeps the entry pending; Escape drops it.
        dlg.DmCaixaLancamento->dts->first();
        quandoAbrir<TFrmChequeDados>([](TFrmChequeDados *cheque) { cheque->reject(); });
        QTest::keyClick(dlg.edtCodigo, Qt::Key_F4);
        QCOMPARE(dlg.Recebimentos()[0].Cheque.NomeTitular, QStringLiteral("Maria Souza"));
    }

    void cpfInvalidoNoCheque()
    {
        TFrmChequeDados cheque;
        cheque.Preparar(TDadosCheque(), Money(), Money::fromString("7.5"));
        QVERIFY(mostrar(&cheque));
        QCOMPARE(cheque.lblExtenso1->text(), QStringLiteral("Sete reais e cinqüenta centavos"));
        cheque.edtBanco->setText(QStringLiteral("001"));
        cheque.edtNumeroCheque->setText(QStringLiteral("9"));
        cheque.edtNomeTitular->setText(QStringLiteral("João"));
        QCOMPARE(cheque.lblAssinatura->text(), QStringLiteral("João"));
        cheque.edtCPFCNPJ->setText(QStringLiteral("11111111112"));
        cheque.Confirmar();
        QCOMPARE(m_amb.dialogos->texts(), QStringList{QStringLiteral("CPF incorreto.")});
        QCOMPARE(cheque.result(), 0);
        cheque.edtCPFCNPJ->setText(QStringLiteral("11222333000181"));
        cheque.edtData->setText(QStringLiteral("31/02/2026"));
        cheque.Confirmar();
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Data inválida! Entre com uma data válida."));
        cheque.edtData->setText(QStringLiteral("28/02/2026"));
        cheque.Confirmar();
        QCOMPARE(cheque.result(), int(QDialog::Accepted));
        QCOMPARE(cheque.DadosCheque().CPFCNPJTitular, QStringLiteral("11.222.333/0001-81"));
    }

    // --- adjustment dialog -------------------------------------------------------------------------

    void dialogoAjuste_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<bool>("destino");
        QTest::newRow("ajuste") << "AJU"
                                << "Ajuste de saldo"
                                << "Valor a ser adicionado" << false;
        QTest::newRow("retirada") << "RET"
                                  << "Retirada"
                                  << "Valor a ser retirado" << false;
        QTest::newRow("transferencia") << "TRF"
                                       << "Transferência"
                                       << "Valor a ser transferido" << true;
    }

    void dialogoAjuste()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, legenda);
        QFETCH(QString, rotulo);
        QFETCH(bool, destino);
        TFrmCaixaAjusteSaldo dlg(codigo, QStringLiteral("DIN"), QStringLiteral("Dinheiro"));
        QVERIFY(mostrar(&dlg));
        QCOMPARE(dlg.windowTitle(), legenda);
        QCOMPARE(dlg.lblValor->text(), rotulo);
        QCOMPARE(dlg.cbxTipoRecebimentoDestino->isVisible(), destino);
        QCOMPARE(dlg.GroupBoxCheque->isVisible(), destino);
        if (!destino)
            QCOMPARE(dlg.height(), TFrmCaixaAjusteSaldo::AlturaReduzida);
        QCOMPARE(dlg.edtDataOcorrencia->text(), QStringLiteral("13/03/2026"));
        // Every active type but the current one, starting on the first.
        QCOMPARE(dlg.cbxTipoRecebimentoDestino->count(), 6);
        QCOMPARE(dlg.cbxTipoRecebimentoDestino->findData(QStringLiteral("DIN")), -1);
        QCOMPARE(dlg.cbxTipoRecebimentoDestino->currentIndex(), 0);
        guardar(&dlg, QStringLiteral("FrmCaixaAjusteSaldo-") + codigo);

        QCOMPARE(dlg.focusWidget(), dlg.edtValor);
        QTest::keyClick(dlg.edtValor, Qt::Key_F5);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("É necessário informar o valor."));
        QCOMPARE(m_amb.dialogos->last().title, legenda);
        dlg.edtValor->setText(QStringLiteral("-2"));
        QTest::keyClick(dlg.edtValor, Qt::Key_F5);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("O valor não pode ser negativo."));
        dlg.edtValor->setText(QStringLiteral("1.234,5"));
        QTest::keyClick(dlg.edtValor, Qt::Key_F5);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Valor(), Money::fromString("1234.50"));
    }

    void chequeSoParaCheques()
    {
        TFrmCaixaAjusteSaldo dlg(QStringLiteral("TRF"), QStringLiteral("DIN"), QStringLiteral("Dinheiro"));
        dlg.cbxTipoRecebimentoDestino->setCurrentIndex(
            dlg.cbxTipoRecebimentoDestino->findData(QStringLiteral("PIX")));
        QVERIFY(dlg.edtBanco->isReadOnly());
        dlg.cbxTipoRecebimentoDestino->setCurrentIndex(
            dlg.cbxTipoRecebimentoDestino->findData(QStringLiteral("CHQ")));
        QVERIFY(!dlg.edtBanco->isReadOnly());
    }

    // --- the cash control screen ---------------------------------------------------------------------

    // Open, adjust, withdraw, transfer, reverse, reprint, close: the register's day on the screen.
    void controleDeCaixa()
    {
        QString impresso;
        TServicosCaixa::atual().ImprimirTextoComprovante = [&impresso](const QString &texto) {
            impresso = texto;
        };
        TFrmCaixa tela;
        QVERIFY(mostrar(&tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Controle de caixa"));
        QVERIFY(tela.DmCaixa->dts->locate(QStringLiteral("IdCaixa"), 1));
        QCOMPARE(tela.ToolbarCaixa->actCustom1->text(), QStringLiteral("F2-Abrir caixa"));
        QVERIFY(tela.ToolbarCaixa->actCustom1->isEnabled());
        QVERIFY(!tela.ToolbarCaixa->actCustom2->isVisible());
        QVERIFY(!tela.ToolbarCaixa->actCustom4->isEnabled());

        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QTest::keyClick(tela.grdCaixa, Qt::Key_F2);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Confirma a abertura do caixa Caixa 01?"));
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("ATENÇÃO"));
        QCOMPARE(tela.ToolbarCaixa->actCustom1->text(), QStringLiteral("F5-Fechar caixa"));
        QCOMPARE(tela.edtDataHoraFechamento->text(), QStringLiteral("(Caixa aberto)"));
        QCOMPARE(tela.edtUsuarioAbertura->text(), QStringLiteral("Operador de Caixa"));
        const int abertura = ultimaAbertura();

        // Adjust the cash by 50,00.
        QVERIFY(selecionarTipo(tela, QStringLiteral("DIN")));
        QVERIFY(tela.ToolbarCaixa->actCustom3->isEnabled());
        QVERIFY(!tela.ToolbarCaixa->actCustom4->isEnabled()); // nothing to withdraw yet
        quandoAbrir<TFrmCaixaAjusteSaldo>([](TFrmCaixaAjusteSaldo *dlg) {
            dlg->edtValor->setText(QStringLiteral("50"));
            dlg->edtObservacao->setText(QStringLiteral("Fundo de troco"));
            QTest::keyClick(dlg->edtValor, Qt::Key_F5);
        });
        QTest::keyClick(tela.grdSaldo, Qt::Key_F4);
        QCOMPARE(saldos(abertura), QStringLiteral("DIN=50.00"));
        QCOMPARE(tela.edtSaldoAtual->text(), QStringLiteral("50,00"));
        QCOMPARE(tela.DmCaixaAbertura->dtsSaldo->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString(),
                 QStringLiteral("DIN"));
        QVERIFY(impresso.contains(QStringLiteral("Ajuste Dinheiro")));
        QVERIFY(impresso.contains(QStringLiteral("Fundo de troco")));

        // Withdraw 12,50, transfer 7,50 into Pix.
        QVERIFY(tela.ToolbarCaixa->actCustom4->isEnabled());
        quandoAbrir<TFrmCaixaAjusteSaldo>([](TFrmCaixaAjusteSaldo *dlg) {
            dlg->edtValor->setText(QStringLiteral("12,50"));
            QTest::keyClick(dlg->edtValor, Qt::Key_F5);
        });
        QTest::keyClick(tela.grdSaldo, Qt::Key_F6);
        quandoAbrir<TFrmCaixaAjusteSaldo>([](TFrmCaixaAjusteSaldo *dlg) {
            dlg->cbxTipoRecebimentoDestino->setCurrentIndex(
                dlg->cbxTipoRecebimentoDestino->findData(QStringLiteral("PIX")));
            dlg->edtValor->setText(QStringLiteral("7,50"));
            QTest::keyClick(dlg->edtValor, Qt::Key_F5);
        });
        QTest::keyClick(tela.grdSaldo, Qt::Key_F7);
        QCOMPARE(saldos(abertura), QStringLiteral("DIN=30.00;PIX=7.50"));
        QCOMPARE(tela.edtSaldoAtual->text(), QStringLiteral("37,50"));
        guardar(&tela, QStringLiteral("FrmCaixa-abertura"));

        // Reverse the transfer on the movements page.
        tela.PageControlCadastro->setCurrentWidget(tela.TabMovimentacoes);
        QCOMPARE(tela.cbxCaixa->currentText(), QStringLiteral("Caixa 01"));
        QCOMPARE(tela.edtDataAberturaInicial->date(), QDate(2026, 3, 13));
        QTest::keyClick(tela.grdMovimentacao, Qt::Key_F9);
        QCOMPARE(tela.DmAberturaMovimentacao->dts->recordCount(), 1);
        QCOMPARE(tela.DmCaixaMovimentacao->dts->recordCount(), 3);
        tela.DmCaixaMovimentacao->dts->last();
        QVERIFY(tela.ToolbarMovimentacao->actCustom1->isEnabled());
        const int transferencia =
            tela.DmCaixaMovimentacao->dts->fieldByName(QStringLiteral("IdCaixaMovimentacao"))->asInteger();
        m_amb.dialogos->clear();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        // The operator is no cash supervisor: the program's authorisation window asks for one;
        // cancelling it leaves the balances alone.
        quandoAbrir<T_FrmModeloAutorizarOperacao>([](T_FrmModeloAutorizarOperacao *janela) {
            QCOMPARE(janela->Funcionalidade(), 24);
            QCOMPARE(janela->MemoMensagemErro->toPlainText(),
                     TDmCaixaMovimentacao::MensagemAutorizacaoEstorno);
            QCOMPARE(janela->EditOperador->text(), QStringLiteral("caixa"));
            janela->btnCancelar->click();
        });
        tela.ToolbarMovimentacao->actCustom1->trigger();
        QCOMPARE(m_amb.dialogos->requests().first().text,
                 QStringLiteral(
                     "A movimentação %1 realizada em 13/03/2026 09:15:30 será estornada agora. Confirma?")
                     .arg(transferencia));
        QCOMPARE(m_amb.dialogos->requests().first().defaultButton, 1);
        QCOMPARE(saldos(abertura), QStringLiteral("DIN=30.00;PIX=7.50"));
        // A supervisor's login and password let it through.
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        quandoAbrir<T_FrmModeloAutorizarOperacao>([](T_FrmModeloAutorizarOperacao *janela) {
            janela->MemoJustificativa->setPlainText(QStringLiteral("Transferência lançada por engano"));
            janela->EditOperador->setText(QStringLiteral("admin"));
            janela->MskEditSenha->setText(QStringLiteral("admin"));
            janela->btnConfirmar->click();
        });
        tela.ToolbarMovimentacao->actCustom1->trigger();
        QCOMPARE(saldos(abertura), QStringLiteral("DIN=37.50"));
        QCOMPARE(
            m_amb
                .valor(QStringLiteral("SELECT IdUsuarioAutorizacaoEstorno FROM TbCaixaMovimentacao WHERE "
                                      "IdCaixaMovimentacao = ") +
                       QString::number(transferencia))
                .toInt(),
            m_amb.valor(QStringLiteral("SELECT IdUsuario FROM TbUsuario WHERE Login = 'admin'")).toInt());
        // Drawn in red, no second reversal, no second copy.
        QVERIFY(tela.DmCaixaMovimentacao->dts->locate(QStringLiteral("IdCaixaMovimentacao"), transferencia));
        const int linha = tela.DmCaixaMovimentacao->dts->recNo() - 1;
        QCOMPARE(tela.grdMovimentacao->model()->index(linha, 0).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(!tela.ToolbarMovimentacao->actCustom1->isEnabled());
        QVERIFY(!tela.ToolbarMovimentacao->actCustom2->isEnabled());
        tela.DmCaixaMovimentacao->dts->first();
        QVERIFY(tela.ToolbarMovimentacao->actCustom2->isEnabled());
        guardar(&tela, QStringLiteral("FrmCaixa-movimentacoes"));

        // Second copy of the adjustment's receipt.
        QString texto;
        quandoAbrir<TFrmCaixaComprovante>([&texto](TFrmCaixaComprovante *c) {
            texto = c->memComprovante->toPlainText();
            QVERIFY(c->actReciboMatricial->isVisible());
            QVERIFY(!c->actReciboA4->isVisible());
            guardar(c, QStringLiteral("FrmCaixaComprovante"));
            c->reject();
        });
        QTest::keyClick(tela.grdMovimentacao, Qt::Key_F11);
        QVERIFY(texto.contains(QStringLiteral("COMPROVANTE DE CAIXA")));
        QVERIFY(texto.contains(QStringLiteral("Ajuste Dinheiro")));

        // Close.
        tela.PageControlCadastro->setCurrentWidget(tela.TabAberturaFechamento);
        m_amb.dialogos->clear();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QTest::keyClick(tela.grdCaixa, Qt::Key_F5);
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Confirma o fechamento do caixa Caixa 01?"));
        QCOMPARE(tela.ToolbarCaixa->actCustom1->text(), QStringLiteral("F2-Abrir caixa"));
        QCOMPARE(tela.edtDataHoraFechamento->text(), QStringLiteral("13/03/2026 09:15:30"));
        QVERIFY(!tela.ToolbarCaixa->actCustom3->isEnabled());
    }

    // Opened as the main window opens its screens (at the size hint, in the workspace), the balance
    // grid shows its headers whole.
    void janelaAbreComOsTitulosInteiros()
    {
        QMdiArea area;
        area.resize(1366, 700);
        auto *tela = new TFrmCaixa;
        QMdiSubWindow *moldura = area.addSubWindow(tela);
        moldura->adjustSize();
        area.show();
        moldura->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(tela->DmCaixa->dts->locate(QStringLiteral("IdCaixa"), 1));
        tela->DmCaixaAbertura->AbrirCaixa(QVariant(), 1);
        tela->DmCaixa->Atualizar();
        QHeaderView *cabecalho = tela->grdSaldo->horizontalHeader();
        QCOMPARE(cabecalho->count(), 4);
        for (int i = 0; i < cabecalho->count(); ++i) {
            const QString titulo = tela->grdSaldo->model()->headerData(i, Qt::Horizontal).toString();
            QVERIFY2(cabecalho->fontMetrics().horizontalAdvance(titulo) + 8 <= cabecalho->sectionSize(i),
                     qPrintable(titulo));
        }
        guardar(moldura, QStringLiteral("FrmCaixa-na-area"));
    }

    void semCaixaDisponivel()
    {
        m_amb.executar(QStringLiteral("DELETE FROM TbCaixaUsuario"));
        TFrmCaixa tela;
        QCOMPARE(m_amb.dialogos->texts(),
                 QStringList{
                     QStringLiteral("Para utilização do caixa, é necessário haver pelo menos um usuário de "
                                    "caixa e um tipo de recebimento cadastrados ou o usuário do sistema ser "
                                    "supervisor de caixa.")});
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("ATENÇÃO"));
        QVERIFY(!tela.ToolbarCaixa->actCustom1->isEnabled());
    }

    // Another operator's open register: he may not close it, unless he is a cash supervisor.
    void caixaDeOutroOperador()
    {
        TDmCaixaAbertura dm;
        dm.AbrirCaixa(QVariant(), 1);
        m_amb.entrar(QStringLiteral("admin"));
        {
            TFrmCaixa tela;
            QVERIFY(tela.DmCaixa->dts->locate(QStringLiteral("IdCaixa"), 1));
            QCOMPARE(tela.ToolbarCaixa->actCustom1->text(), QStringLiteral("F5-Fechar caixa"));
            QVERIFY(tela.ToolbarCaixa->actCustom1->isEnabled());
            QVERIFY(!tela.ToolbarCaixa->actCustom3->isEnabled());
        }
        m_amb.criarOperador(9, QStringLiteral("outro"), QStringLiteral("outro"), true, {1});
        m_amb.executar(QStringLiteral("INSERT INTO TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (9, 3); "
                                      "INSERT INTO TbCaixaUsuario (IdCaixa, IdUsuario) VALUES (1, 9)"));
        m_amb.entrar(QStringLiteral("outro"));
        TFrmCaixa tela;
        QVERIFY(tela.DmCaixa->dts->locate(QStringLiteral("IdCaixa"), 1));
        QVERIFY(!tela.ToolbarCaixa->actCustom1->isEnabled());
    }
};

VALTRIX_TEST(TestCaixa)
#include "tst_Caixa.moc"
