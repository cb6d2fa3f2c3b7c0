/*
 * Turns a dataset's rows into a text file or an .xlsx workbook. Both walk the dataset from First
 * to Eof and, unless options say otherwise, take each cell's text from FormataCampoExportacao.
 * Neither touches the target name until the content is complete: the text side writes through a
 * QSaveFile and commits at the end, the workbook side closes a temporary file and then renames it.
 * Failures leave as EInOutError, so the message and document opening that follow a successful
 * export are skipped. The walk moves the caller's dataset and does not put it back.
 */
#include "core/printing/Exportacao.h"

#include "core/printing/AvisosImpressao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString kMensagemConcluida = QStringLiteral("Exportação Concluída!\r\nArquivo gerado: ");

// Excel keeps at most this many characters in a cell.
constexpr int kMaximoCaracteresCelula = 32767;

// Quotes a value only when it needs it. Inner quotes are doubled before the outer pair is added,
// because the outer pair must stay single: a;"b" becomes "a;""b""".
QString CampoCSV(const QString &valor)
{
    if (!valor.contains(QLatin1Char(';')) && !valor.contains(QLatin1Char('"')) &&
        !valor.contains(QLatin1Char('\r')) && !valor.contains(QLatin1Char('\n')))
        return valor;
    QString texto = valor;
    texto.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

QStringList Rotulos(const TDataSet &dataSet)
{
    QStringList rotulos;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        rotulos << dataSet.Fields(i).DisplayLabel();
    return rotulos;
}

QStringList Valores(const TDataSet &dataSet)
{
    QStringList valores;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        valores << FormataCampoExportacao(dataSet.Fields(i));
    return valores;
}

// A text file written through a temporary name: the file appears only when complete.
class TArquivoExportacao
{
public:
    // Opens the temporary file at once, so a target that cannot be created fails before any row is
    // read. If the object is destroyed without Conclui, for instance by an exception from the
    // dataset, QSaveFile discards what was written.
    explicit TArquivoExportacao(const QString &fileName) : file_(fileName)
    {
        if (!file_.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(fileName), file_.errorString()));
    }

    void Linha(const QStringList &valores)
    {
        // Converted first, because write counts bytes and a short write is detected against the
        // encoded size, not the number of characters.
        const QByteArray bytes = ToWindows1252(LinhaExportacao(valores) + QStringLiteral("\r\n"));
        if (file_.write(bytes) != bytes.size())
            Falha();
    }

    void Conclui()
    {
        // An earlier file of the same name is replaced here and not before; commit also reports
        // write errors that were still pending.
        if (!file_.commit())
            Falha();
    }

private:
    [[noreturn]] void Falha()
    {
        // The text is copied before cancelWriting, which puts an error of its own in place of the
        // real cause.
        const QString erro = file_.errorString();
        file_.cancelWriting();
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(QDir::toNativeSeparators(file_.fileName()), erro));
    }

    QSaveFile file_;
};

// Turns a libxlsxwriter result code into an exception. Callers pass the final name, so the user
// never sees the temporary one.
void VerificaXlsx(lxw_error erro, const QString &fileName)
{
    if (erro != LXW_NO_ERROR)
        throw EInOutError(
            QStringLiteral("Não foi possível gravar a planilha \"%1\": %2")
                .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(lxw_strerror(erro))));
}

// Deleter that lets unique_ptr own a workbook while it is being filled. workbook_close is also
// what frees the library's memory, so a failed export still has to go through it.
struct TFechaWorkbook
{
    void operator()(lxw_workbook *workbook) const
    {
        // Only reached when writing failed: closing writes the partial temporary file, which
        // is removed right after.
        workbook_close(workbook);
    }
};

} // namespace

