/*
 * Exercises the shared helper functions through Qt Test: fixed-width padding and centring,
 * CPF/CNPJ formatting and checking, amounts written out in reais, QVariant and Money comparisons,
 * integer and IPv4 text checks, text cleanup and SQL quoting, argument and delimited splitting,
 * minute and hour conversion, and date-time parts. Each slot named x_data fills rows with
 * QTest::newRow, and the slot named x runs once per row, reading the row through QFETCH. Where a
 * function reports failure by throwing, the exception is caught and its message compared, so the
 * exact text is part of the expected behaviour and not only the type. The slots share no state.
 */
#include "TestMain.h"

#include "Comum/PFuncoes.h"

class TestPFuncoes : public QObject
{
    Q_OBJECT

private slots:
    // StrZero left-pads with zeros and throws ENumeroMuitoGrande when the value needs more digits
    // than the width. StrLeft pads on the right; when the text is too long it truncates only if
    // its last argument is true, and throws otherwise. Centralizar pads both sides.
    void larguraFixa()
    {
        QCOMPARE(StrZero(7, 2), QStringLiteral("07"));
        QCOMPARE(StrZero(123, 3), QStringLiteral("123"));
        QCOMPARE(StrZero(QStringLiteral("1"), 1), QStringLiteral("1"));
        // Four digits into width 3 must throw, so the width is a hard limit and not a minimum.
        QVERIFY_THROWS_EXCEPTION(ENumeroMuitoGrande, StrZero(1234, 3));
        // The try/QFAIL form also checks the message, which QVERIFY_THROWS_EXCEPTION does not;
        // reaching QFAIL means nothing was thrown.
        try {
            StrZero(123, 2);
            QFAIL("sem erro");
        } catch (const ENumeroMuitoGrande &e) {
            QCOMPARE(e.message(), QStringLiteral("Erro na execução da função StrZero."));
        }

        QCOMPARE(StrLeft(QStringLiteral("abc"), 5, false), QStringLiteral("abc  "));
        QCOMPARE(StrLeft(QStringLiteral("abcdef"), 3, true), QStringLiteral("abc"));
        try {
            // With truncation off, a text longer than the width throws, and the message ends with
            // the offending text after "Parâmetro: ".
            StrLeft(QStringLiteral("abcdef"), 3, false);
            QFAIL("sem erro");
        } catch (const EStringMuitoGrande &e) {
            QCOMPARE(e.message(), QStringLiteral("Erro na execução da função StrLeft. Parâmetro: abcdef"));
        }

        QCOMPARE(Replicar(QStringLiteral("-"), 4), QStringLiteral("----"));
        // The count is not a number of copies: "ab" with 3 gives "abab", not "ababab", while a
        // null text gives a null text.
        QCOMPARE(Replicar(QStringLiteral("ab"), 3), QStringLiteral("abab"));
        QCOMPARE(Replicar(QString(), 3), QString());
        // Width 5 for 2 characters leaves 3 spaces, and the odd one goes to the left (2 left, 1
        // right). Width 4 splits evenly. A text wider than the width comes back unchanged, not
        // cut.
        QCOMPARE(Centralizar(QStringLiteral("ab"), 5), QStringLiteral("  ab "));
        QCOMPARE(Centralizar(QStringLiteral("ab"), 4), QStringLiteral(" ab "));
        QCOMPARE(Centralizar(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
    }

    // Each row pairs raw input with either the formatted result or the message of
    // ECPFCNPJInvalido. Blanks and mask characters are dropped first; 11 characters take the CPF
    // path, 14 take the CNPJ path, and any other count is refused as out of pattern.
    void cpfCnpj_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida"); // or the error message
        // Surrounding blanks are trimmed, and a CPF that is already masked and valid comes back as
        // it was.
        QTest::newRow("cpf com mascara") << " 529.982.247-25 "
                                         << "529.982.247-25";
        // Leading zeros are kept, so every 11-digit CPF formats as 999.999.999-99.
        QTest::newRow("cpf digitos") << "00000000191"
                                     << "000.000.001-91";
        QTest::newRow("cpf resto ate 1") << "11144477735"
                                         << "111.444.777-35";
        // These are the first row's digits with the last check digit raised by one, so only the
        // check digit makes the input invalid.
        QTest::newRow("cpf errado") << "52998224726"
                                    << "CPF incorreto.";
        QTest::newRow("cnpj com mascara") << "11.222.333/0001-81"
                                          << "11.222.333/0001-81";
        QTest::newRow("cnpj digitos") << "11444777000161"
                                      << "11.444.777/0001-61";
        QTest::newRow("cnpj errado") << "11444777000162"
                                     << "CNPJ incorreto.";
        // Ten digits matches neither length, so the shape error comes before any digit check.
        QTest::newRow("dez digitos") << "1234567890"
                                     << "CPF/CNPJ fora do padrão.";
        // A letter is not removed the way the mask is, so 11 characters with one letter still take
        // the CPF path and fail its check, not the length check.
        QTest::newRow("letras") << "5299822472a"
                                << "CPF incorreto.";
        // Input that is empty, or only mask characters and blanks, formats to an empty text
        // without throwing.
        QTest::newRow("vazio") << ""
                               << "";
        QTest::newRow("so mascara") << " ..-/ "
                                    << "";
    }

    void cpfCnpj()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        QString obtido;
        try {
            // ECPFCNPJInvalido is turned into its message so that one column can hold both
            // outcomes; any other exception type escapes and fails the row.
            obtido = FormatarCPFCNPJ(entrada);
        } catch (const ECPFCNPJInvalido &e) {
            obtido = e.message();
        }
        QCOMPARE(obtido, saida);
    }

