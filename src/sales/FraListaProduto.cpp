#include "sales/FraListaProduto.h"

#include "Comum/Excecoes.h"
#include "Comum/Formatacao.h"
#include "db/Command.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "stock/DProduto.h"
#include "stock/DProdutoEstoque.h"
#include "stock/UContextoEstoque.h"
#include "widgets/Controles.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString dinheiro(const Money &valor)
{
    return FormatarNumero(QStringLiteral(",0.00"), valor);
}

QString quantidade(const Money &valor)
{
    return FormatarNumero(QStringLiteral(",0.000"), valor);
}

QLineEdit *caixaTotal(const char *nome, QWidget *pai)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(130);
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    return e;
}

} // namespace

TFraListaProduto::TFraListaProduto(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraListaProduto"));

    lblProduto = new QLabel(QStringLiteral("Código ou nome do produto"), this);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    edtProduto = new QLineEdit(this);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    lblProduto->setBuddy(edtProduto);
    edtNomeProduto = new QLineEdit(this);
    edtNomeProduto->setObjectName(QStringLiteral("edtNomeProduto"));
    edtNomeProduto->setReadOnly(true);
    edtNomeProduto->setFocusPolicy(Qt::NoFocus);
    lblQuantidade = new QLabel(QStringLiteral("Quantidade"), this);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    edtQuantidade = new QLineEdit(QStringLiteral("1"), this);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setAlignment(Qt::AlignRight);
    edtQuantidade->setFixedWidth(110);
    lblQuantidade->setBuddy(edtQuantidade);

    grdItensValor = new widgets::DbGrid(this);
    grdItensValor->setObjectName(QStringLiteral("grdItensValor"));
    grdItensSemValor = new widgets::DbGrid(this);
    grdItensSemValor->setObjectName(QStringLiteral("grdItensSemValor"));
    for (widgets::DbGrid *g : {grdItensValor, grdItensSemValor}) {
        g->setReadOnly(true);
        g->setRowSelect(true);
        g->setFocusPolicy(Qt::NoFocus);
    }
    grdItensSemValor->setVisible(false);

    lblValorTotalParcial = new QLabel(QStringLiteral("Valor total parcial"), this);
    lblValorTotalParcial->setObjectName(QStringLiteral("lblValorTotalParcial"));
    lblValorDesconto = new QLabel(QStringLiteral("Valor do desconto"), this);
    lblValorDesconto->setObjectName(QStringLiteral("lblValorDesconto"));
    lblValorTotalGeral = new QLabel(QStringLiteral("Valor total geral"), this);
    lblValorTotalGeral->setObjectName(QStringLiteral("lblValorTotalGeral"));
    edtValorTotalParcial = caixaTotal("edtValorTotalParcial", this);
    edtValorDesconto = caixaTotal("edtValorDesconto", this);
    edtValorTotalGeral = caixaTotal("edtValorTotalGeral", this);
    lblQuantidadeItens = new QLabel(this);
    lblQuantidadeItens->setObjectName(QStringLiteral("lblQuantidadeItens"));

    actRemoverProduto = new QAction(QStringLiteral("F3-Remover produto"), this);
    actRemoverProduto->setObjectName(QStringLiteral("actRemoverProduto"));
    actRemoverProduto->setShortcut(Qt::Key_F3);
    actLimparLista = new QAction(QStringLiteral("F4-Limpar lista"), this);
    actLimparLista->setObjectName(QStringLiteral("actLimparLista"));
    actLimparLista->setShortcut(Qt::Key_F4);
    for (QAction *a : {actRemoverProduto, actLimparLista}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(actRemoverProduto, &QAction::triggered, this, &TFraListaProduto::RemoverProduto);
    connect(actLimparLista, &QAction::triggered, this, &TFraListaProduto::LimparLista);
    btnRemoverProduto = new QPushButton(actRemoverProduto->text(), this);
    btnRemoverProduto->setObjectName(QStringLiteral("btnRemoverProduto"));
    btnLimparLista = new QPushButton(actLimparLista->text(), this);
    btnLimparLista->setObjectName(QStringLiteral("btnLimparLista"));
    for (QPushButton *b : {btnRemoverProduto, btnLimparLista}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    connect(btnRemoverProduto, &QPushButton::clicked, actRemoverProduto, &QAction::trigger);
    connect(btnLimparLista, &QPushButton::clicked, actLimparLista, &QAction::trigger);

    auto *entrada = new QGridLayout;
    entrada->addWidget(lblProduto, 0, 0);
    entrada->addWidget(lblQuantidade, 0, 2);
    entrada->addWidget(edtProduto, 1, 0);
    entrada->addWidget(edtNomeProduto, 1, 1);
    entrada->addWidget(edtQuantidade, 1, 2);
    entrada->setColumnStretch(0, 2);
    entrada->setColumnStretch(1, 3);

    auto *totais = new QGridLayout;
    totais->addWidget(lblQuantidadeItens, 1, 0);
    totais->setColumnStretch(0, 1);
    totais->addWidget(lblValorTotalParcial, 0, 1);
    totais->addWidget(lblValorDesconto, 0, 2);
    totais->addWidget(lblValorTotalGeral, 0, 3);
    totais->addWidget(edtValorTotalParcial, 1, 1);
    totais->addWidget(edtValorDesconto, 1, 2);
    totais->addWidget(edtValorTotalGeral, 1, 3);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnRemoverProduto);
    botoes->addWidget(btnLimparLista);
    botoes->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(entrada);
    layout->addWidget(grdItensValor, 1);
    layout->addWidget(grdItensSemValor, 1);
    layout->addLayout(botoes);
    layout->addLayout(totais);

    edtProduto->installEventFilter(this);
    edtQuantidade->installEventFilter(this);
    AtualizarTotais();
}

TFraListaProduto::~TFraListaProduto() = default;

QString TFraListaProduto::legenda() const
{
    return window() ? window()->windowTitle() : QString();
}

void TFraListaProduto::Iniciar_DataModules()
{
    if (DmLancamentoConsumo)
        return;
    DmLancamentoConsumo = new TDmLancamentoConsumo(this);
    DmLancamentoConsumoItem = new TDmLancamentoConsumoItem(this);
    DmProduto = new TDmProduto(this);
    DmProdutoEstoque = new TDmProdutoEstoque(this);
    dsItens = new db::DataSource(DmLancamentoConsumoItem->dts, this);
    dsItens->setObjectName(QStringLiteral("dsItens"));
    grdItensValor->setDataSource(dsItens);
    grdItensValor->setColumns({{QStringLiteral("CodigoProduto"), QString(), 90},
                               {QStringLiteral("NomeProduto"), QString(), 260},
                               {QStringLiteral("Quantidade"), QStringLiteral("Qtde."), 80},
                               {QStringLiteral("PrecoUnitario"), QStringLiteral("Preço"), 80},
                               {QStringLiteral("_ValorTotal"), QString(), 90}});
    grdItensSemValor->setDataSource(dsItens);
    grdItensSemValor->setColumns({{QStringLiteral("CodigoProduto"), QString(), 90},
                                  {QStringLiteral("NomeProduto"), QString(), 260},
                                  {QStringLiteral("_TipoProduto"), QString(), 150},
                                  {QStringLiteral("Quantidade"), QStringLiteral("Qtde."), 80}});
}

void TFraListaProduto::exigirDataModules() const
{
    if (!DmLancamentoConsumo)
        throw Exception(
            QStringLiteral("É necessário utilizar o método Iniciar_DataModules antes de preparar o ") +
            objectName() + QStringLiteral("."));
}

void TFraListaProduto::PrepararListaComCartao(int numeroCartao, const QString &rotulo, const TLista *filtro,
                                              bool verificarEstoqueMinimo, bool exibirDesconto,
                                              bool exibirValores)
{
    exigirDataModules();
    // The account the card reaches and its customer's automatic discount.
    db::Command sp(DmLancamentoConsumo->Conexao()->Conexao);
    sp.setCommandType(db::Command::CommandType::StoredProc);
    sp.setSql(QStringLiteral("SpIdentificarConta_NumeroCartao"));
    sp.refreshParameters();
    sp.parameters().setValue(QStringLiteral("@NumeroCartao"), numeroCartao);
    const QList<db::ResultSet> resultado = sp.executeQuery(1);
    if (resultado.isEmpty() || resultado.first().rows.isEmpty())
        throw Exception(QStringLiteral("Nenhuma conta foi encontrada para o cartão ") +
                        QString::number(numeroCartao) + QStringLiteral("."));
    const db::ResultSet &rs = resultado.first();
    auto coluna = [&rs](const QString &nome) {
        const int i = rs.columnIndex(nome);
        return i < 0 ? QVariant() : rs.rows.first().value(i);
    };
    m_idConta = coluna(QStringLiteral("IdConta")).toInt();
    m_numeroCartao = numeroCartao;
    m_percentualDesconto.reset();
    const QVariant idCliente = coluna(QStringLiteral("IdCliente"));
    if (idCliente.isValid() && !idCliente.isNull()) {
        const QVariant pct = DmLancamentoConsumo->Conexao()->ConsultarValor(
            QStringLiteral("SELECT CAST(PercentualDescontoAutomatico AS VARCHAR(20)) FROM TbCliente WHERE "
                           "IdCliente = ") +
                QString::number(idCliente.toInt()),
            false);
        Money percentual;
        if (pct.isValid() && !pct.isNull())
            percentual = Money::fromString(pct.toString());
        m_percentualDesconto = percentual;
    }
    preparar(rotulo, filtro, verificarEstoqueMinimo, exibirDesconto, exibirValores);
    DmLancamentoConsumo->IniciarVenda(m_idConta, m_numeroCartao, ContextoEstoque::IdCantina());
}

void TFraListaProduto::PrepararListaSemCartao(const QString &rotulo, bool exibirValores, const TLista *filtro,
                                              bool verificarEstoqueMinimo, bool exibirDesconto)
{
    exigirDataModules();
    m_idConta = 0;
    m_numeroCartao = 0;
    m_percentualDesconto.reset();
    preparar(rotulo, filtro, verificarEstoqueMinimo, exibirDesconto, exibirValores);
}

void TFraListaProduto::preparar(const QString &rotulo, const TLista *filtro, bool verificarEstoqueMinimo,
                                bool exibirDesconto, bool exibirValores)
{
    m_exibirValores = exibirValores;
    for (QWidget *w :
         {static_cast<QWidget *>(lblValorTotalGeral), static_cast<QWidget *>(edtValorTotalGeral),
          static_cast<QWidget *>(lblValorTotalParcial), static_cast<QWidget *>(edtValorTotalParcial)})
        w->setVisible(exibirValores);
    for (QWidget *w : {static_cast<QWidget *>(lblValorDesconto), static_cast<QWidget *>(edtValorDesconto)})
        w->setVisible(exibirValores && exibirDesconto);
    grdItensValor->setVisible(exibirValores);
    grdItensSemValor->setVisible(!exibirValores);
    lblProduto->setText(rotulo);
    m_verificarEstoqueMinimo = verificarEstoqueMinimo;

    DmLancamentoConsumo->AtivarModoLocal();
    DmLancamentoConsumo->AbrirVazio();
    DmLancamentoConsumoItem->AtivarModoLocal();
    m_desconto = Money();
    m_descontoManual = false;
    LimparLista();

    m_filtro.Limpar();
    if (filtro) {
        m_filtro = *filtro;
    } else {
        m_filtro.Adicionar(TDmProduto::FiltroTipoProduto, QStringLiteral("'PRE','FIN', 'COM'"));
        m_filtro.Adicionar(TDmProduto::FiltroSituacaoProduto, 1);
    }
    edtProduto->setFocus();
    AjustarColunasGrade(grdItensValor);
    AjustarColunasGrade(grdItensSemValor);
}

void TFraListaProduto::limparProduto()
{
    m_idProduto = 0;
    edtNomeProduto->clear();
}

bool TFraListaProduto::PesquisarProduto(const QString &texto)
{
    exigirDataModules();
    const QString procurado = texto.trimmed();
    edtProduto->setText(procurado);
    if (procurado.isEmpty())
        return false;
    limparProduto();
    DmProduto->DefinirListaParametros(m_filtro);
    DmProduto->PesquisarQualquerTrecho = false;
    DmProduto->FiltrarPesquisa(procurado);
    DmProduto->dtsPesquisa->open();
    const int achados = DmProduto->dtsPesquisa->recordCount();
    if (achados == 0) {
        // An unknown code or name: nothing to choose from.
        DialogService::aviso(QStringLiteral("Nenhum produto foi encontrado com o código ou nome \"") +
                                 procurado + QStringLiteral("\"."),
                             legenda());
        edtProduto->setFocus();
        edtProduto->selectAll();
        return false;
    }
    if (achados > 1 && DmProduto->Pesquisar(procurado, &m_filtro) != mrOk)
        return false;
    return EscolherProduto(DmProduto->dtsPesquisa->fieldByName(QStringLiteral("IdProduto"))->asInteger());
}

bool TFraListaProduto::EscolherProduto(int idProduto)
{
    exigirDataModules();
    limparProduto();
    DmProduto->FiltrarPorId(idProduto);
    DmProduto->dts->open();
    if (DmProduto->dts->isEmpty())
        return false;
    m_idProduto = idProduto;
    edtNomeProduto->setText(DmProduto->dts->fieldByName(QStringLiteral("NomeProduto"))->asString());
    edtProduto->clear();
    edtQuantidade->setFocus();
    edtQuantidade->selectAll();
    return true;
}

Money TFraListaProduto::QuantidadeNaLista(int idProduto)
{
    return DmLancamentoConsumoItem ? DmLancamentoConsumoItem->QuantidadeProduto(idProduto) : Money();
}

Money TFraListaProduto::CalcularDescontoAutomatico()
{
    if (!m_percentualDesconto || m_idProduto <= 0)
        return Money();
    const Money preco = DmProduto->dts->fieldByName(QStringLiteral("ValorPrecoVenda"))->asMoney();
    return preco * m_quantidade * *m_percentualDesconto / Money::fromInt(100);
}

bool TFraListaProduto::AdicionarProduto(const QString &texto)
{
    exigirDataModules();
    if (!ProdutoEscolhido())
        return false;
    Money qtde;
    QString limpo = texto.trimmed();
    if (!Money::tryFromString(limpo, &qtde)) {
        DialogService::aviso(QStringLiteral("Quantidade inválida: \"") + limpo +
                                 QStringLiteral("\". Informe apenas números, como 2 ou 0,5."),
                             legenda());
        edtQuantidade->setFocus();
        edtQuantidade->selectAll();
        return false;
    }
    if (qtde <= Money()) {
        DialogService::aviso(QStringLiteral("A quantidade deve ser maior que zero."), legenda());
        edtQuantidade->setFocus();
        edtQuantidade->selectAll();
        return false;
    }
    m_quantidade = qtde;

    db::DataSet *produto = DmProduto->dts;
    const QString nome = produto->fieldByName(QStringLiteral("NomeProduto"))->asString();
    const TDmProdutoEstoque::Saldo saldo =
        DmProdutoEstoque->LerSaldo(m_idProduto, ContextoEstoque::IdCantina());
    const Money pedida = qtde + QuantidadeNaLista(m_idProduto);
    if (!ContextoEstoque::PermiteEstoqueNegativo()) {
        if (saldo.QtdeEstoque <= Money()) {
            DialogService::informacao(
                QStringLiteral(
                    "O produto está com o estoque zerado ou negativo, não é possível incluir esse item."),
                legenda());
            return false;
        }
        if (saldo.QtdeEstoque < pedida) {
            DialogService::informacao(
                QStringLiteral(
                    "O produto não pode ficar com o estoque negativo, não é possível incluir esse item."),
                legenda());
            return false;
        }
    }
    if (m_verificarEstoqueMinimo && (!saldo.QtdeEstoque.isZero() || !saldo.QtdeEstoqueMinimo.isZero())) {
        const Money restante = saldo.QtdeEstoque - pedida;
        if (restante <= saldo.QtdeEstoqueMinimo &&
            DialogService::mensagem(QStringLiteral("O estoque do produto \"") + nome +
                                        QStringLiteral("\" atingiu o estoque mínimo. ") +
                                        QStringLiteral("O estoque atual após a venda será ") +
                                        quantidade(restante) + QStringLiteral(" e o mínimo é ") +
                                        quantidade(saldo.QtdeEstoqueMinimo) + QStringLiteral(".") +
                                        QStringLiteral("\r\n\r\n") + QStringLiteral("Deseja continuar?"),
                                    legenda(), TipoMensagem::Aviso, mbYes | mbNo) != mrYes) {
            edtProduto->setFocus();
            limparProduto();
            return false;
        }
    }
    DmLancamentoConsumoItem->AdicionarItem(
        m_idProduto, produto->fieldByName(QStringLiteral("CodigoProduto"))->asString(), nome,
        produto->fieldByName(QStringLiteral("TipoProduto"))->asString(), qtde, CalcularDescontoAutomatico(),
        produto->fieldByName(QStringLiteral("ValorPrecoVenda"))->asMoney());
    AtualizarTotais();
    return true;
}

void TFraListaProduto::DefinirValorDesconto(const Money &desconto)
{
    m_desconto = desconto.truncated(2);
    m_descontoManual = !m_desconto.isZero();
    AtualizarTotais();
}

int TFraListaProduto::QuantidadeLinhas() const
{
    return DmLancamentoConsumoItem ? DmLancamentoConsumoItem->QuantidadeLinhas() : 0;
}

void TFraListaProduto::AtualizarTotais()
{
    const int linhas = QuantidadeLinhas();
    const Money unidades = DmLancamentoConsumoItem ? DmLancamentoConsumoItem->TotalQuantidade() : Money();
    lblQuantidadeItens->setText(quantidade(unidades) + QStringLiteral(" unid. de ") +
                                QString::number(linhas) + QStringLiteral(" ite") +
                                (linhas < 2 ? QStringLiteral("m") : QStringLiteral("ns")));
    m_totalParcial = DmLancamentoConsumoItem ? DmLancamentoConsumoItem->TotalValor() : Money();
    // A discount the operator set stays; otherwise it is the sum of the lines' automatic discounts,
    // cut to the cent as the server keeps it.
    if (!m_descontoManual && DmLancamentoConsumoItem)
        m_desconto = DmLancamentoConsumoItem->TotalDescontoAutomatico().truncated(2);
    if (linhas == 0) {
        m_desconto = Money();
        m_descontoManual = false;
        m_totalGeral = Money();
    } else {
        m_totalGeral = m_totalParcial - m_desconto;
    }
    edtValorTotalParcial->setText(dinheiro(m_totalParcial));
    edtValorDesconto->setText(dinheiro(m_desconto));
    edtValorTotalGeral->setText(dinheiro(m_totalGeral));

    limparProduto();
    edtProduto->clear();
    edtQuantidade->setText(QStringLiteral("1"));
    edtProduto->setFocus();
}

void TFraListaProduto::RemoverProduto()
{
    if (!DmLancamentoConsumoItem || QuantidadeLinhas() == 0) {
        AtualizarTotais();
        return;
    }
    db::DataSet *itens = DmLancamentoConsumoItem->dts;
    const Money linha = itens->fieldByName(QStringLiteral("_ValorTotal"))->asMoney();
    if (QuantidadeLinhas() > 1 && m_descontoManual && m_totalParcial - linha < m_desconto) {
        DialogService::erro(QStringLiteral("Valor de desconto superior ao total de itens."), legenda());
        return;
    }
    itens->remove();
    AtualizarTotais();
}

void TFraListaProduto::LimparLista()
{
    if (!DmLancamentoConsumoItem)
        return;
    DmLancamentoConsumoItem->Limpar();
    AtualizarTotais();
}

void TFraListaProduto::moverItem(int passo)
{
    if (!DmLancamentoConsumoItem)
        return;
    db::DataSet *itens = DmLancamentoConsumoItem->dts;
    if (!itens->isActive() || itens->isEmpty())
        return;
    if (passo < 0)
        itens->prior();
    else
        itens->next();
}

bool TFraListaProduto::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == edtProduto || watched == edtQuantidade) && event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        switch (tecla->key()) {
        case Qt::Key_Up:
            moverItem(-1);
            return true;
        case Qt::Key_Down:
            moverItem(1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (watched == edtProduto) {
                if (!edtProduto->text().trimmed().isEmpty())
                    PesquisarProduto(edtProduto->text());
            } else {
                AdicionarProduto(edtQuantidade->text());
            }
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TFraListaProduto::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // From the designed widths each time, so a narrow moment never squeezes them for good.
    for (widgets::DbGrid *g : {grdItensValor, grdItensSemValor}) {
        g->resetColumnWidths();
        AjustarColunasGrade(g);
    }
}

int TFraListaProduto::GravarVenda(int idUsuarioAtendente, int idCaixaMovimentacao, const QString &observacao)
{
    exigirDataModules();
    if (QuantidadeLinhas() == 0)
        throw Exception(QStringLiteral("Nenhum produto foi incluído na lista."));
    TDmLancamentoConsumo::DadosVenda venda;
    db::DataSet *registro = DmLancamentoConsumo->dts;
    venda.IdCantina = registro->isActive() && !registro->isEmpty()
                          ? registro->fieldByName(QStringLiteral("IdCantina"))->asInteger()
                          : ContextoEstoque::IdCantina();
    venda.IdUsuarioAtendente = idUsuarioAtendente;
    venda.IdConta = m_idConta;
    venda.NumeroCartaoUtilizado = m_numeroCartao;
    venda.IdCaixaMovimentacao = idCaixaMovimentacao;
    venda.ValorDesconto = m_desconto;
    venda.Observacao = observacao;
    const int id = DmLancamentoConsumo->Inserir(venda);
    db::DataSet *itens = DmLancamentoConsumoItem->dts;
    itens->disableControls();
    const db::DataSet::Bookmark marca = itens->bookmark();
    try {
        for (itens->first(); !itens->eof(); itens->next())
            DmLancamentoConsumoItem->Inserir(id, itens->fieldByName(QStringLiteral("IdProduto"))->asInteger(),
                                             itens->fieldByName(QStringLiteral("Quantidade"))->asMoney(),
                                             itens->fieldByName(QStringLiteral("PrecoUnitario"))->asMoney());
    } catch (...) {
        itens->enableControls();
        throw;
    }
    if (marca != 0 && itens->bookmarkValid(marca))
        itens->gotoBookmark(marca);
    itens->enableControls();
    return id;
}
