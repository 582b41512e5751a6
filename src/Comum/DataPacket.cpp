#include "Comum/DataPacket.h"

#include "Comum/Cp1252.h"
#include "Comum/PFuncoes.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString xmlCabecalho = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>  ");

bool tipoInteiro(const QString &tipo)
{
    static const QStringList inteiros = {QStringLiteral("i1"),  QStringLiteral("i2"),  QStringLiteral("i4"),
                                         QStringLiteral("i8"),  QStringLiteral("ui1"), QStringLiteral("ui2"),
                                         QStringLiteral("ui4"), QStringLiteral("ui8")};
    return inteiros.contains(tipo);
}

// An attribute value as the file holds it: markup characters, control characters and anything the
// code page lacks become references.
QString escapar(const QString &texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        switch (c.unicode()) {
        case '&':
            saida += QLatin1String("&amp;");
            continue;
        case '<':
            saida += QLatin1String("&lt;");
            continue;
        case '>':
            saida += QLatin1String("&gt;");
            continue;
        case '"':
            saida += QLatin1String("&quot;");
            continue;
        case '\'':
            saida += QLatin1String("&apos;");
            continue;
        default:
            break;
        }
        char32_t codigo = c.unicode();
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            codigo = QChar::surrogateToUcs4(c, texto.at(i + 1));
            ++i;
        } else if (codigo >= 0x20 && cp1252::representable(QString(c))) {
            saida += c;
            continue;
        }
        saida += QStringLiteral("&#%1;").arg(quint32(codigo));
    }
    return saida;
}

void atributo(QString &xml, const QString &nome, const QString &valor)
{
    xml += QLatin1Char(' ');
    xml += nome;
    xml += QLatin1String("=\"");
    xml += escapar(valor);
    xml += QLatin1Char('"');
}

[[noreturn]] void invalido(const QString &detalhe)
{
    throw EPacoteDadosInvalido(QStringLiteral("Pacote de dados inválido: %1").arg(detalhe));
}

// The text of the bytes: UTF-8 when the file says so (declaration or byte order mark), otherwise the
// Windows code page the files are written in.
QString decodificar(const QByteArray &xml)
{
    if (xml.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(xml.mid(3));
    const qsizetype fim = xml.indexOf("?>");
    if (xml.startsWith("<?xml") && fim > 0) {
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const auto m = encoding.match(QString::fromLatin1(xml.left(fim)));
        if (m.hasMatch()) {
            const QString nome = m.captured(1).toLower();
            if (nome == QLatin1String("utf-8") || nome == QLatin1String("utf8"))
                return QString::fromUtf8(xml);
        }
    }
    return cp1252::decode(xml);
}

// The XML declaration is dropped before parsing: the text is already decoded, and the declared
// code page (if any) would otherwise be applied a second time.
QString semDeclaracao(const QString &xml)
{
    if (!xml.startsWith(QLatin1String("<?xml")))
        return xml;
    const qsizetype fim = xml.indexOf(QLatin1String("?>"));
    return fim < 0 ? xml : xml.mid(fim + 2);
}

void pularElemento(QXmlStreamReader &leitor)
{
    leitor.skipCurrentElement();
}

} // namespace

// --- CampoPacote -----------------------------------------------------------------------------

CampoPacote::Tipo CampoPacote::tipo() const
{
    if (tipoInteiro(tipoArquivo))
        return Tipo::Inteiro;
    if (tipoArquivo == QLatin1String("string"))
        return Tipo::Texto;
    if (tipoArquivo == QLatin1String("boolean"))
        return Tipo::Logico;
    if (tipoArquivo == QLatin1String("date"))
        return Tipo::Data;
    return Tipo::Outro;
}

CampoPacote CampoPacote::inteiro(const QString &nome, bool obrigatorio)
{
    return {nome, QStringLiteral("i4"), 0, obrigatorio, {}};
}

CampoPacote CampoPacote::texto(const QString &nome, int largura, bool obrigatorio)
{
    return {nome, QStringLiteral("string"), largura, obrigatorio, {}};
}

CampoPacote CampoPacote::logico(const QString &nome, bool obrigatorio)
{
    return {nome, QStringLiteral("boolean"), 0, obrigatorio, {}};
}

