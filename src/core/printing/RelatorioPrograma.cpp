/*
 * Draws the reports registered in the program and reads their request parameters.
 * GeraRelatorioPrograma parses the "NAME=value" pieces into a TParametrosRelatorio, checks them,
 * and then asks the report for a workbook or for pages to preview, print or save. The typed
 * readers raise Exception on a bad value, which GeraRelatorioPrograma turns into a warning and
 * false. The registry and the path of the last file written are shared by the whole process.
 */
#include "core/printing/RelatorioPrograma.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/AvisosImpressao.h"
#include "core/printing/DMImpressao.h"
#include "core/system/UtilSistema.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QMap>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

namespace {

QMap<QString, std::shared_ptr<const TRelatorioPrograma>> &Registro()
{
    // Built on first use, so a registration made during static initialisation finds it ready. The
    // map's key order is what gives RelatoriosJasperRegistrados its sorted list.
    static QMap<QString, std::shared_ptr<const TRelatorioPrograma>> registro;
    return registro;
}

QString &UltimoArquivo()
{
    static QString arquivo;
    return arquivo;
}

// Since "0" means no filter, Texto and the readers built on it cannot return a lone zero; Indice,
// which needs zero, reads Bruto instead.
bool SemFiltro(const QString &valor)
{
    return valor.isEmpty() || valor == QLatin1String("0") ||
           valor.compare(QLatin1String("Todos"), Qt::CaseInsensitive) == 0;
}

bool ImprimeComDialogo(const TReportDocument &documento)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(documento.Title());
    QPrintDialog dialogo(&impressora);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    documento.Print(impressora);
    return true;
}

} // namespace

// GeraRelatorioPrograma calls this without testing it, so a replacement must be callable.
std::function<bool(const TReportDocument &documento)> ImprimeRelatorioPrograma = ImprimeComDialogo;

// --- TParametrosRelatorio ----------------------------------------------------------------

TParametrosRelatorio::TParametrosRelatorio(const QString &relatorio, const QStringList &pecas)
    : relatorio_(relatorio)
{
    for (const QString &peca : pecas) {
        if (peca.trimmed().isEmpty())
            continue;
        // The first "=" splits the piece, so "P_A=b=c" is P_A with "b=c". A piece starting with
        // "=" has no name and is kept for Verifica to refuse.
        const qsizetype igual = peca.indexOf(QLatin1Char('='));
        if (igual <= 0) {
            semIgual_ << peca;
            continue;
        }
        pares_ << qMakePair(peca.left(igual).trimmed().toUpper(), peca.mid(igual + 1).trimmed());
    }
}

// The constructor just collects bad pieces; the refusal waits for this call, which must come
// before the values are read.
void TParametrosRelatorio::Verifica() const
{
    if (!semIgual_.isEmpty())
        throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + relatorio_ +
                        QStringLiteral(": ") + semIgual_.first() + QLatin1Char('.'));
}

// Quotes the whole value as sent, even when one element of a list is at fault: "3,x" is reported
// entire.
void TParametrosRelatorio::Recusa(const QString &nome) const
{
    throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + relatorio_ +
                    QStringLiteral(": ") + nome.toUpper() + QLatin1Char('=') + Bruto(nome) +
                    QLatin1Char('.'));
}

QString TParametrosRelatorio::Bruto(const QString &nome) const
{
    const QString chave = nome.toUpper();
    // The last one sent stands.
    for (qsizetype i = pares_.size() - 1; i >= 0; --i) {
        if (pares_[i].first == chave)
            return pares_[i].second;
    }
    return QString();
}

// Tells a parameter sent empty or as "0" from one not sent, which Texto and Filtra treat alike.
bool TParametrosRelatorio::Presente(const QString &nome) const
{
    const QString chave = nome.toUpper();
    return std::any_of(pares_.begin(), pares_.end(),
                       [&chave](const auto &par) { return par.first == chave; });
}

bool TParametrosRelatorio::Filtra(const QString &nome) const
{
    return !SemFiltro(Bruto(nome));
}

QString TParametrosRelatorio::Texto(const QString &nome) const
{
    const QString valor = Bruto(nome);
    return SemFiltro(valor) ? QString() : valor;
}

