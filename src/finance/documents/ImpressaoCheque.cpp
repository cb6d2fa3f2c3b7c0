/*
 * Puts a cheque on paper in two ways: as raw text with printer codes for the bank's pre-printed
 * form, and as a drawn copy with the documents it paid. For the form, ImprimeChequeTexto reads the
 * current cheque, asks for a destination and sends the bytes built by TextoCheque, whose layout
 * follows from the bank code. For the copy, ImprimeCopiaCheque opens the paid documents and runs a
 * report project by name. RegistrarProjetosCheque ties those names to DesenhaCopiaCheque, so it
 * belongs before the first copy. Both ways start from an open cheque dataset and stop with a
 * message when it has no row.
 */
#include "finance/documents/ImpressaoCheque.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Arquivos.h"
#include "core/system/UtilSistema.h"
#include "core/text/Extenso.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// The same constants serve to register the drawings and to run them, which keeps the two sides in
// step.
const QString ProjetoCopiaCheque = QStringLiteral("CopiaCheque.RAV");
const QString ProjetoCopiaChequeLogo = QStringLiteral("CopiaChequeLogon.RAV");

// Control codes as ESC/P printers read them: SO turns on double width for the line, DC4 turns it
// off, FF ejects the page and ESC opens a command.
constexpr char SO = 14;
constexpr char DC4 = 20;
constexpr char FF = 12;
constexpr char ESC = 27;

enum class TLayoutCheque { Nenhum, A, B, C, D };

// A bank outside the cases gets Nenhum, which makes LayoutChequeConfigurado false and TextoCheque
// empty. A bank that uses an existing form needs just a case here; a new form also needs an enum
// value and its own case in TextoCheque.
TLayoutCheque LayoutDoBanco(int banco)
{
    switch (banco) {
    case 1:
    case 3:
        return TLayoutCheque::A;
    case 237:
    case 399:
        return TLayoutCheque::B;
    case 70:
        return TLayoutCheque::C;
    case 341:
        return TLayoutCheque::D;
    default:
        return TLayoutCheque::Nenhum;
    }
}

// The lines of the form, in order; controls inside the lines as the layouts place them.
class TFormularioCheque
{
public:
    // An empty text becomes one blank, so every stored line has content and still counts as a line
    // on the form.
    void Linha(const QString &texto) { linhas_ << (texto.isEmpty() ? QStringLiteral(" ") : texto); }
    void Vazias(int quantidade)
    {
        for (int i = 0; i < quantidade; ++i)
            Linha(QString());
    }
    const QStringList &Linhas() const { return linhas_; }

private:
    QStringList linhas_;
};

QString Controle(char c)
{
    return QString(QChar(c));
}

// Places city, day, month name and year in four cells side by side over the form's blanks. The
// widths are the positions: 67, 7, 21 and 12 in layout A make a line of 107 columns, so widening
// one cell shifts the ones to its right.
QString LinhaData(const QString &municipio, const QDate &data, int larguraMunicipio, int larguraDia,
                  int larguraMes, int larguraAno)
{
    return AlinhaTexto(municipio, larguraMunicipio, u'd', true) +
           AlinhaTexto(QString::number(data.day()), larguraDia, u'c', true) +
           AlinhaTexto(NomeMesMinusculo(data.month()).toUpper(), larguraMes, u'c', true) +
           AlinhaTexto(QString::number(data.year()), larguraAno, u'd', true);
}

} // namespace

bool LayoutChequeConfigurado(int banco)
{
    return LayoutDoBanco(banco) != TLayoutCheque::Nenhum;
}

