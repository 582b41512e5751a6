/*
 * Exercises the relationship editor T_FrmModeloCadastroRelacionamento on the groups linked to one
 * functionality. A test dataset lists every group with a participation flag and writes links
 * through its insert, update and delete commands. Vincular splits the groups into a left-hand list
 * of non-participants and a grid of participants, and the access level becomes the participant's
 * editable property. Each test opens a fresh demo database and binds the form. It then drives
 * arrows, keys, double clicks and confirmations, and checks both the lists and the rows actually
 * stored in TbFuncionalidadeGrupo.
 */
#include "TestMain.h"

#include "tst_FormModeloTeste.h"

#include "framework/FModeloCadastroRelacionamento.h"
#include "widgets/EspecialHint.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace formteste;

namespace {

// The groups that take part in one functionality, with each one's access level.
class TDmTesteFuncionalidadeGrupo : public T_DmModeloDataset
{
    Q_OBJECT

public:
    // Every group of TbGrupo comes back once. The LEFT JOIN keeps groups with no link to the
    // functionality, with a null TipoAcesso and StParticipante 'F', while linked groups get 'V'.
    // The functionality number is written into the SQL text and returned as a constant
    // IdFuncionalidade column, so inserts can bind it.
    explicit TDmTesteFuncionalidadeGrupo(int funcionalidade, QObject *parent = nullptr)
        : T_DmModeloDataset(parent, conexaoTeste())
    {
        const QString numero = QString::number(funcionalidade);
        dts->setSql(
            QStringLiteral("SELECT g.IdGrupo, ") + numero +
            QStringLiteral(" AS IdFuncionalidade, g.NomeGrupo, fg.TipoAcesso, "
                           "CASE WHEN fg.IdGrupo IS NULL THEN 'F' ELSE 'V' END AS StParticipante "
                           "FROM TbGrupo g LEFT JOIN TbFuncionalidadeGrupo fg ON fg.IdGrupo = g.IdGrupo "
                           "AND fg.IdFuncionalidade = ") +
            numero + QStringLiteral(" \n--FILTRO--\nORDER BY g.NomeGrupo"));
        dts->addField(QStringLiteral("IdGrupo"), db::FieldType::Integer);
        dts->addField(QStringLiteral("IdFuncionalidade"), db::FieldType::Integer);
        dts->addField(QStringLiteral("NomeGrupo"), db::FieldType::String, 30)
            ->setDisplayLabel(QStringLiteral("Grupo"));
        dts->addField(QStringLiteral("TipoAcesso"), db::FieldType::SmallInt)
            ->setDisplayLabel(QStringLiteral("Nível de acesso"));
        dts->addField(QStringLiteral("StParticipante"), db::FieldType::String, 1);
        // An insert that carries no level stores 1 through ISNULL.
        cmdInsert->setSql(
            QStringLiteral("INSERT INTO TbFuncionalidadeGrupo ( IdFuncionalidade, IdGrupo, TipoAcesso ) "
                           "VALUES ( :IdFuncionalidade, :IdGrupo, ISNULL(:TipoAcesso, 1) )"));
        // The WHERE uses the :OLD_ parameters for the key, so the row is found by the key values
        // from before the edit.
        cmdUpdate->setSql(
            QStringLiteral("UPDATE TbFuncionalidadeGrupo SET TipoAcesso = :TipoAcesso "
                           "WHERE IdFuncionalidade = :OLD_IdFuncionalidade AND IdGrupo = :OLD_IdGrupo"));
        cmdDelete->setSql(
            QStringLiteral("DELETE FROM TbFuncionalidadeGrupo "
                           "WHERE IdFuncionalidade = :IdFuncionalidade AND IdGrupo = :IdGrupo"));
        Criar();
    }
};

// The editor of one functionality's groups, with the access level as the participant's property.
class TFrmTesteFuncionalidadeGrupo : public T_FrmModeloCadastroRelacionamento
{
    Q_OBJECT

public:
    explicit TFrmTesteFuncionalidadeGrupo(int funcionalidade = 16)
    {
        setObjectName(QStringLiteral("FrmTesteFuncionalidadeGrupo"));
        // The level editor is bound to the same dataset through its own DataSource and placed in
        // GroupBoxPropriedades, the box for the participant's properties, which is then made
        // visible.
        dm = new TDmTesteFuncionalidadeGrupo(funcionalidade, this);
        auto *fonte = new db::DataSource(dm->dts, this);
        edtTipoAcesso = new widgets::DbEdit(fonte, QStringLiteral("TipoAcesso"), GroupBoxPropriedades);
        edtTipoAcesso->setObjectName(QStringLiteral("edtTipoAcesso"));
        auto *campos = new QFormLayout(GroupBoxPropriedades);
        campos->addRow(QStringLiteral("Nível de acesso:"), edtTipoAcesso);
        GroupBoxPropriedades->setVisible(true);
    }