CampoPacote CampoPacote::data(const QString &nome, bool obrigatorio)
{
    return {nome, QStringLiteral("date"), 0, obrigatorio, {}};
}

// --- DataPacket ------------------------------------------------------------------------------

int DataPacket::indiceCampo(const QString &nome) const
{
    for (int i = 0; i < m_campos.size(); ++i) {
        if (m_campos.at(i).nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString DataPacket::valorParaTexto(const CampoPacote &campo, const QVariant &valor)
{
    switch (campo.tipo()) {
    case CampoPacote::Tipo::Inteiro:
        return QString::number(valor.toLongLong());
    case CampoPacote::Tipo::Logico:
        return valor.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CampoPacote::Tipo::Data:
        return valor.toDate().toString(QStringLiteral("yyyyMMdd"));
    case CampoPacote::Tipo::Texto:
    case CampoPacote::Tipo::Outro:
        break;
    }
    return valor.toString();
}

QVariant DataPacket::textoParaValor(const CampoPacote &campo, const QString &texto)
{
    switch (campo.tipo()) {
    case CampoPacote::Tipo::Inteiro: {
        bool ok = false;
        const qlonglong n = texto.trimmed().toLongLong(&ok);
        if (!ok)
            invalido(QStringLiteral("o valor \"%1\" da coluna %2 não é um número inteiro.")
                         .arg(texto, campo.nome));
        if (campo.tipoArquivo == QLatin1String("i4") && (n < INT_MIN || n > INT_MAX))
            invalido(
                QStringLiteral("o valor \"%1\" da coluna %2 está fora da faixa.").arg(texto, campo.nome));
        return campo.tipoArquivo == QLatin1String("i8") || campo.tipoArquivo == QLatin1String("ui4") ||
                       campo.tipoArquivo == QLatin1String("ui8")
                   ? QVariant(n)
                   : QVariant(int(n));
    }
    case CampoPacote::Tipo::Logico:
        if (texto.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (texto.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
        invalido(QStringLiteral("o valor \"%1\" da coluna %2 não é TRUE nem FALSE.").arg(texto, campo.nome));
    case CampoPacote::Tipo::Data: {
        static const QRegularExpression oitoDigitos(QStringLiteral("^\\d{8}$"));
        const QDate d = QDate::fromString(texto, QStringLiteral("yyyyMMdd"));
        if (!oitoDigitos.match(texto).hasMatch() || !d.isValid())
            invalido(QStringLiteral("o valor \"%1\" da coluna %2 não é uma data.").arg(texto, campo.nome));
        return d;
    }
    case CampoPacote::Tipo::Texto:
    case CampoPacote::Tipo::Outro:
        break;
    }
    return texto;
}

QByteArray DataPacket::gravarXml() const
{
    QString xml = xmlCabecalho;
    xml += QLatin1String("<DATAPACKET");
    atributo(xml, QStringLiteral("Version"), m_versao);
    xml += QLatin1String("><METADATA><FIELDS>");
    for (const CampoPacote &campo : m_campos) {
        xml += QLatin1String("<FIELD");
        atributo(xml, QStringLiteral("attrname"), campo.nome);
        atributo(xml, QStringLiteral("fieldtype"), campo.tipoArquivo);
        if (campo.obrigatorio)
            atributo(xml, QStringLiteral("required"), QStringLiteral("true"));
        if (campo.largura > 0)
            atributo(xml, QStringLiteral("WIDTH"), QString::number(campo.largura));
        for (const auto &[nome, valor] : campo.outrosAtributos)
            atributo(xml, nome, valor);
        xml += QLatin1String("/>");
    }
    xml += QLatin1String("</FIELDS><PARAMS");
    for (const auto &[nome, valor] : m_parametros)
        atributo(xml, nome, valor);
    xml += QLatin1String("/></METADATA><ROWDATA>");
    for (const LinhaPacote &linha : m_linhas) {
        xml += QLatin1String("<ROW");
        for (int i = 0; i < m_campos.size(); ++i) {
            const QVariant valor = linha.value(i);
            if (valor.isNull())
                continue;
            atributo(xml, m_campos.at(i).nome, valorParaTexto(m_campos.at(i), valor));
        }
        xml += QLatin1String("/>");
    }
    xml += QLatin1String("</ROWDATA></DATAPACKET>\r\n");
    return cp1252::encode(xml);
}

DataPacket DataPacket::lerXml(const QByteArray &bytes)
{
    DataPacket pacote;
    pacote.m_versao.clear();
    QXmlStreamReader leitor(semDeclaracao(decodificar(bytes)));

    if (!leitor.readNextStartElement() || leitor.name() != QLatin1String("DATAPACKET"))
        invalido(QStringLiteral("o elemento DATAPACKET não foi encontrado."));
    pacote.m_versao = leitor.attributes().value(QLatin1String("Version")).toString();

    bool temMetadados = false;
    while (leitor.readNextStartElement()) {
        if (leitor.name() == QLatin1String("METADATA")) {
            temMetadados = true;
            while (leitor.readNextStartElement()) {
                if (leitor.name() == QLatin1String("FIELDS")) {
                    while (leitor.readNextStartElement()) {
                        if (leitor.name() != QLatin1String("FIELD")) {
                            pularElemento(leitor);
                            continue;
                        }
                        CampoPacote campo;
                        for (const QXmlStreamAttribute &a : leitor.attributes()) {
                            const QString nome = a.name().toString();
                            const QString valor = a.value().toString();
                            if (nome == QLatin1String("attrname")) {
                                campo.nome = valor;
                            } else if (nome == QLatin1String("fieldtype")) {
                                campo.tipoArquivo = valor;
                            } else if (nome == QLatin1String("WIDTH")) {
                                bool ok = false;
                                campo.largura = valor.toInt(&ok);
                                if (!ok || campo.largura < 0)
                                    invalido(QStringLiteral("largura \"%1\" inválida.").arg(valor));
                            } else if (nome == QLatin1String("required")) {
                                campo.obrigatorio =
                                    valor.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                            } else {
                                campo.outrosAtributos.append({nome, valor});
                            }
                        }
                        if (campo.nome.isEmpty())
                            invalido(QStringLiteral("coluna sem nome."));
                        pacote.m_campos.append(campo);
                        pularElemento(leitor);
                    }
                } else if (leitor.name() == QLatin1String("PARAMS")) {
                    for (const QXmlStreamAttribute &a : leitor.attributes())
                        pacote.m_parametros.append({a.name().toString(), a.value().toString()});
                    pularElemento(leitor);
                } else {
                    pularElemento(leitor);
                }
            }
        } else if (leitor.name() == QLatin1String("ROWDATA")) {
            if (!temMetadados)
                invalido(QStringLiteral("ROWDATA antes de METADATA."));
            while (leitor.readNextStartElement()) {
                if (leitor.name() != QLatin1String("ROW")) {
                    pularElemento(leitor);
                    continue;
                }
                LinhaPacote linha = pacote.linhaVazia();
                for (const QXmlStreamAttribute &a : leitor.attributes()) {
                    const QString nome = a.name().toString();
                    int i = -1;
                    for (int k = 0; k < pacote.m_campos.size() && i < 0; ++k) {
                        if (pacote.m_campos.at(k).nome == nome)
                            i = k;
                    }
                    if (i < 0)
                        i = pacote.indiceCampo(nome);
                    if (i >= 0)
                        linha[i] = textoParaValor(pacote.m_campos.at(i), a.value().toString());
                }
                pacote.m_linhas.append(linha);
                pularElemento(leitor);
            }
        } else {
            pularElemento(leitor);
        }
    }
    if (leitor.hasError())
        invalido(QStringLiteral("%1 (linha %2, coluna %3).")
                     .arg(leitor.errorString())
                     .arg(leitor.lineNumber())
                     .arg(leitor.columnNumber()));
    if (!temMetadados)
        invalido(QStringLiteral("o elemento METADATA não foi encontrado."));
    if (pacote.m_versao.isEmpty())
        pacote.m_versao = QStringLiteral("2.0");
    return pacote;
}

DataPacket DataPacket::carregar(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    try {
        return lerXml(f.readAll());
    } catch (const EPacoteDadosInvalido &e) {
        throw EPacoteDadosInvalido(QStringLiteral("Arquivo \"%1\": %2").arg(arquivo, e.message()));
    }
}

void DataPacket::salvar(const QString &arquivo) const
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(gravarXml()) < 0 || !f.commit())
        throw Exception(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}

// --- ArquivoConexao --------------------------------------------------------------------------

void DataPacket::ordenarPor(const QString &campo)
{
    const int coluna = indiceCampo(campo);
    if (coluna < 0)
        return;
    std::stable_sort(m_linhas.begin(), m_linhas.end(), [coluna](const LinhaPacote &a, const LinhaPacote &b) {
        return a.value(coluna).toString().compare(b.value(coluna).toString(), Qt::CaseInsensitive) < 0;
    });
}

namespace ArquivoConexao {

QList<CampoPacote> campos()
{
    return {
        CampoPacote::inteiro(coluna::IdConexao),          CampoPacote::texto(coluna::NomeServidor, 40, true),
        CampoPacote::texto(coluna::BancoDados, 40, true), CampoPacote::texto(coluna::UsuarioBD, 20, true),
        CampoPacote::texto(coluna::SenhaBD, 20, true),    CampoPacote::logico(coluna::StBDLocal),
        CampoPacote::logico(coluna::StConexaoAtiva),
    };
}

QString chaveSenha()
{
    const QString padrao = QStringLiteral("9B15C06A");
    const QString chave = LerIniTexto(QStringLiteral("Config"), QStringLiteral("ChaveSenhaConexao"), padrao);
    return chave.isEmpty() ? padrao : chave;
}

QString chaveConexao(int idConexao)
{
    return QString::number(idConexao) + chaveSenha();
}

int gravarConexao(const QString &arquivo, const QString &servidor, const QString &bancoDados,
                  const QString &usuario, const QString &senha, bool local)
{
    if (servidor.isEmpty() || bancoDados.isEmpty() || usuario.isEmpty() || senha.isEmpty())
        throw Exception(QStringLiteral("É necessário informar todos os campos."));
    if (senha.size() > 10)
        throw Exception(QStringLiteral("A senha deve conter apenas 10 caracteres."));

    DataPacket pacote = QFileInfo::exists(arquivo) ? DataPacket::carregar(arquivo) : DataPacket(campos());
    const int cId = pacote.indiceCampo(coluna::IdConexao);
    const int cServidor = pacote.indiceCampo(coluna::NomeServidor);
    const int cBanco = pacote.indiceCampo(coluna::BancoDados);
    const int cUsuario = pacote.indiceCampo(coluna::UsuarioBD);
    const int cSenha = pacote.indiceCampo(coluna::SenhaBD);
    const int cLocal = pacote.indiceCampo(coluna::StBDLocal);
    const int cAtiva = pacote.indiceCampo(coluna::StConexaoAtiva);
    if (cId < 0 || cServidor < 0 || cBanco < 0 || cUsuario < 0 || cSenha < 0 || cLocal < 0 || cAtiva < 0)
        throw EPacoteDadosInvalido(
            QStringLiteral("Arquivo \"%1\": as colunas não são as de um arquivo de conexões.").arg(arquivo));

    int alvo = -1;
    int maior = 0;
    auto &linhas = pacote.linhas();
    for (int i = 0; i < linhas.size(); ++i) {
        maior = qMax(maior, linhas.at(i).value(cId).toInt());
        if (alvo < 0 &&
            linhas.at(i).value(cServidor).toString().compare(servidor, Qt::CaseInsensitive) == 0 &&
            linhas.at(i).value(cBanco).toString().compare(bancoDados, Qt::CaseInsensitive) == 0)
            alvo = i;
    }
    if (alvo < 0) {
        linhas.append(pacote.linhaVazia());
        alvo = int(linhas.size()) - 1;
        linhas[alvo][cId] = maior + 1;
    }
    for (LinhaPacote &linha : linhas) {
        if (linha.value(cAtiva).toBool())
            linha[cAtiva] = false;
    }

    LinhaPacote &linha = linhas[alvo];
    const int id = linha.value(cId).toInt();
    linha[cServidor] = servidor.left(40);
    linha[cBanco] = bancoDados.left(40);
    linha[cUsuario] = usuario.left(20);
    linha[cSenha] = Codificar(senha, chaveConexao(id), int(senha.size()));
    linha[cLocal] = local;
    linha[cAtiva] = true;

    // The store keeps its rows by database name.
    pacote.ordenarPor(coluna::BancoDados);
    pacote.salvar(arquivo);
    return id;
}

} // namespace ArquivoConexao
