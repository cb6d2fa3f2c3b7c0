/*
 * Prints a dataset as a plain paginated listing and supplies the label, width and date helpers
 * that go with it. ImprimeListagem passes over the rows once, tracking its place with a running y
 * and a line count. Its heading closure opens each page, resets both and recomputes the columns,
 * and the row loop prints at the positions the heading left behind. The heading therefore has to
 * run before any row of its page.
 */
#include "core/printing/Listagem.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QList>

namespace {

// Page geometry of the listing, in centimetres.
constexpr double kMargemEsquerda = 0.3;
constexpr double kPrimeiraLinha = 0.5;
constexpr double kFimRegua = 20.0;
// Tested against a column's left edge only, so the last column may extend beyond it.
constexpr double kLimiteColunas = 15.0;
constexpr double kEspacoColunas = 2.0;
constexpr double kEspessuraRegua = 0.05; // two pixels of the original's screen units
constexpr int kLinhasPagina = 70;
constexpr int kLinhasCabecalho = 4;

struct TColunaListagem
{
    // Index of the field in the dataset, which the row loop uses to fetch its text.
    int Campo = 0;
    double X = 0;
    int Largura = 0; // characters
};

// Suspends the dataset's controls for the walk and resumes them however it ends.
class TControlesSuspensos
{
public:
    explicit TControlesSuspensos(TDataSet &dados) : dados_(dados) { dados_.DisableControls(); }
    ~TControlesSuspensos() { dados_.EnableControls(); }
    // A copy would call EnableControls a second time for a single DisableControls.
    TControlesSuspensos(const TControlesSuspensos &) = delete;
    TControlesSuspensos &operator=(const TControlesSuspensos &) = delete;

private:
    TDataSet &dados_;
};

} // namespace

QString RetornaRotuloCampo(TDataSource *fonte, const QString &nomeCampo)
{
    if (fonte && fonte->DataSet()) {
        if (TField *campo = fonte->DataSet()->FindField(nomeCampo))
            return campo->DisplayLabel();
    }
    QString rotulo = nomeCampo;
    rotulo.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!rotulo.isEmpty())
        rotulo[0] = rotulo[0].toUpper();
    return rotulo;
}

int RetornaLarguraCampo(TDataSource *fonte, const QString &nomeCampo)
{
    if (fonte && fonte->DataSet()) {
        if (TField *campo = fonte->DataSet()->FindField(nomeCampo))
            return campo->DisplayWidth();
    }
    return 0;
}

int LarguraPadraoTipoCampo(TFieldType tipo)
{
    switch (tipo) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftBlob:
        return 35;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDate:
        return 15;
    case ftBoolean:
        return 5;
    case ftTime:
        return 8;
    case ftDateTime:
        return 22;
    default:
        return 10;
    }
}

QString DataPorExtensoListagem(const QString &cidade, const QDateTime &data)
{
    // The quoted parts of the mask are literal text; unquoted, the d of "de" would be read as a
    // day code.
    const QString dia = FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy"), data);
    const QString nome = cidade.trimmed();
    return nome.isEmpty() ? dia : nome + QStringLiteral(", ") + dia;
}

TReportDocument ImprimeListagem(TDataSet &dados, const QString &titulo, const QString &cidade,
                                const QDateTime &data)
{
    TReportCanvas canvas;
    canvas.SetUnits(TReportUnits::Centimetre);
    canvas.SetPageSize(QPageSize(QPageSize::A4));
    canvas.SetOrientation(QPageLayout::Portrait);
    canvas.SetTitle(titulo);

    const QString dataTexto = DataPorExtensoListagem(cidade, data);
    QList<TColunaListagem> colunas;
    int pagina = 0;
    int linhas = 0;
    double y = 0;

    const auto regua = [&](double emY) {
        canvas.SetPen(kEspessuraRegua, Qt::black);
        canvas.Line(kMargemEsquerda, emY, kFimRegua, emY);
    };

    // Starts a page: advances the page number, puts y back at the top, rebuilds colunas and
    // restarts the line count. It leaves the font at size 8, which the rows and their line height
    // rely on.
    const auto cabecalho = [&] {
        ++pagina;
        canvas.SetFontSize(10);
        y = kPrimeiraLinha;
        canvas.SetBold(true);
        canvas.PrintLeft(kMargemEsquerda, y, AlinhaTexto(titulo, 80, QLatin1Char('e'), false));
        canvas.SetBold(false);
        canvas.PrintRight(kFimRegua, y, dataTexto);
        y += canvas.LineHeight();
        const QString textoPagina =
            QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina);
        // The x position is in centimetres but is derived from the text's length: "Pagina: 0001"
        // has 12 characters and starts at 18, while a five-digit page number starts at 17.
        canvas.PrintLeft(30 - textoPagina.size(), y, textoPagina);
        y += canvas.LineHeight();
        regua(y + canvas.LineHeight() / 2);
        y += canvas.LineHeight();

        canvas.SetBold(true);
        colunas.clear();
        double x = kMargemEsquerda;
        for (int i = 0; i < dados.FieldCount() && x <= kLimiteColunas; ++i) {
            const TField &campo = dados.Fields(i);
            const int largura = campo.DisplayWidth() + 2;
            const QString rotulo =
                AlinhaTexto(RemoveAcentos(campo.DisplayLabel(), false, false).toUpper(), largura,
                            QLatin1Char('e'), true);
            canvas.PrintLeft(x, y, rotulo);
            colunas << TColunaListagem{i, x, largura};
            // The step is the measured width of the heading in bold size 10, plus the gap, so the
            // columns must be placed before the font changes.
            x += canvas.TextWidth(rotulo) + kEspacoColunas;
        }
        canvas.SetBold(false);
        y += 2 * canvas.LineHeight();
        linhas = kLinhasCabecalho;
        canvas.SetFontSize(8);
    };

    // Drawn before the first row is looked at, so an empty dataset still yields a page with
    // headings and a total of 0.
    cabecalho();
    int registros = 0;
    {
        TControlesSuspensos suspensos(dados);
        dados.First();
        while (!dados.Eof()) {
            for (const TColunaListagem &coluna : colunas) {
                const QString texto = AlinhaTexto(dados.Fields(coluna.Campo).Text(), coluna.Largura,
                                                  QLatin1Char('e'), true);
                canvas.PrintLeft(coluna.X, y, texto);
            }
            y += canvas.LineHeight();
            ++registros;
            ++linhas;
            // The count restarts at 4 on each page, so the break comes after the 66th row. It
            // happens at once, without checking for a further row: with exactly 66 rows, the
            // second page holds only the heading and the total.
            if (linhas >= kLinhasPagina) {
                regua(y + canvas.LineHeight() / 4);
                canvas.NewPage();
                cabecalho();
            }
            dados.Next();
        }
    }

    // The suspension has ended with the block above, so the dataset's controls are active again
    // before the total is printed.
    regua(y + canvas.LineHeight() / 4);
    y += canvas.LineHeight() / 2;
    canvas.SetBold(true);
    canvas.PrintLeft(kMargemEsquerda, y,
                     QStringLiteral("Total de registros: ") + QString::number(registros));
    canvas.SetBold(false);
    y += canvas.LineHeight();
    regua(y);
    return canvas.Document();
}
