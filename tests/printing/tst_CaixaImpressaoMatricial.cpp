/*
 * Renders the cash, sale, consumption, return and kiosk-order receipts from rows that a fixed SQL
 * script adds to the demo database, and compares each text-only rendering, character for
 * character, with the expected text at 40 and 48 columns. init opens the demo environment,
 * installs a fixed canteen name and runs the script; cleanup clears the name and closes the
 * environment. gerar picks the record for a receipt by query and prints it into a string. Further
 * slots print the credit receipt and the test page through the port file, check the return's
 * discount and compare a real print with the text-only rendering.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "cash/FCaixaComprovante.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "printing/MpBematech.h"
#include "printing/PCaixaImpressaoMatricial.h"
#include "shell/RegistroTelas.h"

#include <QFile>

#include <utility>

namespace {

// The school's own rows for the receipts: a cash movement that adds credit, paid in cash and by
// cheque; a sale paid at the register, with a discount; a product return credited with a 10%
// automatic discount; and a kiosk order that was reprinted.
const char *const Movimento = R"(
DECLARE @Caixa INT, @Abertura INT, @Credito INT, @Venda INT, @Consumo INT, @Conta INT, @Cliente INT
SELECT @Caixa = IdUsuario FROM TbUsuario WHERE Login = 'caixa'
SELECT TOP 1 @Conta = co.IdConta, @Cliente = co.IdCliente FROM TbConta co
WHERE co.IdCliente IS NOT NULL ORDER BY co.IdConta
UPDATE TbCliente SET PercentualDescontoAutomatico = 10 WHERE IdCliente = @Cliente
UPDATE TbConta SET SaldoAtual = 42.75 WHERE IdConta = @Conta
UPDATE TbParametroGlobal SET MensagemComprovanteCaixa = 'Obrigado pela preferência! Volte sempre à cantina.'
INSERT INTO TbProduto (CodigoProduto, NomeProduto, TipoProduto, ValorPrecoVenda, DescricaoUnidade, StAtivo)
VALUES ('PQ-01', 'Pão de queijo', 'FIN', 2.50, 'UNIDADE', 1)
INSERT INTO TbProduto (CodigoProduto, NomeProduto, TipoProduto, ValorPrecoVenda, DescricaoUnidade, StAtivo)
VALUES ('SUCO-LARANJA-30', 'Suco de laranja natural 300 ml', 'FIN', 6.00, 'GARRAFA', 1)
INSERT INTO TbCaixaAbertura (IdCaixa, DataHoraAbertura, IdUsuarioAbertura) VALUES (1, '20261213 07:30', @Caixa)
SET @Abertura = SCOPE_IDENTITY()
INSERT INTO TbCaixaMovimentacao (IdCaixaAbertura, DataHoraMovimentacao, Observacao)
VALUES (@Abertura, '20261213 09:41', 'Crédito pedido pela mãe na reunião de pais; cheque conferido pela secretaria.')
SET @Credito = SCOPE_IDENTITY()
INSERT INTO TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor)
VALUES (@Credito, 'REC', 'DIN', 20.00)
INSERT INTO TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor)
VALUES (@Credito, 'TRO', 'DIN', -5.00)
INSERT INTO TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor,
    CHQ_CodigoBanco, CHQ_NumeroCheque, CHQ_DataParaDeposito, CHQ_NomeTitular)
VALUES (@Credito, 'REC', 'CHP', 35.00, '341', '000123', '20261220', 'Maria da Conceição')
INSERT INTO TbLancamentoCredito (IdConta, IdCaixaMovimentacao, Valor) VALUES (@Conta, @Credito, 50.00)
INSERT INTO TbCaixaMovimentacao (IdCaixaAbertura, DataHoraMovimentacao) VALUES (@Abertura, '20261213 10:02')
SET @Venda = SCOPE_IDENTITY()
INSERT INTO TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, CdTipoRecebimento, Valor)
VALUES (@Venda, 'REC', 'DIN', 13.00)
INSERT INTO TbLancamentoConsumo (IdConta, DataHoraConsumo, IdCantina, NumeroCartaoUtilizado, IdUsuarioAtendente,
    IdCaixaMovimentacao, ValorDesconto, Observacao)
VALUES (@Conta, '20261213 10:02', 1, 1001, @Caixa, @Venda, 1.00, 'Sem açúcar')
SET @Consumo = SCOPE_IDENTITY()
INSERT INTO TbLancamentoConsumoItem (IdLancamentoConsumo, IdProduto, Quantidade, PrecoUnitario)
SELECT @Consumo, IdProduto, 2, 2.50 FROM TbProduto WHERE CodigoProduto = 'PQ-01'
INSERT INTO TbLancamentoConsumoItem (IdLancamentoConsumo, IdProduto, Quantidade, PrecoUnitario)
SELECT @Consumo, IdProduto, 1.5, 6.00 FROM TbProduto WHERE CodigoProduto = 'SUCO-LARANJA-30'
INSERT INTO TbProdutoMovimentacao (IdProdutoMovimentacao, IdCantina, Datahora, IdUsuario, TipoMovimentacao)
VALUES (9001, 1, '20261213 11:15', @Caixa, 'DEV')
INSERT INTO TbProdutoMovimentacaoItem (IdProdutoMovimentacaoItem, IdProdutoMovimentacao, IdProduto, Quantidade,
    Entrada_Devolucao_ValorUnitario)
SELECT 9001, 9001, IdProduto, 8, 2.50 FROM TbProduto WHERE CodigoProduto = 'PQ-01'
INSERT INTO TbLancamentoCredito (IdConta, IdProdutoMovimentacao, Valor) VALUES (@Conta, 9001, 18.00)
INSERT INTO TbPedidoAutoatendimento (DataHora, IdCliente, NumeroCartaoUtilizado, ValorDesconto, Observacao,
    MotivoReimpressao)
VALUES ('20261213 12:20', @Cliente, 1001, 0.50, 'Retirar no intervalo', 'Papel rasgou')
INSERT INTO TbPedidoAutoatendimentoProduto (IdPedidoAutoatendimento, IdProduto, Quantidade, PrecoUnitario)
SELECT SCOPE_IDENTITY(), IdProduto, 3, 2.50 FROM TbProduto WHERE CodigoProduto = 'PQ-01'
)";

// The receipts as they must come out (lines end in CR LF; here in LF).
const std::pair<const char *, const char *> Esperados[] = {
    {"caixa venda-40", R"txt(    ====================================
               Cantina Central          
            COMPROVANTE DE CAIXA        


    Caixa:Operador(a): Operador de Caixa
    Movimentacao: 2     13/12/2026 10:02
    ------------------------------------
    Codigo          Produto             
    Qtd.       UN   Vlr. Unit  Vlr. Item
    ------------------------------------
    PQ-01           Pao de queijo       
    2,000      UN x R$ 2,50      R$ 5,00
    SUCO-LARANJA-30 Suco de laranja natu
    1,500      GA x R$ 6,00      R$ 9,00
    ------------------------------------
                        Total   R$ 14,00
                      Desconto   R$ 1,00
                  Total geral   R$ 13,00
    ------------------------------------
         Recebimento Dinheiro   R$ 13,00
                        Total   R$ 13,00
           Observacao: Sem acucar       
    ====================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"caixa venda-48", R"txt(    ============================================
                   Cantina Central              
                COMPROVANTE DE CAIXA            


    Caixa: Caixa 0Operador(a): Operador de Caixa
    Movimentacao: 2             13/12/2026 10:02
    --------------------------------------------
    Codigo          Produto                     
    Qtd.       UN   Vlr. Unit          Vlr. Item
    --------------------------------------------
    PQ-01           Pao de queijo               
    2,000      UN x R$ 2,50              R$ 5,00
    SUCO-LARANJA-30 Suco de laranja natural 300 
    1,500      GA x R$ 6,00              R$ 9,00
    --------------------------------------------
                                Total   R$ 14,00
                              Desconto   R$ 1,00
                          Total geral   R$ 13,00
    --------------------------------------------
                 Recebimento Dinheiro   R$ 13,00
                                Total   R$ 13,00
               Observacao: Sem acucar           
    ============================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"caixa-40", R"txt(    ====================================
               Cantina Central          
            COMPROVANTE DE CAIXA        


    Caixa:Operador(a): Operador de Caixa
    Movimentacao: 1     13/12/2026 09:41
    ------------------------------------
    Operacao Cliente                    
    ------------------------------------
    Credito  Ana Beatriz Souza  R$ 50,00
    ------------------------------------
                        Total   R$ 50,00
    ------------------------------------
         Recebimento Dinheiro   R$ 20,00
               Troco Dinheiro   -R$ 5,00
    Recebimento Cheque pre-datado   R$ 35,00
                        Total   R$ 50,00
    ------------------------------------
    Banco Numero   Bom para   Nome do Em
    341   000123   20/12/2026 Maria da C
    Credito pedido pela mae na reuniao  
    de pais; cheque conferido pela      
    secretaria.                         
    ====================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"caixa-48", R"txt(    ============================================
                   Cantina Central              
                COMPROVANTE DE CAIXA            


    Caixa: Caixa 0Operador(a): Operador de Caixa
    Movimentacao: 1             13/12/2026 09:41
    --------------------------------------------
    Operacao Cliente                            
    --------------------------------------------
    Credito  Ana Beatriz Souza          R$ 50,00
    --------------------------------------------
                                Total   R$ 50,00
    --------------------------------------------
                 Recebimento Dinheiro   R$ 20,00
                       Troco Dinheiro   -R$ 5,00
        Recebimento Cheque pre-datado   R$ 35,00
                                Total   R$ 50,00
    --------------------------------------------
    Banco Numero   Bom para   Nome do Emissor   
    341   000123   20/12/2026 Maria da Conceicao
    Credito pedido pela mae na reuniao de pais; 
    cheque conferido pela secretaria.           
    ============================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"consumo-40", R"txt(    ====================================
          Valtrix Gestao de Vendas      
               Cantina Central          
      Comprovante de entrega de produto 


    Operador(a): OData: 13/12/2026 10:02
    Cliente: 1001 - Ana Beatriz Souza   
    ------------------------------------
    Codigo          Produto             
    Qtd.      UN    Vlr. Unit  Vlr. Item
    ------------------------------------
    PQ-01           Pao de queijo       
    2,000     UN x  R$ 2,50      R$ 5,00
    SUCO-LARANJA-30 Suco de laranja natu
    1,500     GA x  R$ 6,00      R$ 9,00
    ------------------------------------
                        Total   R$ 14,00
                      Desconto   R$ 1,00
                  Total geral   R$ 13,00
                  Saldo atual   R$ 42,75
           Observacao: Sem acucar       
    ====================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"consumo-48", R"txt(    ============================================
              Valtrix Gestao de Vendas          
                   Cantina Central              
          Comprovante de entrega de produto     


    Operador(a): Operador Data: 13/12/2026 10:02
    Cliente: 1001 - Ana Beatriz Souza           
    --------------------------------------------
    Codigo          Produto                     
    Qtd.      UN    Vlr. Unit          Vlr. Item
    --------------------------------------------
    PQ-01           Pao de queijo               
    2,000     UN x  R$ 2,50              R$ 5,00
    SUCO-LARANJA-30 Suco de laranja natural 300 
    1,500     GA x  R$ 6,00              R$ 9,00
    --------------------------------------------
                                Total   R$ 14,00
                              Desconto   R$ 1,00
                          Total geral   R$ 13,00
                          Saldo atual   R$ 42,75
               Observacao: Sem acucar           
    ============================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"devolucao-40", R"txt(    ====================================
               Cantina Central          
          COMPROVANTE DE DEVOLUCAO      


    Operador(a): Operador de Caixa      
    Movimentacao: 9001  13/12/2026 11:15
    ------------------------------------
    Codigo          Produto             
    Qtd.       UN   Vlr. Unit  Vlr. Item
    ------------------------------------
    PQ-01           Pao de queijo       
    8,000      UN x R$ 2,50     R$ 20,00
    ------------------------------------
           Total dos produtos   R$ 20,00
                      Desconto   R$ 2,00
              Total devolvido   R$ 18,00

    Cliente:           Ana Beatriz Souza
    Saldo: Dinheiro             R$ 42,75
    ====================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"devolucao-48", R"txt(    ============================================
                   Cantina Central              
              COMPROVANTE DE DEVOLUCAO          


    Operador(a): Operador de Caixa              
    Movimentacao: 9001          13/12/2026 11:15
    --------------------------------------------
    Codigo          Produto                     
    Qtd.       UN   Vlr. Unit          Vlr. Item
    --------------------------------------------
    PQ-01           Pao de queijo               
    8,000      UN x R$ 2,50             R$ 20,00
    --------------------------------------------
                   Total dos produtos   R$ 20,00
                              Desconto   R$ 2,00
                      Total devolvido   R$ 18,00

    Cliente:                   Ana Beatriz Souza
    Saldo: Dinheiro                     R$ 42,75
    ============================================
    Obrigado pela preferencia! Volte sempre a cantina.
)txt"},
    {"pedido-40", R"txt(    ====================================
    Cantina CentraData: 13/12/2026 12:20

                 Pedido No 1            

    Cliente: 1001 - Ana Beatriz Souza   
    ------------------------------------
    Codigo          Produto             
    Qtd.      UN    Vlr. Unit  Vlr. Item
    ------------------------------------
    PQ-01           Pao de queijo       
    3,000     UN x  R$ 2,50      R$ 7,50
    ------------------------------------
                         Total   R$ 7,50
                      Desconto   R$ 0,50
                   Total geral   R$ 7,00
    Retirar no intervalo     Pedido no 1
                RE-IMPRESSAO            
    Papel rasgou                        
    ====================================
)txt"},
    {"pedido-48", R"txt(    ============================================
    Cantina Central       Data: 13/12/2026 12:20

                     Pedido No 1                

    Cliente: 1001 - Ana Beatriz Souza           
    --------------------------------------------
    Codigo          Produto                     
    Qtd.      UN    Vlr. Unit          Vlr. Item
    --------------------------------------------
    PQ-01           Pao de queijo               
    3,000     UN x  R$ 2,50              R$ 7,50
    --------------------------------------------
                                 Total   R$ 7,50
                              Desconto   R$ 0,50
                           Total geral   R$ 7,00
    Retirar no intervalo             Pedido no 1
                    RE-IMPRESSAO                
    Papel rasgou                                
    ============================================
)txt"},
};

// Finds the expected receipt by a key such as 'caixa-48' and swaps each LF for CR LF; an unknown
// key gives an empty string, which no rendered receipt equals, so a missing entry fails the
// comparison rather than passing it.
QString esperado(const QString &nome)
{
    // Linear scan over the ten pairs; each key is the receipt name, a hyphen and the column count.
    for (const auto &[chave, texto] : Esperados) {
        if (nome == QLatin1String(chave))
            return QString::fromUtf8(texto).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return {};
}

} // namespace

// Each slot works on the demo environment m_amb, opened and seeded in init and closed in cleanup,
// so every test queries identifiers from a script run done for that test alone.
class TestCaixaImpressaoMatricial : public QObject
{
    Q_OBJECT

    testlib::ProgramaDemo m_amb;

    // Runs a one-value query on the demo database and converts the answer with toInt; every record
    // id used by gerar comes from here, except the return's fixed 9001.
    int id(const char *sql) const { return m_amb.valor(QLatin1String(sql)).toInt(); }

    // Maps a receipt name to its printing call and the record it needs, so a test asks for
    // 'consumo' without knowing ids. The output is collected in texto and the int argument is the
    // line width.
    QString gerar(const QString &comprovante, int colunas)
    {
        // true selects text-only mode, where the receipt comes back in texto and, as comprovantes
        // checks, no port file is written; impressoNaPorta passes colunas 0 and compares the
        // result with a print made at the configured width.
        TCaixaImpressaoMatricial impressao(true, colunas);
        QString texto;
        // The credit movement is the only one with an Observacao, so MIN over those rows picks it;
        // the sale movement is inserted later and has none, so MAX over all movements picks the
        // sale. The return uses the product movement id 9001 that the script inserts explicitly.
        if (comprovante == QLatin1String("caixa"))
            impressao.ImprimirComprovanteCaixa(id("SELECT MIN(IdCaixaMovimentacao) FROM TbCaixaMovimentacao "
                                                  "WHERE Observacao IS NOT NULL"),
                                               texto);
        else if (comprovante == QLatin1String("caixa venda"))
            impressao.ImprimirComprovanteCaixa(id("SELECT MAX(IdCaixaMovimentacao) FROM TbCaixaMovimentacao"),
                                               texto);
        else if (comprovante == QLatin1String("consumo"))
            impressao.ImprimirComprovanteConsumo(
                id("SELECT MAX(IdLancamentoConsumo) FROM TbLancamentoConsumo"),
                QStringLiteral("Comprovante de entrega de produto"), texto);
        else if (comprovante == QLatin1String("devolucao"))
            impressao.ImprimirComprovanteDevolucao(9001, texto);
        else
            impressao.ImprimirComprovantePedido(
                id("SELECT MAX(IdPedidoAutoatendimento) FROM TbPedidoAutoatendimento"), true, texto);
        return texto;
    }

private slots:
    void init()
    {
        // Every header prints this fixed canteen name; cleanup clears the provider so it does not
        // outlive the test.
        TCaixaImpressaoMatricial::setCantinaAtual([] { return QStringLiteral("Cantina Central"); });
        // The environment must be open before the script runs, as the script reads and writes its
        // tables.
        DEMO_OU_FALHAR(m_amb.abrir());
        // Seeds a credit movement (20,00 cash, 5,00 change and a 35,00 cheque, crediting 50,00), a
        // sale (2 × 2,50 plus 1,5 × 6,00 = 14,00, less 1,00 = 13,00 in cash), a return of 8 × 2,50
        // = 20,00 for a client with 10% automatic discount, credited 18,00, and a kiosk order of 3
        // × 2,50 = 7,50 less 0,50; the expected receipts repeat these totals.
        m_amb.executar(QString::fromUtf8(Movimento));
    }
    void cleanup()
    {
        // Cleared first, then the environment is closed; init reopens it for the next slot.
        TCaixaImpressaoMatricial::setCantinaAtual({});
        m_amb.fechar();
    }

    // Each receipt at 48 and 40 columns, as the text-only mode gives it (margin 4).
    void comprovantes_data()
    {
        // One row per receipt and width, ten in all, named like 'caixa venda 48'; the comparison
        // key is rebuilt from the column values, not from the row name.
        QTest::addColumn<QString>("comprovante");
        QTest::addColumn<int>("colunas");
        for (const char *c : {"caixa", "caixa venda", "consumo", "devolucao", "pedido"}) {
            for (int colunas : {48, 40})
                QTest::addRow("%s %d", c, colunas) << QString::fromUtf8(c) << colunas;
        }
    }

    void comprovantes()
    {
        QFETCH(QString, comprovante);
        QFETCH(int, colunas);
        // The width check after the comparison lets a line differ from colunas only when its
        // trimmed text alone is longer than colunas minus the margin of 4: the 50-character
        // closing message gives 54-character lines at both widths, and 'Recebimento Cheque
        // pre-datado   R$ 35,00' is 40 characters plus the margin on the 40-column receipt. Blank
        // lines are skipped.
        const QString texto = gerar(comprovante, colunas);
        // The key joins name and width, so 'caixa venda' at 48 is compared with 'caixa venda-48'.
        QCOMPARE(texto, esperado(comprovante + QLatin1Char('-') + QString::number(colunas)));
        // Every line is the margin and the usable width, rules included; nothing reached a printer.
        for (const QString &linha : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            QVERIFY2(linha.size() == colunas || linha.trimmed().size() > colunas - 4, qPrintable(linha));
        // This is the port file that comprovanteDoCaixaETesteNaImpressora and impressoNaPorta read
        // back, so its absence shows the text-only runs wrote nothing there.
        QVERIFY(!QFile::exists(m_amb.pasta->filePath(QStringLiteral("Teste de impressão.txt"))));
    }

    // The cash screen's receipt goes to the workstation's printer; the main window prints the test page.
    void comprovanteDoCaixaETesteNaImpressora()
    {
        // Collects the texts of the dialogs shown during this slot for the check at the end.
        DialogRecorder dialogos;
        const QString porta = m_amb.pasta->filePath(QStringLiteral("Teste de impressão.txt"));
        // Prints the credit movement's receipt from the cash screen with both flags true; the
        // result is read from the port file, not returned.
        TFrmCaixaComprovante::ImprimirComprovante(
            id("SELECT MIN(IdCaixaMovimentacao) FROM TbCaixaMovimentacao WHERE Observacao IS NOT NULL"), true,
            true);
        QFile recibo(porta);
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        // Read as raw bytes; the phrases checked below contain no accents, so no decoding is
        // needed.
        const QByteArray impresso = recibo.readAll();
        QVERIFY(impresso.contains("COMPROVANTE DE CAIXA"));
        // Only the cheque row of the script produces this line, so it shows the receipt came from
        // the credit movement.
        QVERIFY(impresso.contains("Recebimento Cheque pre-datado   R$ 35,00"));
        // Closed so the file can be opened again after the test page goes to the same port.
        recibo.close();

        // The test page screen is looked up by name in the screen registry, must be modal, and
        // runs without a parent or argument.
        QVERIFY(TRegistroTelas::Modal(QStringLiteral("TImpressoraMatricialTeste")));
        QVERIFY(TRegistroTelas::Executar(QStringLiteral("TImpressoraMatricialTeste"), nullptr, QString()));
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        // The test page is found in the same port file the receipt was read from.
        QVERIFY(recibo.readAll().contains("TESTE DE IMPRESSAO"));
        // Exactly one dialog, the confirmation; any other message during either print would make
        // this list longer.
        QCOMPARE(dialogos.texts(), QStringList{QStringLiteral(
                                       "A página de teste foi enviada para a impressora de comprovantes.")});
    }

    // A return with 10% automatic discount on 20,00: 20,00, 2,00 and 18,00.
    void devolucaoComDesconto()
    {
        // Only substrings are checked, so the padding before each label may change without
        // breaking this test.
        const QString texto = gerar(QStringLiteral("devolucao"), 48);
        QVERIFY(texto.contains(QStringLiteral("Total dos produtos   R$ 20,00")));
        QVERIFY(texto.contains(QStringLiteral("Desconto   R$ 2,00")));
        QVERIFY(texto.contains(QStringLiteral("Total devolvido   R$ 18,00")));
    }

    // Printed for real: the same lines go to the port's file, then the feed.
    void impressoNaPorta()
    {
        // Three feed lines for the real print; they appear as the three CR LF pairs after the
        // text.
        GravarIniTexto(QStringLiteral("ImpressoraMatricial"), QStringLiteral("PularLinhas"),
                       QStringLiteral("3"));
        // Text-only reference rendered first; the real print below must equal it apart from
        // accents, the message break and the feed.
        const QString texto = gerar(QStringLiteral("consumo"), 0);
        {
            // Default construction prints for real: the string stays empty and the lines go to the
            // port file. The block ends the object before the file is opened for reading.
            TCaixaImpressaoMatricial impressao;
            QString nada;
            impressao.ImprimirComprovanteConsumo(
                id("SELECT MAX(IdLancamentoConsumo) FROM TbLancamentoConsumo"),
                QStringLiteral("Comprovante de entrega de produto"), nada);
            QVERIFY(nada.isEmpty());
        }
        QFile f(m_amb.pasta->filePath(QStringLiteral("Teste de impressão.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // On paper the message is broken at the width.
        QString esperado = RemoverAcentos(texto);
        // The message is 50 characters and the usable width 48, so the break falls after 'cantin'
        // and the last two characters 'a.' start a new line with no margin.
        esperado.replace(QStringLiteral("Obrigado pela preferencia! Volte sempre a cantina."),
                         QStringLiteral("Obrigado pela preferencia! Volte sempre a cantin\r\na."));
        QCOMPARE(QString::fromLatin1(f.readAll()), esperado + QStringLiteral("\r\n\r\n\r\n"));
    }
};

VALTRIX_TEST(TestCaixaImpressaoMatricial)
#include "tst_CaixaImpressaoMatricial.moc"
