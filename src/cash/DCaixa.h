#pragma once
// Cash registers (TbCaixa) read through vwCaixa with their last opening, and the check every screen
// that moves money runs before it starts: exactly one open opening of the operator, opened today.

#include "framework/DModeloDatasetPesquisa.h"

#include <QDateTime>

namespace db {
class DataSource;
}

class TDmCaixa : public T_DmModeloDatasetPesquisa, public IPesquisaRapida, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCaixa(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // dtsPesquisa: registers whose name contains the text.
    void PesquisarPorNome(const QString &texto);
    // dts as a detail of the canteens' data source.
    void VincularACantina(db::DataSource *cantinas);
    // dts: the active registers the operator may use (all of them for a cash supervisor).
    void FiltrarDisponiveis();
    // dts: the registers this operator has open.
    void FiltrarAberturaDoOperador(int idUsuario);
    bool OperadorEhUsuarioDoCaixa(int idCaixa, int idUsuario);

    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
};

// The open register of the operator, as the money screens keep it.
struct TAberturaCaixaOperador
{
    int IdCaixa = 0;
    QString NomeCaixa;
    int IdCaixaAbertura = 0;
    QDateTime DataHoraAbertura;
    QString NomeUsuario;
};

// Lead texts of the screens that call the check.
namespace TextoAberturaCaixa {
inline const QString Operacao = QStringLiteral("Não é possível inicializar a operação, uma vez que ");
inline const QString VendaDireta = QStringLiteral("Não é possível inicializar a venda direta, uma vez que ");
inline const QString DevolucaoDinheiro =
    QStringLiteral("Não é possível efetuar a devolução em dinheiro, uma vez que ");
inline const QString VendaPedidos =
    QStringLiteral("Não é possível inicializar a venda de pedidos, uma vez que ");
} // namespace TextoAberturaCaixa

// Finds the logged-in operator's open register. When he has none or more than one, or it was opened
// before today, shows the refusal (error icon, `legenda` as title) and returns false: the screen
// then closes without doing anything.
bool VerificarAberturaDoOperador(const QString &textoInicial, const QString &legenda,
                                 TAberturaCaixaOperador &abertura, T_DmModeloConexao *conexao = nullptr);