std::optional<qint64> TParametrosRelatorio::Inteiro(const QString &nome) const
{
    const QString valor = Texto(nome);
    if (valor.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Text and numbers beyond 64 bits both fail here and refuse the report.
    const qint64 numero = valor.toLongLong(&ok);
    if (!ok)
        Recusa(nome);
    return numero;
}

QList<qint64> TParametrosRelatorio::Inteiros(const QString &nome) const
{
    QList<qint64> numeros;
    const QString valor = Texto(nome);
    if (valor.isEmpty())
        return numeros;
    // An empty element refuses the list, so "3,,7" fails, while Textos skips unquoted blanks. A
    // zero among others is kept: "0,3" gives 0 and 3.
    for (const QString &parte : valor.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 numero = parte.trimmed().toLongLong(&ok);
        if (!ok)
            Recusa(nome);
        numeros << numero;
    }
    return numeros;
}

QStringList TParametrosRelatorio::Textos(const QString &nome) const
{
    QStringList textos;
    const QString valor = Texto(nome);
    if (valor.isEmpty())
        return textos;
    // An item holding a quote must be quoted at both ends with none inside. The split comes first,
    // so a quoted item cannot contain a comma.
    static const QRegularExpression item(QStringLiteral("^'([^']*)'$"));
    for (const QString &parte : valor.split(QLatin1Char(','))) {
        const QString p = parte.trimmed();
        if (p.contains(QLatin1Char('\''))) {
            const QRegularExpressionMatch m = item.match(p);
            if (!m.hasMatch())
                Recusa(nome);
            textos << m.captured(1);
        } else if (!p.isEmpty()) {
            textos << p;
        }
    }
    // "'0'" alone (an empty list sent by a screen) sets no filter.
    if (textos == QStringList{QStringLiteral("0")})
        textos.clear();
    return textos;
}

std::optional<QDate> TParametrosRelatorio::Data(const QString &nome) const
{
    const QString valor = Texto(nome);
    if (valor.isEmpty())
        return std::nullopt;
    // The first ten characters are the day; whatever follows is dropped once its first character
    // is "T" or a space. The ISO form is tried before the day-first one.
    QDate data = QDate::fromString(valor.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!data.isValid())
        data = QDate::fromString(valor.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid() ||
        (valor.size() > 10 && valor.at(10) != QLatin1Char('T') && valor.at(10) != QLatin1Char(' ')))
        Recusa(nome);
    return data;
}

std::optional<double> TParametrosRelatorio::Valor(const QString &nome) const
{
    QString valor = Texto(nome);
    if (valor.isEmpty())
        return std::nullopt;
    // "10,5" becomes 10.5, but a thousands separator is not understood: "1.234,5" turns into
    // "1.234.5" and is refused.
    valor.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    if (!ok)
        Recusa(nome);
    return numero;
}

int TParametrosRelatorio::Indice(const QString &nome, int padrao) const
{
    const QString valor = Bruto(nome);
    if (valor.isEmpty())
        return padrao;
    bool ok = false;
    const int indice = valor.toInt(&ok);
    if (!ok || indice < 0)
        Recusa(nome);
    return indice;
}

bool TParametrosRelatorio::Sim(const QString &nome) const
{
    return Bruto(nome).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

// --- registry -------------------------------------------------------------------------------

QString NomeRelatorioPrograma(const QString &nome)
{
    QString base = nome.trimmed();
    // The folder is cut before the extension, so a dot in a folder name does not count: "a.b/c"
    // gives "c". Both slash styles are accepted.
    const qsizetype barra =
        std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (barra >= 0)
        base = base.mid(barra + 1);
    const qsizetype ponto = base.lastIndexOf(QLatin1Char('.'));
    // A leading dot is part of the name, not the start of an extension; otherwise ".x" would
    // become empty.
    if (ponto > 0)
        base = base.left(ponto);
    return base.toLower();
}

void RegistrarRelatorioJasper(const QString &nome,
                              std::shared_ptr<const TRelatorioPrograma> relatorio)
{
    if (relatorio)
        Registro().insert(NomeRelatorioPrograma(nome), std::move(relatorio));
    else
        Registro().remove(NomeRelatorioPrograma(nome));
}

// Null when the name is not registered. The returned pointer shares ownership, so the report
// outlives a later removal of its name.
std::shared_ptr<const TRelatorioPrograma> RelatorioJasperRegistrado(const QString &nome)
{
    return Registro().value(NomeRelatorioPrograma(nome));
}

QStringList RelatoriosJasperRegistrados()
{
    return Registro().keys();
}

// Keeps the last file written with success; a failed request leaves the earlier path in place.
QString UltimoArquivoRelatorioPrograma()
{
    return UltimoArquivo();
}

bool GeraRelatorioPrograma(const QString &nome, const TRelatorioPrograma &relatorio,
                           const QStringList &parametros, const QString &formato)
{
    const QString f = formato.trimmed().toUpper();
    if (f != QLatin1String("VIS") && f != QLatin1String("PDF") && f != QLatin1String("XLS") &&
        f != QLatin1String("IMPR")) {
        MostraAviso(QStringLiteral("Formato não disponível para este relatório: ") + formato);
        return false;
    }
    // Parsing stays inside the try so that a refused parameter becomes a warning. Exceptions of
    // types not derived from Exception pass on to the caller.
    try {
        const QString nomeBase = NomeRelatorioPrograma(nome);
        const TParametrosRelatorio p(nomeBase, parametros);
        p.Verifica();
        // Called just for the formats that write a file, so preview and printing do not ask for
        // the server's time.
        const auto arquivo = [&nomeBase](const char *extensao) {
            return QDir(PastaDesktop())
                .filePath(nomeBase + QLatin1Char(' ') +
                          DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss")) +
                          QLatin1String(extensao));
        };
        // Handled before Documento, so a spreadsheet request does not build pages it would not
        // use.
        if (f == QLatin1String("XLS")) {
            const QString destino = arquivo(".xlsx");
            relatorio.Planilha(p, destino);
            // Set after the workbook is written, so a failure in Planilha leaves the previous path
            // and shows no success message.
            UltimoArquivo() = destino;
            MostraInformacao(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
            return true;
        }
        const TReportDocument documento = relatorio.Documento(p);
        if (f == QLatin1String("VIS")) {
            TDMImpressao::MostraRelatorio(documento);
            return true;
        }
        // A cancelled print dialog gives false with no warning, unlike a failure.
        if (f == QLatin1String("IMPR"))
            return ImprimeRelatorioPrograma(documento);
        const QString destino = arquivo(".pdf");
        documento.SaveToPdf(destino);
        UltimoArquivo() = destino;
        MostraInformacao(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
        return true;
    } catch (const Exception &e) {
        MostraAviso(e.Message());
        return false;
    }
}