    void cpfCnpjRepetidoTerminaEmSilencio()
    {
        // Numbers made of one repeated digit end in EAbortSilencioso rather than the
        // invalid-number message. This holds for the formatter and for ValidarCNPJ.
        QVERIFY_THROWS_EXCEPTION(EAbortSilencioso, FormatarCPFCNPJ(QStringLiteral("111.111.111-11")));
        QVERIFY_THROWS_EXCEPTION(EAbortSilencioso, ValidarCNPJ(QStringLiteral("00000000000000")));
        // Ten repeated digits is not a CPF length, so ValidarCPF simply returns false here and
        // does not abort.
        QVERIFY(!ValidarCPF(QStringLiteral("1111111111"))); // ten: not a repeated CPF
        // ApenasDigitos keeps the ASCII digits only, dropping letters, punctuation, blanks and
        // accented letters.
        QCOMPARE(ApenasDigitos(QStringLiteral("a1-2.3/4 é5")), QStringLiteral("12345"));
    }

    // Amounts in words use singular forms for exactly 1 ("um real", "um centavo") and "cem" only
    // for a bare 100, with "cento" when more follows. Thousands read "um mil". "e" joins words
    // inside a group of hundreds and comes before the centavos part, but never between thousand or
    // million groups.
    void extenso_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("1") << 1.0 << "um real";
        QTest::newRow("0,01") << 0.01 << "um centavo";
        QTest::newRow("0,50") << 0.5 << "cinqüenta centavos";
        QTest::newRow("101,10") << 101.10 << "cento e um reais e dez centavos";
        QTest::newRow("100") << 100.0 << "cem reais";
        QTest::newRow("1000") << 1000.0 << "um mil reais";
        QTest::newRow("1234,56") << 1234.56
                                 << "um mil duzentos e trinta e quatro reais e cinqüenta e seis centavos";
        // A round million is followed directly by "reais", with no "de" between them.
        QTest::newRow("2000000") << 2000000.0 << "dois milhões reais";
        QTest::newRow("1001001") << 1001001.0 << "um milhão um mil um reais";
        QTest::newRow("1,99") << 1.99 << "um real e noventa e nove centavos";
        QTest::newRow("219") << 219.0 << "duzentos e dezenove reais";
        QTest::newRow("90,90") << 90.90 << "noventa reais e noventa centavos";
        // 4294967295.99 is the top of the range that the out-of-range messages quote, so this row
        // reaches the bilhões level with every group filled.
        QTest::newRow("maximo") << 4294967295.99
                                << "quatro bilhões duzentos e noventa e quatro milhões novecentos e "
                                   "sessenta e sete mil duzentos e noventa e cinco reais e noventa e "
                                   "nove centavos";
        // Past the cent: taken to the nearest cent, never "cem centavos" or a bare "centavos".
        QTest::newRow("1,999") << 1.999 << "dois reais";
        QTest::newRow("5,001") << 5.001 << "cinco reais";
    }

    void extenso()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        // Each row is checked twice, once from the double and once from Money::fromDouble, so both
        // overloads must give the same words.
        QCOMPARE(NumeroParaExtenso(valor), texto);
        QCOMPARE(NumeroParaExtenso(Money::fromDouble(valor)), texto);
    }

    void extensoForaDaFaixa_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("mensagem");
        // Values below 0,01, including zero and negatives, and values above 4294967295,99 throw
        // EErroFaixa. The message starts with the value in comma-decimal form without a trailing
        // zero fraction, so 0.0 prints as "0" and -5.5 as "-5,5".
        QTest::newRow("zero") << 0.0
                              << "0 Valor fora da faixa da função NumeroParaExtenso 0,01..4294967295,99";
        QTest::newRow("negativo")
            << -5.5 << "-5,5 Valor fora da faixa da função NumeroParaExtenso 0,01..4294967295,99";
        QTest::newRow("acima")
            << 4294967296.0
            << "4294967296 Valor fora da faixa da função NumeroParaExtenso 0,01..4294967295,99";
    }

    void extensoForaDaFaixa()
    {
        QFETCH(double, valor);
        QFETCH(QString, mensagem);
        try {
            NumeroParaExtenso(valor);
            QFAIL("sem erro");
        } catch (const EErroFaixa &e) {
            QCOMPARE(e.message(), mensagem);
        }
        // The Money overload must refuse the same values; here only the exception type is checked.
        QVERIFY_THROWS_EXCEPTION(EErroFaixa, NumeroParaExtenso(Money::fromDouble(valor)));
    }

    void valores()
    {
        // IIF returns the second or the third argument according to the condition, for any type.
        QCOMPARE(IIF(true, 1, 2), 1);
        QCOMPARE(IIF(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
        // SeNulo replaces only a null QVariant, so 0 is kept; NaoNulo likewise treats an empty
        // string as present.
        QCOMPARE(SeNulo(QVariant(), QVariant(5)), QVariant(5));
        QCOMPARE(SeNulo(QVariant(0), QVariant(5)), QVariant(0));
        QVERIFY(!NaoNulo(QVariant()));
        QVERIFY(NaoNulo(QVariant(QString(""))));
        // Maior and Menor compare across numeric types (int 2 against double 3.5), dates and
        // Money, and return the shared value when both are equal.
        QCOMPARE(Maior(QVariant(2), QVariant(3.5)), QVariant(3.5));
        QCOMPARE(Menor(QVariant(QDate(2026, 1, 2)), QVariant(QDate(2025, 1, 1))),
                 QVariant(QDate(2025, 1, 1)));
        QCOMPARE(Maior(Money::fromInt(2), Money::fromInt(1)), Money::fromInt(2));
        QCOMPARE(Menor(3, 3), 3);
    }

    void ehNumeroInteiro_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("inteiro");
        // Blanks anywhere are ignored and one leading minus is allowed. The value must fit a
        // signed 64-bit integer: 9223372036854775807 passes and one more fails. A comma, a lone
        // sign or a letter all fail.
        QTest::newRow("simples") << "1433" << true;
        QTest::newRow("brancos no meio") << " 1 433 " << true;
        QTest::newRow("negativo") << "-12" << true;
        QTest::newRow("limite") << "9223372036854775807" << true;
        QTest::newRow("estouro") << "9223372036854775808" << false;
        QTest::newRow("decimal") << "1,5" << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("sinal so") << "-" << false;
        QTest::newRow("letras") << "12a" << false;
    }

    void ehNumeroInteiro()
    {
        QFETCH(QString, texto);
        QFETCH(bool, inteiro);
        QCOMPARE(EhNumeroInteiro(texto), inteiro);
    }

    void ehEnderecoIP_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        // An address needs exactly four groups of 1 to 3 digits, each at most 255, with no blanks.
        // A first group of 0, or a leading zero in the first or second group, is refused, while a
        // third group of "00" passes.
        QTest::newRow("comum") << "192.168.0.10" << true;
        QTest::newRow("grupo 00") << "10.0.00.1" << true;
        QTest::newRow("limites") << "255.255.255.255" << true;
        QTest::newRow("ultimo zero") << "1.2.3.0" << true;
        QTest::newRow("zero na frente do primeiro") << "01.2.3.4" << false;
        QTest::newRow("primeiro zero") << "0.1.2.3" << false;
        QTest::newRow("tres grupos") << "1.2.3" << false;
        QTest::newRow("cinco grupos") << "1.2.3.4.5" << false;
        QTest::newRow("grupo vazio") << "1..3.4" << false;
        QTest::newRow("grupo longo") << "1234.1.1.1" << false;
        QTest::newRow("acima de 255") << "1.2.3.256" << false;
        QTest::newRow("termina no ponto") << "1.2.3." << false;
        QTest::newRow("comeca no ponto") << ".1.2.3" << false;
        QTest::newRow("zero na frente do segundo") << "1.02.3.4" << false;
        QTest::newRow("quarto longo") << "1.2.3.0255" << false;
        QTest::newRow("letra") << "1.2.3.a" << false;
        QTest::newRow("brancos") << " 1.2.3.4" << false;
        QTest::newRow("vazio") << "" << false;
    }

    void ehEnderecoIP()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(EhEnderecoIP(texto), valido);
    }

    void textos()
    {
        // Accented vowels, ç, ñ and the ordinal marks ª and º become plain letters, while Ý, ý and
        // ÿ and the punctuation are left as they are.
        QCOMPARE(RemoverAcentos(QStringLiteral("Ação ÀÉÎÕÜ ªº ñÑ Ýýÿ!")),
                 QStringLiteral("Acao AEIOU ao nN Ýýÿ!"));
        // With the flag true the match ignores case, so both X and x go; with false only the
        // lowercase x is removed.
        QCOMPARE(RemoverTexto(QStringLiteral("aXbxc"), QStringLiteral("x"), true), QStringLiteral("abc"));
        QCOMPARE(RemoverTexto(QStringLiteral("aXbxc"), QStringLiteral("x"), false), QStringLiteral("abxc"));
        // A text of all zeros becomes empty rather than "0".
        QCOMPARE(RemoverZerosEsquerda(QStringLiteral("000")), QString());
        QCOMPARE(RemoverZerosEsquerda(QStringLiteral("00102")), QStringLiteral("102"));
        // Matches do not overlap: "aa" is found twice in "aaaa" and not in " a". An empty pattern
        // counts 0.
        QCOMPARE(ContarOcorrencias(QStringLiteral("aa"), QStringLiteral("aaaa a")), 2);
        QCOMPARE(ContarOcorrencias(QStringLiteral("ab"), QStringLiteral("aabb")), 1);
        QCOMPARE(ContarOcorrencias(QString(), QStringLiteral("abc")), 0);
        // Removing each "ab" found lets a new one form ("aabb" becomes "ab"), so this counts 2
        // where plain counting finds 1.
        QCOMPARE(ContarOcorrenciasRemovendo(QStringLiteral("ab"), QStringLiteral("aabb")), 2);
        // Every comma counts, adjacent ones included.
        QCOMPARE(ContarVirgulas(QStringLiteral("1,2,,3")), 3);
        // QuotedStr wraps the text in single quotes and doubles each inner quote, so the whole
        // input stays one SQL literal; a null text gives ''.
        QCOMPARE(QuotedStr(QStringLiteral("O'Hara'; DROP TABLE x --")),
                 QStringLiteral("'O''Hara''; DROP TABLE x --'"));
        QCOMPARE(QuotedStr(QString()), QStringLiteral("''"));
        // FormatarVersao groups the digits in threes with dots from the right, and zero or a
        // negative value gives an empty text.
        QCOMPARE(FormatarVersao(1001544), QStringLiteral("1.001.544"));
        QCOMPARE(FormatarVersao(0), QString());
        QCOMPARE(FormatarVersao(-3), QString());
    }

    void parteArgumento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("parte");
        QTest::addColumn<QString>("resultado");
        // The text splits at "###" into parts numbered from 1, with blanks around the mark
        // trimmed. Asking for a missing part returns "Argumento N não encontrado." rather than
        // throwing. A mark at either edge leaves that part empty.
        QTest::newRow("parte 1") << "Nome ### Valor" << 1 << "Nome";
        QTest::newRow("parte 2") << "Nome ### Valor" << 2 << "Valor";
        QTest::newRow("lista") << "( 1,2 ) ### a e b." << 1 << "( 1,2 )";
        QTest::newRow("sem marca parte 1") << "Nome" << 1 << "Nome";
        QTest::newRow("sem marca parte 2") << "Nome" << 2 << QStringLiteral("Argumento 2 não encontrado.");
        QTest::newRow("parte 3") << "a ### b" << 3 << QStringLiteral("Argumento 3 não encontrado.");
        QTest::newRow("marca no inicio") << "### b" << 1 << "";
        QTest::newRow("segunda vazia") << "a ###" << 2 << "";
    }

    void parteArgumento()
    {
        QFETCH(QString, texto);
        QFETCH(int, parte);
        QFETCH(QString, resultado);
        QCOMPARE(ParteArgumento(texto, parte), resultado);
    }

    void separarTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("itens");
        // Both the comma and blanks outside quotes separate items, and blanks around a delimiter
        // are trimmed without making empty items. A trailing comma adds a final empty item. Inside
        // double quotes, commas and blanks are kept, and a doubled quote gives one quote.
        QTest::newRow("virgulas") << "1,2,3" << QStringList{"1", "2", "3"};
        QTest::newRow("vazio no meio") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("termina no delimitador") << "a," << QStringList{"a", ""};
        QTest::newRow("branco separa") << "a b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("brancos em volta") << "  a , b  " << QStringList{"a", "b"};
        QTest::newRow("aspas") << "\"a, b\",c" << QStringList{"a, b", "c"};
        QTest::newRow("aspas dobradas") << "\"x\"\"y\"" << QStringList{"x\"y"};
        QTest::newRow("nada") << "" << QStringList{};
    }

    void separarTexto()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, itens);
        // The list starts with an item so that the test shows SepararTexto clears it; the "nada"
        // row then expects an empty list.
        QStringList lista{QStringLiteral("antigo")};
        SepararTexto(QLatin1Char(','), texto, lista);
        QCOMPARE(lista, itens);
    }

    void horas_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QString>("hora");
        // Every row is checked in both directions, so the two conversions must invert each other.
        // Hours do not wrap at 24, minutes always take two digits, and one sign covers the whole
        // value: -75 is -1:15.
        QTest::newRow("95") << 95 << "1:35";
        QTest::newRow("-75") << -75 << "-1:15";
        QTest::newRow("5") << 5 << "0:05";
        QTest::newRow("0") << 0 << "0:00";
        QTest::newRow("dia") << 1439 << "23:59";
        QTest::newRow("mais de um dia") << 1500 << "25:00";
    }

    void horas()
    {
        QFETCH(int, minutos);
        QFETCH(QString, hora);
        QCOMPARE(MinutosParaHora(minutos), hora);
        QCOMPARE(HoraParaMinutos(hora), minutos);
    }

    void horaParaMinutos()
    {
        // Without a colon the last two digits are minutes, so "135" is 1:35, which is 95. An empty
        // text is 0.
        QCOMPARE(HoraParaMinutos(QStringLiteral("135")), 95);
        QCOMPARE(HoraParaMinutos(QString()), 0);
        QCOMPARE(HoraParaMinutos(QStringLiteral("0:59")), 59);
        // Minutes of 60 or more abort silently, while a non-digit raises EErroConversao.
        QVERIFY_THROWS_EXCEPTION(EAbortSilencioso, HoraParaMinutos(QStringLiteral("0:60")));
        QVERIFY_THROWS_EXCEPTION(EErroConversao, HoraParaMinutos(QStringLiteral("1:3x")));
    }

    void parteDataHora()
    {
        const QDateTime momento(QDate(2026, 12, 31), QTime(23, 58, 57, 456));
        const int esperado[] = {31, 12, 2026, 23, 58, 57, 456};
        // Parts 0 to 6 give day, month, year, hour, minute, second and millisecond, in that order.
        for (int parte = 0; parte < 7; ++parte)
            QCOMPARE(ParteDataHora(parte, momento), esperado[parte]);
    }
};

VALTRIX_TEST(TestPFuncoes)
#include "tst_PFuncoes.moc"
