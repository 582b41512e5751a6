#pragma once
// A small catalogue in a fresh embedded database: products (whole number, text of 10, money,
// date, flag, group key, notes, picture) and their groups, with datasets and data sources over
// them, and an error reporter that collects the messages instead of showing them.

#include "Comum/Excecoes.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "tsql/Engine.h"
#include "widgets/FieldLink.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct WidgetsFixture
{
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::DataSet> produtos;
    std::unique_ptr<db::DataSource> dsProdutos;
    std::unique_ptr<db::DataSet> grupos;
    std::unique_ptr<db::DataSource> dsGrupos;
    QStringList errors;

    WidgetsFixture()
    {
        const QString file = dir.filePath(QStringLiteral("widgets.db"));
        {
            auto s = tsql::Session::create(file, QStringLiteral("sa"), QStringLiteral("segredo"));
            s->execute(QStringLiteral("CREATE TABLE TbGrupo (IdGrupo INT NOT NULL PRIMARY KEY, "
                                      "NomeGrupo VARCHAR(30) NULL)"));
            s->execute(QStringLiteral(
                "CREATE TABLE TbProduto (IdProduto INT NOT NULL PRIMARY KEY, Nome VARCHAR(10) NULL, "
                "Preco DECIMAL(12,2) NULL, Validade DATETIME NULL, StAtivo CHAR(1) NULL, IdGrupo INT NULL, "
                "Obs VARCHAR(40) NULL, CdTipo CHAR(3) NULL, Foto VARBINARY(MAX) NULL)"));
            s->execute(QStringLiteral("INSERT INTO TbGrupo VALUES (1, 'Lanches')"));
            s->execute(QStringLiteral("INSERT INTO TbGrupo VALUES (2, 'Bebidas')"));
            s->execute(QStringLiteral("INSERT INTO TbGrupo VALUES (3, 'Doces')"));
            s->execute(
                QStringLiteral("INSERT INTO TbProduto VALUES (1, 'Coxinha', 4.5, '2026-12-01', 'S', 1, "
                               "'Frita na hora', 'FIN', NULL)"));
            s->execute(
                QStringLiteral("INSERT INTO TbProduto VALUES (2, 'Suco', 1234.5, '2027-01-15', 'N', 2, "
                               "NULL, 'COM', NULL)"));
            s->execute(QStringLiteral("INSERT INTO TbProduto VALUES (3, 'Bolo', 12, NULL, 'S', 3, NULL, "
                                      "'PRE', NULL)"));
        }
        connection = std::make_unique<db::Connection>();
        connection->open(db::ConnectionParams::fromConnectionString(
            QStringLiteral("Data Source=(embutido);User ID=sa;Password=segredo;Initial Catalog=") + file +
            QLatin1Char(';')));

        produtos = std::make_unique<db::DataSet>(connection.get());
        produtos->setSql(
            QStringLiteral("SELECT IdProduto, Nome, Preco, Validade, StAtivo, IdGrupo, Obs, CdTipo, "
                           "Foto FROM TbProduto ORDER BY IdProduto"));
        produtos->addField(QStringLiteral("IdProduto"), db::FieldType::Integer)->setDisplayLabel("Código");
        db::Field *nome = produtos->addField(QStringLiteral("Nome"), db::FieldType::String, 10);
        nome->setDisplayLabel(QStringLiteral("Nome"));
        nome->setRequired(true);
        db::Field *preco = produtos->addField(QStringLiteral("Preco"), db::FieldType::Bcd, 2);
        preco->setDisplayLabel(QStringLiteral("Preço"));
        preco->setDisplayFormat(QStringLiteral(",0.00"));
        db::Field *validade = produtos->addField(QStringLiteral("Validade"), db::FieldType::Date);
        validade->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        produtos->addField(QStringLiteral("StAtivo"), db::FieldType::String, 1);
        produtos->addField(QStringLiteral("IdGrupo"), db::FieldType::Integer);
        produtos->addField(QStringLiteral("Obs"), db::FieldType::String, 40);
        produtos->addField(QStringLiteral("CdTipo"), db::FieldType::String, 3);
        produtos->addField(QStringLiteral("Foto"), db::FieldType::Bytes);
        produtos->open();
        dsProdutos = std::make_unique<db::DataSource>(produtos.get());

        grupos = std::make_unique<db::DataSet>(connection.get());
        grupos->setSql(QStringLiteral("SELECT IdGrupo, NomeGrupo FROM TbGrupo ORDER BY NomeGrupo"));
        grupos->open();
        dsGrupos = std::make_unique<db::DataSource>(grupos.get());

        widgets::setErrorReporter([this](QObject *, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const Exception &e) {
                errors << e.message();
            } catch (const std::exception &e) {
                errors << QString::fromUtf8(e.what());
            }
        });
    }

    ~WidgetsFixture() { widgets::setErrorReporter({}); }

    db::Field *field(const char *name) const { return produtos->fieldByName(QString::fromLatin1(name)); }
};

// Shows the window and waits until it takes the keyboard.
inline bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
