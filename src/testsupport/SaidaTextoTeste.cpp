/*
 * Turns the bytes a text layout writes into something a test can check. One path compares them
 * with a golden file and, at the first differing byte, reports the place and both lines as dumps.
 * The other parses them once, in the reader's constructor, into pages of plain lines that the
 * lookup methods then index. The remaining classes swap a process-wide setting (server clock,
 * HOME, URL opener) in their constructor and put the earlier one back in their destructor, so
 * nested instances must end in reverse order, as scopes do.
 */
#include "testsupport/SaidaTextoTeste.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "testsupport/CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString NomeControle(unsigned char c)
{
    switch (c) {
    case 0x1b:
        return QStringLiteral("<ESC>");
    case 0x0e:
        return QStringLiteral("<SO>");
    case 0x0f:
        return QStringLiteral("<SI>");
    case 0x12:
        return QStringLiteral("<DC2>");
    case 0x14:
        return QStringLiteral("<DC4>");
    case 0x0c:
        return QStringLiteral("<FF>");
    case 0x0d:
        return QStringLiteral("<CR>");
    case 0x0a:
        return QStringLiteral("<LF>");
    default:
        // Two hex digits, zero-padded: 0x07 gives 07 and 0x7f gives 7F.
        return QStringLiteral("<%1>").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
    }
}

// The parameter must stay unsigned: as a signed char, an accented Windows-1252 letter such as 0xE7
// would be negative and pass for a control byte.
bool Controle(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// ESC commands followed by one parameter byte (the others used by the layouts take none).
bool ComandoComParametro(unsigned char c)
{
    // C is in this set, but ESC C NUL carries one byte more, so callers test for that form first.
    return QByteArrayLiteral("x+CJ!3AQlNUwSptRkW-").contains(char(c));
}

// The line of `bytes` that holds position `i`: from the last CR LF or form feed before it to the
// next one.
QByteArray LinhaEm(const QByteArray &bytes, qsizetype inicio)
{
    // The caller passes the line's first byte; the scan only goes forward. A CR without LF does
    // not end the line and stays in the result.
    qsizetype fim = inicio;
    while (fim < bytes.size() && bytes[fim] != '\x0c' &&
           !(bytes[fim] == '\r' && fim + 1 < bytes.size() && bytes[fim + 1] == '\n'))
        ++fim;
    return bytes.mid(inicio, fim - inicio);
}

} // namespace

QString DumpSaidaTexto(const QByteArray &bytes)
{
    QString texto;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            texto += QLatin1Char('\n');
            // Steps over the LF of the pair, which would otherwise be dumped again as a control
            // byte.
            ++i;
        } else if (Controle(c)) {
            texto += NomeControle(c);
        } else {
            // Decodes a whole run of text bytes in one call. The byte at i is not a control byte,
            // so the run holds at least one byte, and setting i to its last one lets the loop go
            // on right after it.
            qsizetype fim = i;
            while (fim < bytes.size() && !Controle(static_cast<unsigned char>(bytes[fim])))
                ++fim;
            texto += FromWindows1252(bytes.mid(i, fim - i));
            i = fim - 1;
        }
    }
    return texto;
}

QString ArquivoGoldenTexto(const QString &pasta, const QString &layout, const QString &caso)
{
    return CaminhoNoCheckout(pasta + QStringLiteral("/dados/golden/") + layout + QLatin1Char('-') +
                             caso + QStringLiteral(".prn"));
}

QString DiferencaSaidaTexto(const QByteArray &esperado, const QByteArray &obtido)
{
    if (esperado == obtido)
        return QString();
    int pagina = 1;
    int linha = 1;
    int coluna = 1;
    qsizetype inicioLinha = 0;
    qsizetype i = 0;
    for (; i < esperado.size() && i < obtido.size() && esperado[i] == obtido[i]; ++i) {
        const char c = esperado[i];
        if (c == '\x0c') {
            ++pagina;
            linha = 1;
            coluna = 1;
            inicioLinha = i + 1;
        } else if (c == '\n' && i > 0 && esperado[i - 1] == '\r') {
            ++linha;
            coluna = 1;
            inicioLinha = i + 1;
        } else if (!(c == '\r' && i + 1 < esperado.size() && esperado[i + 1] == '\n')) {
            // The CR of a CR LF pair takes no column; a lone CR does.
            ++coluna;
        }
    }
    // The line start lies within the common prefix, so one offset serves both outputs. An output
    // that stops exactly there has no line to show.
    const auto descreve = [inicioLinha](const QByteArray &bytes) {
        if (inicioLinha >= bytes.size())
            return QStringLiteral("(end of output)");
        return QLatin1Char('"') + DumpSaidaTexto(LinhaEm(bytes, inicioLinha)) + QLatin1Char('"');
    };
    // Both dumps go into the last arg call together, so a percent sign and digit inside printed
    // text is not taken for a placeholder.
    return QStringLiteral("first difference at page %1, line %2, column %3 (byte %4; expected %5 "
                          "bytes, got %6)\n  expected: %7\n  got:      %8")
        .arg(pagina)
        .arg(linha)
        .arg(coluna)
        .arg(i + 1)
        .arg(esperado.size())
        .arg(obtido.size())
        .arg(descreve(esperado), descreve(obtido));
}

QString ComparaComGoldenTexto(const QByteArray &bytes, const QString &golden)
{
    if (qEnvironmentVariable("ORV_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(golden).path());
        // This handle lives only in the block: leaving it closes and flushes the file before it is
        // opened again for reading below.
        QFile arquivo(golden);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size())
            return QStringLiteral("golden %1 could not be written").arg(golden);
    }
    QFile arquivo(golden);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("golden %1 missing (ORV_UPDATE_GOLDEN=1 writes it)").arg(golden);
    const QString diferenca = DiferencaSaidaTexto(arquivo.readAll(), bytes);
    return diferenca.isEmpty() ? QString() : golden + QStringLiteral(": ") + diferenca;
}

