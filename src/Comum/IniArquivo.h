#pragma once
// An INI file read and written the way Windows profile files are: sections and keys found without
// regard to case, blanks around keys and values ignored, enclosing quotes of a value removed, the
// first of repeated sections or keys wins; a write changes only its own line and keeps every other
// line, comment and the order as they are. Each call opens the file, does its one operation and
// closes it. The file is in the Windows-1252 code page.

#include <QString>

class IniArquivo
{
public:
    explicit IniArquivo(const QString &caminho) : m_caminho(caminho) {}

    const QString &caminho() const { return m_caminho; }

    // The value, or the default (without trailing blanks) when the file, section or key is missing.
    QString lerTexto(const QString &secao, const QString &chave, const QString &padrao) const;
    // The value as a whole number (decimal, or hexadecimal written "0x.." or "$.."); anything else
    // gives the default.
    int lerInteiro(const QString &secao, const QString &chave, int padrao) const;
    // Creates the file and the section when needed. A folder without write permission raises
    // Exception; a section, key or value that would break the file's lines is refused.
    void gravarTexto(const QString &secao, const QString &chave, const QString &valor) const;
    void gravarInteiro(const QString &secao, const QString &chave, int valor) const;

private:
    QString m_caminho;
};
