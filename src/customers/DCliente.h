#pragma once
// Customers (vwCliente): the register's row with its rotating card and balance, written through
// spClienteNaoIntegradoAtualizar and spClienteApagar; the quick search by name, login or permanent
// card; the filters other screens use; linking and unlinking a rotating card.

#include "framework/DModeloDatasetPesquisa.h"

class TDmCliente : public T_DmModeloDatasetPesquisa,
                   public IPesquisaRapida,
                   public IPesquisaParaCadastro,
                   public IPesquisaMultipla,
                   public IPesquisaListaParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCliente(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // "requisitante" in the warehouse module, "cliente" otherwise.
    static QString Substantivo();
    // The LIKE pattern of a typed search text, quoted for SQL: blanks, ".", "-" and "/" separate
    // words; every other character (quotes, "%", "_", "[") stands for itself.
    static QString PadraoPesquisa(const QString &texto, bool nomeParcial);

    db::Command *cmdAssociarCartaoRotativo = nullptr;
    db::Command *cmdDesassociarCartaoRotativo = nullptr;

    // Off by default: the card identification frame searches registered customers only.
    bool SomenteClientesCadastrados = false;

    void FiltrarPorId(int idCliente);
    void FiltrarPorIdOuChave(int idCliente, const QString &chaveCliente);
    void PesquisarPorTexto(const QString &texto, bool nomeParcial, bool apenasAtivos);
    void FiltrarPorLogin(const QString &login);
    void FiltrarPorNumeroLogin(const QString &login);
    void FiltrarPorTipo(int idClienteTipo);
    void PesquisarPorIds(const QList<int> &ids);
    void PesquisarPorId(int idCliente);
    void PesquisarPorCartaoPermanente(int numero);
    void AssociarCartaoRotativo(int idCliente, int numeroCartao);
    void DesassociarCartaoRotativo(int idCliente, int numeroCartao);
    // The search dialog's "open register" button.
    static void AbrirCadastro();

    // IPesquisaRapida
    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    // IPesquisaParaCadastro
    void CarregarRegistroPesquisado() override;
    // IPesquisaMultipla
    void PrepararPesquisaMultipla() override;
    // IPesquisaListaParametros
    void MontarFiltroLista(QString &filtro) override;

protected:
    void dtsBeforePost(db::DataSet &dataSet) override;
    void dtsAfterPost(db::DataSet &dataSet) override;
};