TLeitorSaidaTexto::TLeitorSaidaTexto(const QByteArray &bytes)
{
    // Pages end at the form feeds that are not a printer command's parameter byte (ESC J 12
    // feeds the paper 12 steps, it does not end the page).
    QList<QByteArray> paginas;
    // First pass: commands are copied whole, so that a 0x0c inside one does not split the page.
    // ESC C 00 0C is four bytes and stays together.
    QByteArray atual;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b' && i + 1 < bytes.size()) {
            const auto comando = static_cast<unsigned char>(bytes[i + 1]);
            qsizetype tamanho = 2;
            if (comando == 'C' && i + 2 < bytes.size() && bytes[i + 2] == '\0')
                tamanho = 4;
            else if (ComandoComParametro(comando))
                tamanho = 3;
            // A command cut off by the end of the output yields just the bytes that are there, and
            // the loop then ends.
            atual += bytes.mid(i, tamanho);
            i += tamanho - 1;
        } else if (c == '\x0c') {
            paginas << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    paginas << atual;
    for (qsizetype p = 0; p < paginas.size(); ++p) {
        const QByteArray &pagina = paginas[p];
        // Output that ends in a form feed leaves an empty piece behind it, which is no page.
        // Wholly empty output still counts as one page without lines.
        if (pagina.isEmpty() && p == paginas.size() - 1 && p > 0)
            break;
        QStringList linhas;
        QByteArray linha;
        for (qsizetype i = 0; i < pagina.size(); ++i) {
            const auto c = static_cast<unsigned char>(pagina[i]);
            if (c == '\r' && i + 1 < pagina.size() && pagina[i + 1] == '\n') {
                linhas << FromWindows1252(linha);
                linha.clear();
                ++i;
            } else if (c == 0x1b) {
                if (i + 1 < pagina.size()) {
                    const auto comando = static_cast<unsigned char>(pagina[i + 1]);
                    // Second pass: the lengths skipped here must match those of the first pass, or
                    // parameter bytes would show up as text and shift the columns.
                    i += 1;
                    if (comando == 'C' && i + 1 < pagina.size() && pagina[i + 1] == '\0')
                        i += 2;
                    else if (ComandoComParametro(comando))
                        i += 1;
                }
            } else if (!Controle(c)) {
                linha += char(c);
            }
        }
        // Text after the last CR LF is a line of its own, but an empty remainder is not: A CR LF
        // gives one line, A CR LF B gives two.
        if (!linha.isEmpty())
            linhas << FromWindows1252(linha);
        paginas_ << linhas;
    }
}

QStringList TLeitorSaidaTexto::Linhas(int pagina) const
{
    return pagina >= 1 && pagina <= paginas_.size() ? paginas_[pagina - 1] : QStringList();
}

QString TLeitorSaidaTexto::Linha(int pagina, int linha) const
{
    const QStringList linhas = Linhas(pagina);
    return linha >= 1 && linha <= linhas.size() ? linhas[linha - 1] : QString();
}

QString TLeitorSaidaTexto::Texto(int pagina, int linha, int coluna, int tamanho) const
{
    return Linha(pagina, linha).mid(coluna - 1, tamanho);
}

// Searches page by page and line by line, so text broken across two lines is not found. A match at
// index 4 of the first page's second line returns {1, 2, 5}, ready to pass to Texto.
TLeitorSaidaTexto::TPosicao TLeitorSaidaTexto::Procura(const QString &texto) const
{
    for (int p = 0; p < paginas_.size(); ++p)
        for (int l = 0; l < paginas_[p].size(); ++l) {
            const qsizetype coluna = paginas_[p][l].indexOf(texto);
            if (coluna >= 0)
                return {p + 1, l + 1, int(coluna) + 1};
        }
    return {};
}

// The lambda keeps its own copy of the moment, so the caller's value need not outlive this object.
TRelogioServidorFixo::TRelogioServidorFixo(const QDateTime &momento)
    : anterior_(DefineRelogioServidor([momento] { return momento; }))
{
}

TRelogioServidorFixo::~TRelogioServidorFixo()
{
    DefineRelogioServidor(anterior_);
}

// The old HOME is saved in the initialiser, before the body replaces it.
TAreaDeTrabalhoTeste::TAreaDeTrabalhoTeste() : casaAnterior_(qgetenv("HOME"))
{
    qputenv("HOME", casa_.path().toUtf8());
}

TAreaDeTrabalhoTeste::~TAreaDeTrabalhoTeste()
{
    // Runs before the members are destroyed, so HOME no longer points at the temporary folder when
    // QTemporaryDir removes it.
    qputenv("HOME", casaAnterior_);
}

QString TAreaDeTrabalhoTeste::Pasta() const
{
    return DesktopFolder();
}

QString TAreaDeTrabalhoTeste::Arquivo(const QString &nome) const
{
    return QDir(Pasta()).filePath(nome);
}

// The installed opener captures this object's address, which is why it must be restored before the
// object goes away. It returns true, so callers see the opening as a success.
TAbridorGravado::TAbridorGravado()
    : anterior_(SetUrlOpener([this](const QUrl &url) {
        Abertos << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return true;
    }))
{
}

TAbridorGravado::~TAbridorGravado()
{
    SetUrlOpener(anterior_);
}