// Cuts the amount in words into lines of fixed width, without regard to word ends. The indent is
// part of the text, so with recuo 12 and largura 100 the first line has room for 88 characters of
// words and the second for 100. What does not fit in linhas times largura is not returned.
QStringList MontaExtensoCheque(int recuo, int largura, int linhas, double valor)
{
    const QString texto = QString(recuo, QLatin1Char(' ')) +
                          RemoveAcentos(ValorPorExtenso(true, valor), false, false).toUpper();
    QStringList resultado;
    for (int l = 0; l < linhas; ++l) {
        QString linha = texto.mid(qsizetype(l) * largura, largura);
        // The unused rest of the line is filled with "-x-x" so that nothing can be written after
        // the amount; 7 characters in a width of 10 end in "-x-". Past the end of the text mid
        // gives an empty string, and the whole line becomes filler.
        bool traco = true;
        while (linha.size() < largura) {
            linha += traco ? QLatin1Char('-') : QLatin1Char('x');
            traco = !traco;
        }
        resultado << linha;
    }
    return resultado;
}

// Builds the whole form as bytes, empty for a bank without layout. porta governs only the set-up
// block at the start; the codes inside the lines and the final form feed are written for a file as
// well.
QByteArray TextoCheque(int banco, double valor, const QString &nominal, const QString &municipio,
                       const QDate &data, bool porta)
{
    const TLayoutCheque layout = LayoutDoBanco(banco);
    if (layout == TLayoutCheque::Nenhum)
        return QByteArray();
    QByteArray saida;
    if (porta) {
        const char avanco = (layout == TLayoutCheque::A || layout == TLayoutCheque::D) ? 1 : 2;
        saida.append(ESC).append('J').append(avanco);
        // The cast picks the overload for one byte and appends a real zero, the argument of ESC x;
        // a bare 0 could also be taken for a null pointer.
        saida.append(ESC).append('x').append(char(0));
        saida.append(ESC).append('P');
        // ESC with SI selects condensed print on top of the 10 characters per inch of ESC P. The
        // layouts count on it: 107 columns take about 6.2 inches at 17 per inch, against 10.7
        // uncondensed.
        saida.append(ESC).append(char(15));
        saida.append(ESC).append('0');
    }
    // Layout D starts with the 7/72 inch line spacing. It comes after the set-up block because
    // that block ends by selecting 1/8 inch, and the last command wins.
    if (layout == TLayoutCheque::D)
        saida.append(ESC).append('1');
    // Two zeros before the point give at least two integer digits, so 5 is written as 05 with its
    // decimals.
    const QString textoValor = FormatFloat(QStringLiteral("#,#00.00"), valor);
    TFormularioCheque f;
    switch (layout) {
    case TLayoutCheque::A:
    case TLayoutCheque::B: {
        // The two differ only in their columns.
        const bool a = layout == TLayoutCheque::A;
        const QStringList extenso = MontaExtensoCheque(a ? 12 : 10, 100, 2, valor);
        // In double width each character takes two columns: 53 of them reach column 106 and 52
        // reach 104, close to the right edge of the date line (107 in A, 104 in B).
        f.Linha(Controle(SO) + AlinhaTexto(textoValor, a ? 53 : 52, u'd', false));
        f.Linha(Controle(DC4) + QStringLiteral(" "));
        f.Linha(extenso[0]);
        f.Vazias(1);
        f.Linha(extenso[1]);
        f.Vazias(1);
        f.Linha(QString(a ? 3 : 0, QLatin1Char(' ')) + AlinhaTexto(nominal, 110, u'e', false));
        f.Vazias(1);
        f.Linha(a ? LinhaData(municipio, data, 67, 7, 21, 12)
                  : LinhaData(municipio, data, 65, 9, 22, 8));
        // Fills up the form's length: nine lines down to the date plus 8 make 17 in A, and plus 6
        // make 15 in B.
        f.Vazias(a ? 8 : 6);
        break;
    }
    case TLayoutCheque::C: {
        // This form takes the words and the name twice, once ten columns in and once at the
        // margin. Ten columns plus the width of 62 end at 72, which is also the width of the
        // second name line.
        const QStringList extenso = MontaExtensoCheque(5, 62, 2, valor);
        const QString recuo(10, QLatin1Char(' '));
        f.Linha(Controle(SO) + QStringLiteral(" "));
        f.Linha(AlinhaTexto(textoValor, 76, u'd', false));
        f.Linha(Controle(DC4) + QStringLiteral(" "));
        f.Linha(recuo + extenso[0]);
        f.Linha(extenso[0]);
        f.Vazias(1);
        f.Linha(recuo + extenso[1]);
        f.Linha(extenso[1]);
        f.Vazias(2);
        f.Linha(recuo + AlinhaTexto(nominal, 62, u'e', false));
        f.Linha(AlinhaTexto(nominal, 72, u'e', false));
        f.Vazias(1);
        f.Linha(LinhaData(municipio, data, 48, 5, 16, 8));
        f.Vazias(6);
        break;
    }
    case TLayoutCheque::D: {
        const QStringList extenso = MontaExtensoCheque(12, 92, 2, valor);
        f.Linha(Controle(SO) + AlinhaTexto(textoValor, 52, u'd', false));
        // The line spacing changes along form D, and a setting counts from the line feed that ends
        // its own line. This line is followed by 1/8 inch, the words by 7/72, and the name goes
        // back to 1/8, so these codes must move together with their lines.
        f.Linha(Controle(DC4) + Controle(ESC) + QStringLiteral("0 "));
        f.Linha(Controle(ESC) + QStringLiteral("1") + extenso[0]);
        f.Vazias(1);
        f.Linha(extenso[1]);
        f.Vazias(2);
        f.Linha(Controle(ESC) + QStringLiteral("0") + AlinhaTexto(nominal, 110, u'e', false));
        f.Vazias(1);
        f.Linha(LinhaData(municipio, data, 69, 5, 21, 9));
        f.Vazias(7);
        break;
    }
    case TLayoutCheque::Nenhum:
        break;
    }
    f.Linha(Controle(FF));
    // Raw output has nobody to add line ends, so every line carries its own carriage return and
    // line feed; without the return the next line would start where this one stopped.
    for (const QString &linha : f.Linhas())
        saida.append(TRawPrinter::Encode(linha)).append("\r\n");
    return saida;
}

