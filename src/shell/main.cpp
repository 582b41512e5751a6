// Program entry.
#include "framework/Aplicacao.h"
#include "shell/UInicializacao.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    Aplicacao aplicacao(argc, argv);

    // Brazilian formats, and Qt's own dialogs (file and folder choice) in Portuguese when available.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTranslator traducaoQt;
    if (traducaoQt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Aplicacao::installTranslator(&traducaoQt);

    return Inicializacao::Executar();
}
