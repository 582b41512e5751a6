#pragma once
// The connection settings store: the direct connections ("Conexao.xml", one of them in use) and the
// connections obtained by the cloud sign-in ("AutenticacaoAPI.xml"), each an in-memory dataset loaded
// from and written back to its file in the program's folder.

#include "Comum/DataPacket.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace db {
class DataSet;
}

// A settings file held in an in-memory dataset: the packet's rows, read and written in the order of
// one text column (case ignored); the packet's column attributes and properties are written back as
// read.
// An empty text is stored as a null value, as the edit boxes leave it.
class TArquivoConfig
{
public:
    TArquivoConfig(db::DataSet *dataSet, const QList<CampoPacote> &definicao, const QString &campoOrdem);

    db::DataSet *dataSet() const { return m_dataSet; }
    QString arquivo() const { return m_arquivo; }
    void setArquivo(const QString &arquivo) { m_arquivo = arquivo; }

    // Opens the dataset empty with the defined columns (the file is not touched).
    void criar();
    // Reads the file (its own columns) and goes to the first record.
    void abrir();
    // Writes the posted rows to the file.
    void salvar() const;
    // Cancels a pending edit, writes the file and closes the dataset.
    void fechar();
    // Writes the file, reads it again (in order) and returns to the record with the same key.
    void recarregar(const QString &campoChave);

    // The posted rows as a packet.
    DataPacket pacote() const;

private:
    void carregar(DataPacket pacote);

    db::DataSet *m_dataSet;
    QList<CampoPacote> m_definicao;
    QString m_campoOrdem;
    QString m_arquivo;
    // The columns and properties of the file as read.
    DataPacket m_cabecalho;
};

class TDmConfig : public QObject
{
    Q_OBJECT

public:
    // Runs the creation of the store: loads (or creates) both files, imports the legacy "ORBE.INI"
    // setting on a first start and upgrades an old "AutenticacaoAPI.xml".
    explicit TDmConfig(QObject *parent = nullptr);
    ~TDmConfig() override;

    // The store of the program (the last one created), or null.
    static TDmConfig *instancia();

    db::DataSet *cdsConexao = nullptr;
    db::DataSet *cdsAutenticacaoAPI = nullptr;

    QString ArquivoConexao() const;
    QString ArquivoAutenticacao() const;
    bool ArquivoConexaoValido(bool exigirRegistros) const;
    bool ArquivoAutenticacaoValido(bool exigirRegistros) const;

    // The current connection's password in clear.
    QString SenhaDescriptografada() const;
    void SelecionarConexao(int idConexao);
    void AdicionarConexaoImportada(const QString &servidor, const QString &bancoDados,
                                   const QString &senhaCifrada, int numero, const QString &usuario);
    // True when an argument from index 1 on, upper-cased, equals the word.
    static bool ParametroInformado(const QString &palavra);

    void SalvarAutenticacaoAPI(const QString &codigoInstituicao, const QString &enderecoRemoto,
                               const QString &portaRemota, const QString &enderecoLocal,
                               const QString &portaLocal, const QString &bancoDados, const QString &usuario,
                               const QString &senha, int idConexao, const QString &token,
                               const QDate &dataUltimoLogin);
    void SelecionarInstituicao(const QString &codigoInstituicao);
    // The cloud road's alias registration: failures of the alias writes are ignored.
    static void RegistrarAliasCliente(const QString &alias, const QString &endereco, int porta);

    // The columns of the cloud table, in file order.
    static QList<CampoPacote> camposAutenticacao();

    // The current record's value (null when the table is closed or empty).
    static QVariant valor(const db::DataSet *tabela, const QString &campo);

private:
    void criar();
    void importarConfiguracaoAntiga();
    void atualizarArquivoAutenticacao();
    void abrirNoAtivo(TArquivoConfig &tabela);

    std::unique_ptr<TArquivoConfig> m_conexao;
    std::unique_ptr<TArquivoConfig> m_autenticacao;

    int m_proximoId = 1;
    QVariant m_senhaAoRolar;
    bool m_atualizarAutenticacao = false;
};
