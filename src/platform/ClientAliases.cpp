#include "platform/ClientAliases.h"

#include "platform/AppContext.h"

#include <QFile>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QSaveFile>
#endif

namespace platform {

namespace {

QString storedValue(const QString &address, int port)
{
    return QStringLiteral("DBMSSOCN,%1,%2").arg(address).arg(port);
}

#ifdef Q_OS_WIN

// Win32 directly: server names such as "SRV\INSTANCE" are value names, not key paths.
const wchar_t *const mainKey = L"SOFTWARE\\Microsoft\\MSSQLServer\\Client\\ConnectTo";
const wchar_t *const wowKey = L"SOFTWARE\\Wow6432Node\\Microsoft\\MSSQLServer\\Client\\ConnectTo";

bool writeKey(const wchar_t *path, const QString &alias, const QString &value, QString *error)
{
    HKEY key = nullptr;
    // The 64-bit view: both key paths are written as named, without the system's redirection.
    LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                             nullptr, &key, nullptr);
    if (r == ERROR_SUCCESS) {
        const std::wstring name = alias.toStdWString();
        const std::wstring data = value.toStdWString();
        r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
                           DWORD((data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (r == ERROR_SUCCESS)
        return true;
    if (error)
        *error = QStringLiteral(
                     "Não foi possível gravar a chave do registro \"HKEY_LOCAL_MACHINE\\%1\" (erro %2).")
                     .arg(QString::fromWCharArray(path))
                     .arg(r);
    return false;
}

QString readKey(const wchar_t *path, const QString &alias)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return {};
    const std::wstring name = alias.toStdWString();
    DWORD size = 0;
    QString value;
    if (RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        if (RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &size) ==
            ERROR_SUCCESS)
            value = QString::fromWCharArray(buffer.c_str());
    }
    RegCloseKey(key);
    return value;
}

#else

const QString section = QStringLiteral("[ConnectTo]");

QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSection(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}

// The index of the alias's line in the ConnectTo section, or -1; `sectionLine` receives the section's
// line (-1 when missing) and `sectionEnd` the index after its last line.
int findAlias(const QStringList &lines, const QString &alias, int *sectionLine = nullptr,
              int *sectionEnd = nullptr)
{
    int start = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().compare(section, Qt::CaseInsensitive) == 0) {
            start = i;
            break;
        }
    }
    if (sectionLine)
        *sectionLine = start;
    if (sectionEnd)
        *sectionEnd = int(lines.size());
    if (start < 0)
        return -1;
    for (int i = start + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (isSection(line)) {
            if (sectionEnd)
                *sectionEnd = i;
            return -1;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

#endif

} // namespace

QString ClientAliases::aliasFile()
{
    return AppContext::programFolder() + QStringLiteral("AliasesCliente.ini");
}

QString ClientAliases::value(const QString &alias)
{
    if (alias.trimmed().isEmpty())
        return {};
#ifdef Q_OS_WIN
    return readKey(mainKey, alias);
#else
    const QStringList lines = readLines(aliasFile());
    const int i = findAlias(lines, alias);
    if (i < 0)
        return {};
    const QString &line = lines.at(i);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
#endif
}

bool ClientAliases::write(const QString &alias, const QString &address, int port, bool both, QString *error)
{
    const QString value = storedValue(address, port);
#ifdef Q_OS_WIN
    bool ok = writeKey(mainKey, alias, value, error);
    if (both)
        ok = writeKey(wowKey, alias, value, ok ? error : nullptr) && ok;
    return ok;
#else
    Q_UNUSED(both);
    const auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (alias.trimmed().isEmpty() || alias.contains(QLatin1Char('=')) || alias.contains(QLatin1Char('\n')) ||
        alias.contains(QLatin1Char('\r')) || alias.trimmed().startsWith(QLatin1Char('[')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return refuse(QStringLiteral("Nome de servidor inválido para um alias: \"%1\".").arg(alias));

    QStringList lines = readLines(aliasFile());
    int sectionLine = -1;
    int sectionEnd = -1;
    const int i = findAlias(lines, alias, &sectionLine, &sectionEnd);
    const QString line = alias.trimmed() + QLatin1Char('=') + value;
    if (i >= 0) {
        lines[i] = line;
    } else if (sectionLine >= 0) {
        lines.insert(sectionEnd, line);
    } else {
        lines.append(section);
        lines.append(line);
    }

    QSaveFile f(aliasFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(lines.join(QLatin1String("\r\n")).toUtf8() + "\r\n") < 0 ||
        !f.commit())
        return refuse(QStringLiteral("Não foi possível gravar o arquivo de aliases \"%1\": %2")
                          .arg(aliasFile(), f.errorString()));
    return true;
#endif
}

bool ClientAliases::parse(const QString &value, QString *address, QString *port)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < 2 ||
        parts.at(0).trimmed().compare(QLatin1String("DBMSSOCN"), Qt::CaseInsensitive) != 0 ||
        parts.at(1).trimmed().isEmpty())
        return false;
    if (address)
        *address = parts.at(1).trimmed();
    if (port)
        *port = parts.size() > 2 ? parts.at(2).trimmed() : QString();
    return true;
}

QString ClientAliases::resolve(const QString &serverName)
{
    QString address;
    QString port;
    if (!parse(value(serverName), &address, &port))
        return serverName;
    return port.isEmpty() ? address : address + QLatin1Char(',') + port;
}

} // namespace platform
