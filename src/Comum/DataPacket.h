#pragma once
// XML data packets: the file format of the connection settings ("Conexao.xml", "AutenticacaoAPI.xml").
// A packet is one table: its columns (METADATA/FIELDS), its properties (PARAMS) and its rows
// (ROWDATA/ROW). Files are written in the Windows-1252 code page, on one line, exactly as the
// settings files have always been written; characters outside the code page go out as character
// references, so nothing typed is lost.

#include "Comum/Excecoes.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A file that is not a readable data packet.
class EPacoteDadosInvalido : public Exception
{
public:
    using Exception::Exception;
};

// One column of a packet.
struct CampoPacote
{
    // The column types the settings files use; any other "fieldtype" is kept as text.
    enum class Tipo { Inteiro, Texto, Logico, Data, Outro };

    QString nome;             // attrname
    QString tipoArquivo;      // fieldtype as written ("i4", "string", "boolean", "date" ...)
    int largura = 0;          // WIDTH (texts); 0 when absent
    bool obrigatorio = false; // required="true"
    // Further attributes of the FIELD element, kept in order for the round trip.
    QList<QPair<QString, QString>> outrosAtributos;

    Tipo tipo() const;

    static CampoPacote inteiro(const QString &nome, bool obrigatorio = false);
    static CampoPacote texto(const QString &nome, int largura, bool obrigatorio = false);
    static CampoPacote logico(const QString &nome, bool obrigatorio = false);
    static CampoPacote data(const QString &nome, bool obrigatorio = false);
};

// A row: one value per column, in column order. A null QVariant is a null value (left out of the
// file). Integers are int, texts QString, booleans bool, dates QDate.
using LinhaPacote = QList<QVariant>;

class DataPacket
{
public:
    DataPacket() = default;
    explicit DataPacket(const QList<CampoPacote> &campos) : m_campos(campos) {}

    const QList<CampoPacote> &campos() const { return m_campos; }
    QList<CampoPacote> &campos() { return m_campos; }
    // Index of the column with this name (case ignored), or -1.
    int indiceCampo(const QString &nome) const;

    // DATAPACKET's Version ("2.0" unless the file said otherwise).
    QString versao() const { return m_versao; }
    void setVersao(const QString &versao) { m_versao = versao; }

    // Attributes of PARAMS, in order.
    QList<QPair<QString, QString>> &parametros() { return m_parametros; }
    const QList<QPair<QString, QString>> &parametros() const { return m_parametros; }

    QList<LinhaPacote> &linhas() { return m_linhas; }
    const QList<LinhaPacote> &linhas() const { return m_linhas; }
    // Puts the rows in the order of a text column, case ignored; ties keep their order. Nothing
    // happens when the column is missing.
    void ordenarPor(const QString &campo);

    // A row of nulls with one value per column.
    LinhaPacote linhaVazia() const { return LinhaPacote(m_campos.size()); }

    // The file's bytes, and the packet read back from them. Reading accepts what the client-dataset
    // engine writes: any layout of white space, a UTF-8 file when it says so, and columns of other
    // types (kept as text). Row-state attributes of an unmerged change log are ignored.
    QByteArray gravarXml() const;
    static DataPacket lerXml(const QByteArray &xml);

    // Whole files. Saving writes a new file and then replaces the old one, so a failure leaves the
    // old file as it was. Failures raise Exception (EPacoteDadosInvalido for unreadable contents).
    static DataPacket carregar(const QString &arquivo);
    void salvar(const QString &arquivo) const;

    // The value of a column as it is written in a ROW attribute, and back.
    static QString valorParaTexto(const CampoPacote &campo, const QVariant &valor);
    static QVariant textoParaValor(const CampoPacote &campo, const QString &texto);

private:
    QList<CampoPacote> m_campos;
    QList<QPair<QString, QString>> m_parametros;
    QList<LinhaPacote> m_linhas;
    QString m_versao = QStringLiteral("2.0");
};

// The direct connections file ("Conexao.xml"), shared by the program's settings store and by
// valtrix-db, which writes the connection of the database it prepares.
namespace ArquivoConexao {

// The names of the file's columns.
namespace coluna {
inline const QString IdConexao = QStringLiteral("IdConexao");
inline const QString NomeServidor = QStringLiteral("NomeServidor");
inline const QString BancoDados = QStringLiteral("BancoDados");
inline const QString UsuarioBD = QStringLiteral("UsuarioBD");
inline const QString SenhaBD = QStringLiteral("SenhaBD");
inline const QString StBDLocal = QStringLiteral("StBDLocal");
inline const QString StConexaoAtiva = QStringLiteral("StConexaoAtiva");
} // namespace coluna

// The columns of the file, in their order.
QList<CampoPacote> campos();

// The key string of the stored passwords. It is the workstation setting `ChaveSenhaConexao` of
// section `Config` in "ORBE.INI"; every installation so far used the default.
QString chaveSenha();
// The key of a stored connection's password: its number followed by the key string.
QString chaveConexao(int idConexao);

// Adds a connection to the file, or updates the one with the same server and database (case
// ignored), enciphers its password and makes it the connection in use. Creates the file when it
// does not exist. Returns the connection's number. Passwords longer than 10 characters are refused.
int gravarConexao(const QString &arquivo, const QString &servidor, const QString &bancoDados,
                  const QString &usuario, const QString &senha, bool local = true);

} // namespace ArquivoConexao