// Picks the text by field type and tests NULL before reading, so every known type has a fixed text
// for NULL. Both the text export and the default spreadsheet cells rely on it, so a changed format
// shows in both.
QString FormataCampoExportacao(const TField &field)
{
    const bool nulo = field.IsNull();
    switch (field.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftBlob:
        return nulo ? QString() : field.AsString();
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftBoolean:
        return nulo ? QStringLiteral("0") : field.AsString();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return nulo ? QStringLiteral("0.00")
                    : FormatFloat(QStringLiteral("#0.00"), field.AsFloat());
    case ftDate:
        return nulo ? QStringLiteral("01/01/1500")
                    : FormatDateTime(QStringLiteral("MM/dd/yyyy"), field.AsDateTime());
    case ftTime:
        // The formatter takes a date-time, so the time is joined to the zero date; the mask prints
        // only the time part.
        return nulo ? QStringLiteral("00:00:00")
                    : FormatDateTime(QStringLiteral("hh:mm:ss"),
                                     MakeDateTime(DataZero(), field.Value().AsTime()));
    case ftDateTime:
        return nulo ? QStringLiteral("01/01/1500 00:00")
                    : FormatDateTime(QStringLiteral("MM/dd/yyyy hh:mm:ss"), field.AsDateTime());
    // An unlisted type yields an empty text rather than being skipped, which keeps the values
    // aligned with the header labels.
    default:
        return QString();
    }
}

// The separator also follows the last value: the values a, empty and b;c give a;;"b;c"; and an
// empty list gives an empty line. The line end is added by the caller.
QString LinhaExportacao(const QStringList &valores)
{
    QString linha;
    for (const QString &valor : valores)
        linha += CampoCSV(valor) + QLatin1Char(';');
    return linha;
}

// The file is opened before the dataset is touched, so an unusable name leaves a pending edit
// unposted and the cursor where it was. Posting comes before the first row is read, so the edited
// record goes out with its new values.
void ExportaArquivoTexto(TDataSet &dataSet, const QString &fileName)
{
    TArquivoExportacao arquivo(fileName);
    if (dataSet.EmEdicao())
        dataSet.Post();
    arquivo.Linha(Rotulos(dataSet));
    dataSet.First();
    while (!dataSet.Eof()) {
        arquivo.Linha(Valores(dataSet));
        dataSet.Next();
    }
    arquivo.Conclui();
}

void ExportaDataSetCSV(TDataSet &dataSet, const QString &fileName)
{
    ExportaArquivoTexto(dataSet, fileName);
    MostraInformacao(kMensagemConcluida + fileName);
}

// Labels are repeated for each master record, since master and detail lines have different
// columns. Two masters with one detail of three records each give 2 x (2 + 1 + 3) = 12 lines. A
// null detail is skipped, an empty one still writes its labels, and an empty master produces an
// empty file.
void ExportaMestreDetalheCSV(TDataSet &master, const QList<TDataSet *> &details,
                             const QString &fileName)
{
    TArquivoExportacao arquivo(fileName);
    master.First();
    while (!master.Eof()) {
        arquivo.Linha(Rotulos(master));
        arquivo.Linha(Valores(master));
        for (TDataSet *detalhe : details) {
            if (!detalhe)
                continue;
            arquivo.Linha(Rotulos(*detalhe));
            // Rewinds the detail, which the previous master's pass left at its end if nothing has
            // reopened it since.
            detalhe->First();
            while (!detalhe->Eof()) {
                arquivo.Linha(Valores(*detalhe));
                detalhe->Next();
            }
        }
        master.Next();
    }
    arquivo.Conclui();
}

void GravaPlanilhaExportacao(TDataSet &dataSet, const QString &fileName)
{
    GravaPlanilhaExportacao(dataSet, fileName, TOpcoesPlanilha());
}