    // Binds with IdGrupo and IdFuncionalidade as the first two keys, no third key, StParticipante
    // as the participation flag and NomeGrupo as the shown text. idFuncionalidadeTela is the
    // functionality whose access level decides whether the arrows and the edit action are shown.
    void vincular(int idFuncionalidadeTela = FuncionalidadeCadastro)
    {
        Vincular(QStringLiteral("Grupos da funcionalidade"), dm, idFuncionalidadeTela,
                 QStringLiteral("IdGrupo"), QStringLiteral("IdFuncionalidade"), QString(),
                 QStringLiteral("StParticipante"), QStringLiteral("NomeGrupo"));
    }

    // Texts of the left-hand list, in display order.
    QStringList esquerda() const
    {
        QStringList lista;
        for (int i = 0; i < ListBoxNaoParticipante->count(); ++i)
            lista << ListBoxNaoParticipante->item(i)->text();
        return lista;
    }

    // Reads NomeGrupo from each row the dataset holds; after vincular these are only the
    // participants, e.g. 2 of the 4 demo groups for functionality 16.
    QStringList participantes() const
    {
        QStringList lista;
        const int coluna = dm->dts->fieldByName(QStringLiteral("NomeGrupo"))->index();
        for (int i = 0; i < dm->dts->recordCount(); ++i)
            lista << dm->dts->valueAt(i, coluna).toString();
        return lista;
    }

    // findItems(...).value(0) is null when no item matches, which clears the current item rather
    // than failing.
    void escolher(const QString &texto)
    {
        ListBoxNaoParticipante->setCurrentItem(
            ListBoxNaoParticipante->findItems(texto, Qt::MatchExactly).value(0));
    }

    TDmTesteFuncionalidadeGrupo *dm;
    widgets::DbEdit *edtTipoAcesso;
};

} // namespace

class TestCadastroRelacionamento : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    // MAX over no rows is null, so ISNULL turns a missing link into -1 and each of groups 1 to 4
    // yields exactly one value. The demo data for functionality 16 gives "-1,2,1,-1": group 2 at
    // level 2, group 3 at level 1, and groups 1 and 4 unlinked.
    QString niveisGravados() const
    {
        QStringList linhas;
        for (int grupo = 1; grupo <= 4; ++grupo)
            linhas << m_amb.banco
                          .valor(
                              QStringLiteral("SELECT ISNULL(MAX(TipoAcesso), -1) FROM TbFuncionalidadeGrupo "
                                             "WHERE IdFuncionalidade = 16 AND IdGrupo = ") +
                              QString::number(grupo))
                          .toString();
        return linhas.join(QLatin1Char(','));
    }

