#pragma once
// The program's free routines: fixed-width text, the password cipher, tax numbers, amounts in
// words, values and comparison, texts, time and date, and the workstation INI file "ORBE.INI".

#include "Comum/Excecoes.h"
#include "Comum/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// A text that is not the number it should be (hexadecimal pairs, whole numbers).
class EErroConversao : public Exception
{
public:
    using Exception::Exception;
};

// A value outside the range a routine accepts.
class EErroFaixa : public Exception
{
public:
    using Exception::Exception;
};

class ENumeroMuitoGrande : public Exception
{
public:
    using Exception::Exception;
};

class EStringMuitoGrande : public Exception
{
public:
    using Exception::Exception;
};

class ECPFCNPJInvalido : public Exception
{
public:
    using Exception::Exception;
};

// --- Fixed-width text --------------------------------------------------------------------------

// Zeros in front up to the width; a longer text raises ENumeroMuitoGrande.
QString StrZero(const QString &texto, int largura);
QString StrZero(qint64 numero, int largura);
// Blanks on the right up to the width; a longer text is cut when allowed, else EStringMuitoGrande.
QString StrLeft(const QString &texto, int largura, bool cortar);
// The piece repeated until the length reaches the width (it may overshoot; never cut).
QString Replicar(const QString &pedaco, int largura);
// Blanks around the text up to the width; an odd blank goes in front.
QString Centralizar(const QString &texto, int largura);

// --- Password cipher -------------------------------------------------------------------------
// Texts are handled as Windows-1252 bytes: one character is one byte.

// Each byte as two upper-case hexadecimal digits ("AZ" gives "415A").
QString TextoParaHex(const QString &texto);
// Byte i of the text combined by exclusive or with key byte i modulo the key's length.
QByteArray CifrarXor(const QByteArray &texto, const QByteArray &chave);
QString CifrarXor(const QString &texto, const QString &chave);
// Pads the text with blanks to the length, extends the key to 10 characters, enciphers and writes
// the result in hexadecimal (twice as many digits as the padded text has characters).
QString Codificar(const QString &texto, const QString &chave, int tamanho);
// The reverse for texts of up to 10 characters; the key is used as given. The padding blanks stay:
// callers trim. A pair that is not hexadecimal raises EErroConversao.
QString Decodificar(const QString &hex, const QString &chave);

// --- CPF and CNPJ ------------------------------------------------------------------------------

// Trims, then removes every ".", "-" and "/".
QString RemoverMascara(const QString &texto);
QString ApenasDigitos(const QString &texto);
// Check digits. A number made of one repeated digit ends the operation silently (EAbortSilencioso).
bool ValidarCPF(const QString &cpf);
bool ValidarCNPJ(const QString &cnpj);
// 11 digits as 000.000.000-00, 14 as 00.000.000/0000-00, empty stays empty; anything else raises
// ECPFCNPJInvalido.
QString FormatarCPFCNPJ(const QString &texto);

// --- Amount in words ---------------------------------------------------------------------------

// "um mil duzentos e trinta e quatro reais e cinqüenta e seis centavos"; outside 0,01 to
// 4294967295,99 raises EErroFaixa. The value is taken to the cent.
QString NumeroParaExtenso(double valor);
QString NumeroParaExtenso(const Money &valor);

// --- Values and comparison ---------------------------------------------------------------------

template <typename T> T IIF(bool condicao, const T &seVerdadeiro, const T &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

QVariant SeNulo(const QVariant &valor, const QVariant &substituto);
bool NaoNulo(const QVariant &valor);

template <typename T> T Maior(const T &a, const T &b)
{
    return a > b ? a : b;
}

template <typename T> T Menor(const T &a, const T &b)
{
    return a < b ? a : b;
}

QVariant Maior(const QVariant &a, const QVariant &b);
QVariant Menor(const QVariant &a, const QVariant &b);

// True when the text, without blanks, is a 64-bit whole number. Never raises.
bool EhNumeroInteiro(const QString &texto);
// Four dotted groups of digits, each at most 255, without leading zeros.
bool EhEnderecoIP(const QString &texto);

// --- Texts ---------------------------------------------------------------------------------------

QString RemoverAcentos(const QString &texto);
// Removes the piece ignoring case: every occurrence, or only the first.
QString RemoverTexto(const QString &texto, const QString &pedaco, bool todos);
QString RemoverZerosEsquerda(const QString &texto);
// Non-overlapping occurrences of the piece in the text.
int ContarOcorrencias(const QString &pedaco, const QString &texto);
// Occurrences counted by deleting them one by one (joins that form a new one count too).
int ContarOcorrenciasRemovendo(const QString &pedaco, const QString &texto);
int ContarVirgulas(const QString &texto);
// For "first ### second": part 1 is "first", part 2 is "second". Anything else gives the text
// "Argumento n não encontrado.".
QString ParteArgumento(const QString &texto, int parte);
// The one way a text value enters an SQL statement: in single quotes, each quote doubled.
QString QuotedStr(const QString &texto);
// Clears the list and fills it from the text split at the delimiter: double-quoted items keep
// delimiters and blanks, an unquoted blank separates items too.
void SepararTexto(QChar delimitador, const QString &texto, QStringList &lista);
// 1001544 gives "1.001.544"; 0 or less gives the empty text.
QString FormatarVersao(int versao);

// --- Time and date -----------------------------------------------------------------------------

// 95 gives "1:35", -75 gives "-1:15".
QString MinutosParaHora(int minutos);
// "1:35" and "135" give 95; empty gives 0; minutes of 60 or more end silently (EAbortSilencioso);
// a text that is not a number raises EErroConversao.
int HoraParaMinutos(const QString &texto);
// 0 day, 1 month, 2 year, 3 hour, 4 minute, 5 second, 6 millisecond; -1 for any other code.
int ParteDataHora(int parte, const QDateTime &dataHora);

// --- Workstation INI file ("ORBE.INI" in the program folder) -------------------------------------

QString ArquivoIniEstacao();
QString LerIniTexto(const QString &secao, const QString &chave, const QString &padrao);
int LerIniInteiro(const QString &secao, const QString &chave, int padrao);
void GravarIniTexto(const QString &secao, const QString &chave, const QString &texto);
void GravarIniInteiro(const QString &secao, const QString &chave, int valor);