void GravaPlanilhaExportacao(TDataSet &dataSet, const QString &fileName,
                             const TOpcoesPlanilha &opcoes)
{
    const QString destino = QFileInfo(fileName).absoluteFilePath();
    // The temporary file sits in the target's folder, so the final rename stays on one volume. The
    // process id keeps two running programs from sharing it: with id 4120, lista.xlsx is built as
    // lista.xlsx.~4120. The path stays outside arg, so a percent sign in it is not substituted.
    const QString temporario =
        destino + QStringLiteral(".~%1").arg(QCoreApplication::applicationPid());
    const QByteArray nomeTemporario = QFile::encodeName(temporario);

    std::unique_ptr<lxw_workbook, TFechaWorkbook> workbook(
        workbook_new(nomeTemporario.constData()));
    if (!workbook)
        throw EInOutError(QStringLiteral("Não foi possível criar a planilha \"%1\".")
                              .arg(QDir::toNativeSeparators(destino)));
    try {
        lxw_worksheet *planilha = workbook_add_worksheet(workbook.get(), "Teste");
        if (!planilha)
            VerificaXlsx(LXW_ERROR_MEMORY_MALLOC_FAILED, destino);

        if (dataSet.EmEdicao())
            dataSet.Post();

        // Maps each sheet column to a field index, so rows are written without looking names up
        // again. Columns follow the order of opcoes.Campos, or field order when that is empty.
        std::vector<int> campos;
        if (opcoes.Campos.isEmpty()) {
            for (int i = 0; i < dataSet.FieldCount(); ++i)
                campos.push_back(i);
        } else {
            for (const QString &nome : opcoes.Campos)
                campos.push_back(dataSet.FieldByName(nome).Index());
        }
        // Booleans are not counted as numeric, so they are written as text even when Numeros is
        // set.
        const auto numerico = [&dataSet](int campo) {
            switch (dataSet.Fields(campo).DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
            case ftFloat:
            case ftCurrency:
            case ftBCD:
                return true;
            default:
                return false;
            }
        };
        const int colunas = int(campos.size());
        std::vector<int> larguras(size_t(colunas), 0);
        lxw_row_t linha = 0;
        // Writes one sheet row, the labels when dados is false and the current record otherwise,
        // then advances linha. It also widens larguras as it goes, so the column widths need no
        // second pass over the data.
        auto escreve = [&](bool dados) {
            for (int c = 0; c < colunas; ++c) {
                const TField &campo = dataSet.Fields(campos[size_t(c)]);
                if (dados && opcoes.Numeros && numerico(campos[size_t(c)])) {
                    if (campo.IsNull())
                        continue;
                    // The cell gets the bare number, so its width is estimated from the field's
                    // display text.
                    larguras[size_t(c)] = std::max(larguras[size_t(c)], int(campo.Text().size()));
                    VerificaXlsx(worksheet_write_number(planilha, linha, lxw_col_t(c),
                                                        campo.AsFloat(), nullptr),
                                 destino);
                    continue;
                }
                // A line break inside a cell is a line feed alone.
                QString valor = !dados         ? campo.DisplayLabel()
                                : opcoes.Texto ? opcoes.Texto(c, campo)
                                               : FormataCampoExportacao(campo);
                // The pair is replaced before the lone carriage return; the other way round, each
                // CR LF would become two line feeds.
                valor.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                valor.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                valor.truncate(kMaximoCaracteresCelula);
                larguras[size_t(c)] = std::max(larguras[size_t(c)], int(valor.size()));
                if (valor.isEmpty())
                    continue;
                // Each write is checked, because the library refuses a row beyond the sheet's
                // limit with an error code instead of stopping the export.
                VerificaXlsx(worksheet_write_string(planilha, linha, lxw_col_t(c),
                                                    valor.toUtf8().constData(), nullptr),
                             destino);
            }
            ++linha;
        };

        escreve(false);
        dataSet.First();
        while (!dataSet.Eof()) {
            escreve(true);
            dataSet.Next();
        }
        for (int c = 0; c < colunas; ++c) {
            // Widths are held between 4 and 80 characters, plus 2 of margin: a longest text of 2
            // gives 6, 12 gives 14 and 200 gives 82.
            const double largura = std::min(std::max(larguras[size_t(c)], 4), 80) + 2;
            VerificaXlsx(
                worksheet_set_column(planilha, lxw_col_t(c), lxw_col_t(c), largura, nullptr),
                destino);
        }

        // Ownership is released first because workbook_close frees the workbook even when it
        // returns an error; leaving it in the pointer would close it twice. The file is written
        // during this call, so the rename has to wait for it.
        const lxw_error erro = workbook_close(workbook.release());
        VerificaXlsx(erro, destino);
        if (std::rename(nomeTemporario.constData(), QFile::encodeName(destino).constData()) != 0)
            throw EInOutError(QStringLiteral("Não foi possível gravar a planilha \"%1\".")
                                  .arg(QDir::toNativeSeparators(destino)));
    } catch (...) {
        // Closing writes the temporary file, so it must happen before the removal. After release
        // the pointer is null and this does nothing.
        workbook.reset();
        QFile::remove(temporario);
        throw;
    }
}

void ExportaDataSetExcel(TDataSet &dataSet, const QString &fileName)
{
    GravaPlanilhaExportacao(dataSet, fileName);
    OpenDocument(QFileInfo(fileName).absoluteFilePath());
    MostraInformacao(kMensagemConcluida + fileName);
}
