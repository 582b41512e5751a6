#pragma once
// SQL Server client aliases: a name that the database driver turns into "address,port".
// On Windows they are the values of the machine-wide registry key
// "SOFTWARE\Microsoft\MSSQLServer\Client\ConnectTo" (and of its 32-bit twin under Wow6432Node).
// Elsewhere they live in the alias file "AliasesCliente.ini" beside the program, which the odbc driver
// consults through resolve(). A value has the registry's form "DBMSSOCN,address,port".

#include <QString>

namespace platform {

class ClientAliases
{
public:
    // The stored value of an alias ("DBMSSOCN,10.0.0.5,1433"), empty when there is none. Reading
    // never creates the key or the file.
    static QString value(const QString &alias);

    // Writes "DBMSSOCN," + address + "," + port under the alias, creating the key or file when
    // missing. With `both`, also under the Wow6432Node key (on Windows; elsewhere there is one file).
    // Returns false, with the reason in `error`, when the system refuses the write.
    static bool write(const QString &alias, const QString &address, int port, bool both = false,
                      QString *error = nullptr);

    // What the driver connects to for a server name: "address,port" (or "address") when the name is
    // an alias, otherwise the name itself.
    static QString resolve(const QString &serverName);

    // Splits a stored value into address and port; false when it has not the form above.
    static bool parse(const QString &value, QString *address, QString *port);

    // The alias file used off Windows: program folder + "AliasesCliente.ini".
    static QString aliasFile();
};

} // namespace platform
