#pragma once
// The connection settings store: the direct connections ("Conexao.xml", one of them in use) and the
// connections obtained by the cloud sign-in ("AutenticacaoAPI.xml"), each an in-memory table loaded
// from and written back to its file in the program's folder.

#include "Comum/DataPacket.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// An in-memory table kept in a data-packet file: a current record, the states browse / insert /
// edit with an edit buffer, the events the store hangs its rules on, rows kept in the order of one
// text column (case ignored). Closing writes the file; opening reads it.
class TTabelaConfig : public QObject
{
    Q_OBJECT

public:
    enum class Estado { Inativa, Navegacao, Insercao, Edicao };

    TTabelaConfig(const QList<CampoPacote> &definicao, const QString &campoOrdem, QObject *parent = nullptr);

    QString arquivo() const { return m_arquivo; }
    void setArquivo(const QString &arquivo) { m_arquivo = arquivo; }

    // Opens the table empty with the defined columns (the file is not touched).
    void criarTabela();
    // Reads the file (its own columns) and goes to the first record.
    void abrir();
    // Writes the file and closes. A pending edit is cancelled first.
    void fechar();
    // Writes the file (open table, rows as posted).
    void salvar() const;
    bool ativa() const { return m_estado != Estado::Inativa; }
    Estado estado() const { return m_estado; }
    bool emEdicao() const { return m_estado == Estado::Insercao || m_estado == Estado::Edicao; }

    const QList<CampoPacote> &campos() const { return m_pacote.campos(); }
    int indiceCampo(const QString &campo) const { return m_pacote.indiceCampo(campo); }
    const CampoPacote *campo(const QString &nome) const;

    // Posted rows.
    int quantidade() const { return int(m_pacote.linhas().size()); }
    bool vazia() const { return m_pacote.linhas().isEmpty(); }
    // Index of the current row; while inserting, quantidade() (the new row comes after the others);
    // -1 when the table is empty and not inserting.
    int registroAtual() const;
    bool fim() const { return m_fim; }

    // Navigation posts a pending edit first, as leaving a record does.
    void primeiro();
    void proximo();
    void irPara(int linha);
    // Goes to the first record whose column equals the value; false (and no move) when none does.
    bool localizar(const QString &campo, const QVariant &valor);

    // Values of the current record (its edit buffer while editing) or of a posted row.
    QVariant valor(const QString &campo) const;
    QVariant valor(int linha, const QString &campo) const;
    // Changes the edit buffer; texts are cut to the column's width.
    void setValor(const QString &campo, const QVariant &valor);

    void inserir(); // appends a new record; on an empty table edit does the same
    void editar();
    void gravar();
    void cancelar();
    void excluir();

    // Events, as the store sets them.
    std::function<void()> antesInserir;
    std::function<void()> aoNovoRegistro;
    std::function<void()> aposRolar;
    std::function<void()> antesGravar;
    std::function<void()> aposGravar;
    std::function<void()> antesExcluir;
    std::function<void()> aposExcluir;

signals:
    void estadoAlterado();
    // Rows were added, removed, changed or reloaded.
    void dadosAlterados();
    // The current record moved or a value of the edit buffer changed.
    void registroAlterado();
    // Another record became current (also a new record on insert, and the record shown again after
    // a cancelled insert).
    void registroRolado();

private:
    void exigirAtiva() const;
    int ordenar(int manter = -1);
    void setEstado(Estado estado);
    void rolou();
    void validarObrigatorios() const;

    QList<CampoPacote> m_definicao;
    QString m_campoOrdem;
    QString m_arquivo;
    DataPacket m_pacote;
    Estado m_estado = Estado::Inativa;
    int m_atual = -1;
    bool m_fim = false;
    LinhaPacote m_buffer;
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

    TTabelaConfig *cdsConexao = nullptr;
    TTabelaConfig *cdsAutenticacaoAPI = nullptr;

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

private:
    void criar();
    void importarConfiguracaoAntiga();
    void atualizarArquivoAutenticacao();
    void abrirNoAtivo(TTabelaConfig *tabela);

    int m_proximoId = 1;
    QVariant m_senhaAoRolar;
    bool m_atualizarAutenticacao = false;
};
