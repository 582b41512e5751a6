#include "platform/ClientAliases.h"

#include "platform/AppContext.h"

#include <QFile>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QSettings>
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

const QString mainKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\MSSQLServer\\Client\\ConnectTo");
const QString wowKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\MSSQLServer\\Client\\ConnectTo");

bool writeKey(const QString &key, const QString &alias, const QString &value, QString *error)
{
    // The 64-bit view: both key paths are written as named, without the system's redirection.
    QSettings settings(key, QSettings::Registry64Format);
    settings.setValue(alias, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("Não foi possível gravar a chave do registro \"%1\".").arg(key);
    return false;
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
    QSettings settings(mainKey, QSettings::Registry64Format);
    return settings.value(alias).toString();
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
