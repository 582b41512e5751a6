// Program entry; the start-up roads are built in shell/.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Valtrix Gestão de Vendas"));
    QMessageBox::critical(nullptr, QApplication::applicationName(),
                          QStringLiteral("A inicialização do sistema ainda não está disponível."));
    return 1;
}