// Checks the dataset first, then asks for the destination, then looks at the bank's layout.
// Leaving the choice of destination empty ends without a message.
void ImprimeChequeTexto(TDataSet *cheque)
{
    if (!cheque || !cheque->Active() || cheque->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum cheque para ser impresso!"), MENS_INFORMACAO);
        return;
    }
    QString destino;
    EscolhePortaImpressora(destino);
    if (destino.isEmpty())
        return;
    const int banco = cheque->FieldByName(QStringLiteral("cheq_ban_id")).AsInteger();
    if (!LayoutChequeConfigurado(banco)) {
        MostraMensagem(QStringLiteral("O Layout de cheque para este banco Não está configurado!"),
                       MENS_ADVERTENCIA);
        return;
    }
    const bool arquivo = destino == TRawPrinter::FileDestination;
    const QString caminho =
        arquivo ? QDir(PastaDesktop()).filePath(QStringLiteral("cheque.txt")) : QString();
    // The cheque is dated with the server's current day, not with a date from the dataset, and the
    // city is that of the company in session.
    const QDate hoje = DataHoraServidor().date();
    const QString municipio =
        RetornaValorSQL(QStringLiteral("select mundes from par join mun on parcod=:0 and "
                                       "parmuncod=muncod"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString()
            .trimmed();
    // The name is trimmed above because it is aligned to the right: trailing blanks would push it
    // to the left of its cell.
    TRawPrinter saida(destino, caminho);
    saida.Write(TextoCheque(banco, cheque->FieldByName(QStringLiteral("cheq_valor")).AsFloat(),
                            cheque->FieldByName(QStringLiteral("cheq_nominal")).AsString(),
                            municipio, hoje, !arquivo));
    // Closed before opening, so that the viewer finds the complete text.
    saida.Close();
    if (arquivo)
        OpenDocument(QFileInfo(caminho).absoluteFilePath());
}

// Finds the documents by the cheque's number, bank, agency and account. "is not distinct from"
// treats two nulls as equal, so a cheque without an agency still matches documents without one,
// where "=" would lose them. The number uses "=", so a null number matches nothing. The single
// parameter is cheq_id.
QString SQLCopiaCheque()
{
    return QStringLiteral(
        "select pardes,doccod,docdvenc,docdbai,docdescb,docjurosb,docnum,doc_notafiscal,docv,"
        "docobs from doc join par on docdevparcod=parcod and doctipo in ('CPF','CPO') and docsta "
        "not in ('RN','EX') join cheque on cheq_id=:0 and cheq_numero=docnum and docbancod is "
        "not distinct from cheq_ban_id and docag is not distinct from cheq_agencia and doccc is "
        "not distinct from cheq_ccorr join tc on doctccod=tccod and tctdoc='CH' order by doccod");
}

void ImprimeCopiaCheque(TDataSet *cheque, bool comLogo, const QString &banco)
{
    if (!cheque || !cheque->Active() || cheque->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    TQuery copia(&dbvux());
    copia.setObjectName(QStringLiteral("QCopiaCheque"));
    copia.SQL().SetText(SQLCopiaCheque());
    copia.Params()[0].SetAsInteger(cheque->FieldByName(QStringLiteral("cheq_id")).AsInteger());
    copia.Open();
    // Works on the fields of the open query, hence after Open. The labels go through fromUtf8
    // because they carry accents; the field names are plain ASCII.
    const auto rotula = [&copia](const char *campo, const char *rotulo, const char *formato) {
        TField &f = copia.FieldByName(QString::fromLatin1(campo));
        f.SetDisplayLabel(QString::fromUtf8(rotulo));
        if (formato)
            f.SetDisplayFormat(QString::fromUtf8(formato));
    };
    rotula("pardes", "Emitente", nullptr);
    rotula("doccod", "Código", nullptr);
    rotula("docdvenc", "Vencimento", "dd/mm/yyyy");
    rotula("docdbai", "Data da Baixa", "dd/mm/yyyy");
    rotula("docdescb", "Desconto", "R$ #,#00.00");
    rotula("docjurosb", "Juros", "R$ #,#00.00");
    rotula("docv", "Valor", "R$ #,#00.00");
    rotula("docnum", "Número", nullptr);
    rotula("doc_notafiscal", "Nota Fiscal", nullptr);
    TDMImpressao impressao;
    // Names and values pair up by position. The dataset and parameter names are the ones
    // DesenhaCopiaCheque asks for, so a change on one side needs the other. copia is local and
    // ends with this function, so the report has to be finished with it when this call returns.
    impressao.ExecutarProjetoRave(
        comLogo ? ProjetoCopiaChequeLogo : ProjetoCopiaCheque,
        {QStringLiteral("Data"), QStringLiteral("BanDes")}, {DataExtensoEmpresaRave(), banco},
        {{QStringLiteral("RvQueryRelch"), cheque}, {QStringLiteral("RvQueryCopiaCheque"), &copia}});
}

namespace {

void DesenhaCopiaCheque(TReportCanvas &canvas, const TParametrosRave &p, bool comLogo)
{
    canvas.SetFont(QStringLiteral("Arial"), 8);
    TDataSet *cheque = p.DataSet(QStringLiteral("RvQueryRelch"));
    TBandReport relatorio(canvas);
    relatorio.Top = 1;
    relatorio.Bottom = 28.7;
    // Each column has a start and a width: the first goes from 1 to 5.6 and the next starts at
    // 5.7. The last ends at 18.1 + 1.9 = 20, the right edge where the footer puts the page number.
    // Widening one means moving those after it.
    relatorio.Columns = {{QStringLiteral("Emitente"), 1, 4.6},
                         {QStringLiteral("Código"), 5.7, 1.3, TTextAlign::Right},
                         {QStringLiteral("Vencimento"), 7.2, 1.8},
                         {QStringLiteral("Data da Baixa"), 9.1, 1.8},
                         {QStringLiteral("Nota Fiscal"), 11, 1.7},
                         {QStringLiteral("Número"), 12.8, 1.6},
                         {QStringLiteral("Desconto"), 14.5, 1.8, TTextAlign::Right},
                         {QStringLiteral("Juros"), 16.4, 1.6, TTextAlign::Right},
                         {QStringLiteral("Valor"), 18.1, 1.9, TTextAlign::Right}};
    // The fields follow the order of Columns above, not that of the select; a column added there
    // needs its field at the same position here.
    relatorio.NextRow = LinhasDataSetRave(
        p.DataSet(QStringLiteral("RvQueryCopiaCheque")),
        {QStringLiteral("pardes"), QStringLiteral("doccod"), QStringLiteral("docdvenc"),
         QStringLiteral("docdbai"), QStringLiteral("doc_notafiscal"), QStringLiteral("docnum"),
         QStringLiteral("docdescb"), QStringLiteral("docjurosb"), QStringLiteral("docv")});
    // y comes by reference, and what the header adds to it pushes the rows down. The captured p is
    // a reference too, which holds because Execute runs before this function returns.
    relatorio.PageHeader = [&p, cheque, comLogo](TReportCanvas &c, double &y) {
        if (comLogo) {
            // The image "imagem" has preference and "BitmapLogo" stands in when it is absent. With
            // neither, no space is taken; otherwise y moves 1.7 for a logo 1.5 high.
            const QImage logo = p.Imagens.value(QStringLiteral("imagem"),
                                                p.Imagens.value(QStringLiteral("BitmapLogo")));
            if (!logo.isNull()) {
                c.Image(1, y, 3, 1.5, logo);
                y += 1.7;
            }
        }
        CabecalhoEmpresaRave(c, p, y, QStringLiteral("CÓPIA DE CHEQUE"));
        y += 0.5;
        if (cheque && cheque->Active() && !cheque->IsEmpty()) {
            // The reference in the return type matters: without it the lambda would return the
            // field by value.
            const auto campo = [cheque](const char *nome) -> TField & {
                return cheque->FieldByName(QString::fromLatin1(nome));
            };
            c.SetFont(QStringLiteral("Arial"), 9);
            c.PrintLeft(1, y, QStringLiteral("Banco: ") + p.Parametro(QStringLiteral("BanDes")));
            c.PrintLeft(11, y, QStringLiteral("Cheque: ") + campo("cheq_numero").AsString());
            y += 0.5;
            c.PrintLeft(1, y, QStringLiteral("Agência: ") + campo("cheq_agencia").AsString());
            c.PrintLeft(6, y, QStringLiteral("Conta: ") + campo("cheq_ccorr").AsString());
            c.PrintLeft(11, y,
                        QStringLiteral("Valor: ") + FormatFloat(QStringLiteral("R$ #,#00.00"),
                                                                campo("cheq_valor").AsFloat()));
            c.PrintLeft(15.5, y,
                        QStringLiteral("Juros: ") + FormatFloat(QStringLiteral("R$ #,#00.00"),
                                                                campo("cheq_juros").AsFloat()));
            y += 0.5;
            c.PrintLeft(1, y, QStringLiteral("Nominal a: ") + campo("cheq_nominal").AsString());
            y += 0.5;
            c.PrintLeft(1, y, QStringLiteral("Emitente: ") + campo("cheq_emitente").AsString());
            y += 0.5;
            // Goes back to size 8 after the cheque's data in size 9, so the table below keeps the
            // font set at the start.
            c.SetFont(QStringLiteral("Arial"), 8);
        }
        y += 0.3;
    };
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
    relatorio.Execute();
}

} // namespace

// Both names lead to the same drawing and differ only in the logo flag, so a change in
// DesenhaCopiaCheque reaches both copies.
void RegistrarProjetosCheque()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoCopiaCheque,
                                       [](TReportCanvas &canvas, const TParametrosRave &p) {
                                           DesenhaCopiaCheque(canvas, p, false);
                                       });
    TDMImpressao::RegistrarProjetoRave(ProjetoCopiaChequeLogo,
                                       [](TReportCanvas &canvas, const TParametrosRave &p) {
                                           DesenhaCopiaCheque(canvas, p, true);
                                       });
}
