#pragma once
// Printing a text file on a printer installed in the operating system: CUPS "lp -d <printer> <file>"
// here, started with its arguments as a list (never through a shell), and waited for.

#include <QString>

namespace platform {

class SystemTextPrinter
{
public:
    // Hands the file to the named printer (empty: the system's default printer). False with the
    // reason (in Portuguese) when the system refused or the print program is missing; `output` gets
    // what the print program said.
    static bool print(const QString &file, const QString &printer, QString *error = nullptr,
                      QString *output = nullptr);

    // Tests run a program of their own in place of "lp"; an empty text restores it.
    static void setProgram(const QString &program);
    static QString program();
};

} // namespace platform