private slots:
    void init() { DEMO_OU_FALHAR(m_amb.abrir()); }
    void cleanup() { m_amb.fechar(); }

    void listsFilled()
    {
        TFrmTesteFuncionalidadeGrupo form;
        form.vincular();
        form.show();
        // Vincular's first argument becomes the window title. The left list follows the ORDER BY
        // on NomeGrupo, and the grid shows only the description column.
        QCOMPARE(form.windowTitle(), QStringLiteral("Grupos da funcionalidade"));
        QCOMPARE(form.esquerda(), QStringList({"Almoxarifado", "Requisitantes"}));
        QCOMPARE(form.participantes(), QStringList({"Administradores", "Operadores de caixa"}));
        QCOMPARE(form.DBGridParticipantes->model()->columnCount(), 1);
        // ListaItens holds the left-hand items with their key values: Requisitantes is group 1 of
        // functionality 16, and the third key is null because none was named.
        QCOMPARE(form.ListaItens().size(), 2);
        QCOMPARE(form.ListaItens().at(1).Descricao, QStringLiteral("Requisitantes"));
        QCOMPARE(form.ListaItens().at(1).ValorChave1.toInt(), 1);
        QCOMPARE(form.ListaItens().at(1).ValorChave2.toInt(), 16);
        QVERIFY(form.ListaItens().at(1).ValorChave3.isNull());
        // The page's toolbar has no insert or delete of its own.
        QVERIFY(!form.ToolbarRelacionamento->actDataSetInsert->isVisible());
        QVERIFY(!form.ToolbarRelacionamento->actDataSetDelete->isVisible());
        QVERIFY(form.ToolbarRelacionamento->actDataSetEdit->isVisible());
        // The focus starts in the left-hand list.
        QCOMPARE(form.focusWidget(), form.ListBoxNaoParticipante);
        // The level editor is enabled only while a participant is being inserted or edited, so it
        // starts disabled.
        QVERIFY(!form.edtTipoAcesso->isEnabled());
    }

    // "-->" starts the participant; the toolbar saves or drops it and the lists follow.
    void addThenSaveOrCancel_data()
    {
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QStringList>("esquerda");
        QTest::addColumn<QString>("gravados"); // levels of groups 1 to 4, -1 for none
        // F5 saves, so group 4 (Almoxarifado) is stored with the typed level 2. F6 cancels, so
        // nothing is stored and the group goes back to the left list.
        QTest::newRow("F5") << "F5" << QStringList{"Requisitantes"} << "-1,2,1,2";
        QTest::newRow("F6") << "F6" << QStringList{"Almoxarifado", "Requisitantes"} << "-1,2,1,-1";
    }

    void addThenSaveOrCancel()
    {
        QFETCH(QString, tecla);
        QFETCH(QStringList, esquerda);
        QFETCH(QString, gravados);
        TFrmTesteFuncionalidadeGrupo form;
        form.vincular();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.escolher(QStringLiteral("Almoxarifado"));
        // The add arrow takes the chosen group out of the left list, starts an insert of it in the
        // dataset and moves the focus to the grid.
        form.btnAdicionar->click();
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Insert);
        QCOMPARE(form.esquerda(), QStringList{"Requisitantes"});
        QCOMPARE(form.focusWidget(), form.DBGridParticipantes);
        // While the participant is edited only its properties may change.
        QVERIFY(form.edtTipoAcesso->isEnabled());
        QVERIFY(!form.btnAdicionar->isEnabled());
        QVERIFY(!form.btnRemover->isEnabled());
        form.edtTipoAcesso->setFocus();
        // Typing "2" sets TipoAcesso of the new participant, which F5 then stores instead of the
        // default 1.
        QTest::keyClicks(form.edtTipoAcesso, QStringLiteral("2"));
        QVERIFY(form.ExecutarAcaoPorTecla(tecla));
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
        QCOMPARE(form.esquerda(), esquerda);
        // Two groups were participants before, so the grid holds 4 minus the groups still on the
        // left: 3 after saving, 2 after cancelling.
        QCOMPARE(form.participantes().size(), 4 - esquerda.size());
        QCOMPARE(niveisGravados(), gravados);
        QVERIFY(!form.edtTipoAcesso->isEnabled());
        QVERIFY(form.btnAdicionar->isEnabled());
    }

    void removeAsks_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("gravados");
        QTest::newRow("Sim") << "Sim"
                             << "-1,2,-1,-1";
        QTest::newRow("Não") << "Não"
                             << "-1,2,1,-1";
    }

    void removeAsks()
    {
        QFETCH(QString, resposta);
        QFETCH(QString, gravados);
        TFrmTesteFuncionalidadeGrupo form;
        form.vincular();
        form.show();
        // locate makes "Operadores de caixa" (group 3) the current participant, the one the remove
        // arrow acts on.
        form.dm->dts->locate(QStringLiteral("NomeGrupo"), QStringLiteral("Operadores de caixa"));
        // The answer is scripted before the click because removing asks for confirmation in a
        // modal dialog.
        m_amb.dialogos->clicar(resposta);
        form.btnRemover->click();
        QCOMPARE(m_amb.dialogos->texts(), QStringList{"Confirma a exclusão?"});
        QCOMPARE(niveisGravados(), gravados);
        // Only "Sim" deletes the link and returns the group to the left list; with "Não", level 1
        // stays stored.
        QCOMPARE(form.esquerda().contains(QStringLiteral("Operadores de caixa")), resposta == "Sim");
    }

    void doubleClicksAndHints()
    {
        TFrmTesteFuncionalidadeGrupo form;
        form.vincular();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QListWidgetItem *item = form.ListBoxNaoParticipante->item(1);
        const QPoint ponto = form.ListBoxNaoParticipante->visualItemRect(item).center();
        // A single click shows the item's text in a hint whose timer is set to 3000 ms.
        QTest::mouseClick(form.ListBoxNaoParticipante->viewport(), Qt::LeftButton, {}, ponto);
        QVERIFY(form.HintNaoParticipante->isVisible());
        QCOMPARE(form.HintNaoParticipante->text(), QStringLiteral("Requisitantes"));
        QCOMPARE(form.HintNaoParticipante->Timer->interval(), 3000);
        // A double click on a left-hand item acts like the add arrow and starts inserting
        // Requisitantes.
        QTest::mouseDClick(form.ListBoxNaoParticipante->viewport(), Qt::LeftButton, {}, ponto);
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Insert);
        QCOMPARE(form.dm->dts->fieldByName(QStringLiteral("NomeGrupo"))->asString(),
                 QStringLiteral("Requisitantes"));
        QVERIFY(form.ExecutarAcaoPorTecla(QStringLiteral("F5")));
        QCOMPARE(form.esquerda(), QStringList{"Almoxarifado"});

        // A click in the grid shows the participant's name; a double click removes it.
        const QModelIndex celula = form.DBGridParticipantes->model()->index(0, 0);
        const QPoint naGrade = form.DBGridParticipantes->visualRect(celula).center();
        QTest::mouseClick(form.DBGridParticipantes->viewport(), Qt::LeftButton, {}, naGrade);
        QVERIFY(form.HintParticipante->isVisible());
        QCOMPARE(form.HintParticipante->text(), QStringLiteral("Administradores"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        // A double click on a grid row acts like the remove arrow and asks the same confirmation,
        // answered "Sim" here. Administradores then returns to the left list in name order.
        QTest::mouseDClick(form.DBGridParticipantes->viewport(), Qt::LeftButton, {}, naGrade);
        QCOMPARE(form.esquerda(), QStringList({"Administradores", "Almoxarifado"}));
    }

    void arrowsFollowTheLevel_data()
    {
        QTest::addColumn<int>("funcionalidade");
        QTest::addColumn<int>("nivel");
        QTest::addColumn<bool>("setas");
        QTest::newRow("read") << FuncionalidadeCadastro << 1 << false;
        QTest::newRow("write") << FuncionalidadeCadastro << 2 << true;
        QTest::newRow("always") << -1 << 0 << true;
    }

    void arrowsFollowTheLevel()
    {
        QFETCH(int, funcionalidade);
        QFETCH(int, nivel);
        QFETCH(bool, setas);
        // Sets the demo access level for FuncionalidadeCadastro before the form is built. Level 1
        // hides the arrows and the edit action and level 2 shows them, while binding with
        // functionality -1 shows them even at level 0.
        Ambiente::niveis({{FuncionalidadeCadastro, nivel}});
        TFrmTesteFuncionalidadeGrupo form;
        form.vincular(funcionalidade);
        form.show();
        QCOMPARE(form.btnAdicionar->isVisible(), setas);
        QCOMPARE(form.btnRemover->isVisible(), setas);
        QCOMPARE(form.ToolbarRelacionamento->actDataSetEdit->isVisible(), setas);
        // No double click gets around a hidden arrow.
        const QPoint ponto =
            form.ListBoxNaoParticipante->visualItemRect(form.ListBoxNaoParticipante->item(0)).center();
        QTest::mouseClick(form.ListBoxNaoParticipante->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(form.ListBoxNaoParticipante->viewport(), Qt::LeftButton, {}, ponto);
        // The double click starts an insert only when the arrows are visible.
        QCOMPARE(form.dm->dts->state() == db::DataSet::State::Insert, setas);
    }

    void editWithoutParticipant()
    {
        // Functionality 9 has no linked groups in the demo data, so all four groups are on the
        // left.
        TFrmTesteFuncionalidadeGrupo form(9);
        form.vincular();
        form.show();
        QVERIFY(form.participantes().isEmpty());
        QCOMPARE(form.esquerda().size(), 4);
        // With no participant, edit raises this error and leaves the dataset browsing.
        QCOMPARE(erroDe([&] { form.dm->dts->edit(); }),
                 QStringLiteral("É preciso incluir um participante antes de alterar suas propriedades."));
        QCOMPARE(form.dm->dts->state(), db::DataSet::State::Browse);
    }

    void shownModally()
    {
        TFrmTesteFuncionalidadeGrupo form;
        // Exibir binds the form and shows it as a modal window through the dialog service. With no
        // scripted answer it returns mrCancel.
        QCOMPARE(form.Exibir(QStringLiteral("Grupos da funcionalidade"), form.dm, FuncionalidadeCadastro,
                             QStringLiteral("IdGrupo"), QStringLiteral("IdFuncionalidade"), QString(),
                             QStringLiteral("StParticipante"), QStringLiteral("NomeGrupo")),
                 int(mrCancel));
        QCOMPARE(m_amb.dialogos->last().kind, DialogRequest::Kind::Window);
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Grupos da funcionalidade"));
        // Vincular checks that the flag field exists in the dataset and raises an error naming it
        // when it does not.
        QCOMPARE(erroDe([&] {
                     form.Vincular(QString(), form.dm, FuncionalidadeCadastro, QStringLiteral("IdGrupo"),
                                   QString(), QString(), QStringLiteral("StAtivo"),
                                   QStringLiteral("NomeGrupo"));
                 }),
                 QStringLiteral("Campo 'StAtivo' não encontrado."));
    }

    void screenshot()
    {
        TFrmTesteFuncionalidadeGrupo form;
        form.vincular();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.escolher(QStringLiteral("Almoxarifado"));
        form.btnAdicionar->click();
        // The picture is saved only when VALTRIX_SCREENSHOTS names a folder; the check below runs
        // either way.
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty())
            form.grab().save(destino + QStringLiteral("/FrmModeloCadastroRelacionamento.png"));
        QVERIFY(form.GroupBoxPropriedades->isVisible());
    }
};

VALTRIX_TEST(TestCadastroRelacionamento)
#include "tst_CadastroRelacionamento.moc"
