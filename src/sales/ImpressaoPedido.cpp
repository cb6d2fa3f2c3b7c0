/*
 * Prints a sales order by one of two routes: a banded graphic report, or fixed-width text sent to
 * a printer port or saved to a file that is then opened. ImprimePedido opens the data, asks for
 * the kind of printer and picks the route; the graphic one runs a project that
 * RegistrarProjetoPedidoVenda must have registered beforehand. Both read the order and its items
 * from datasets by field name, and a missing field prints as blank or zero, which lets screens
 * with different queries share the code. Printing moves the items' cursor and does not put it
 * back.
 */
#include "sales/ImpressaoPedido.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/print/TBandReport.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/system/Processes.h"
#include "platform/ui/ToolBar.h"
#include "sales/FormEscolheImpr.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <initializer_list>

// The key shared by the registration and the run of the report; both must use this constant or the
// project is not found.
const QString ProjetoPedidoVenda = QStringLiteral("PV.RAV");
const QString ArquivoPedidoTexto = QStringLiteral("Pedido.txt");

namespace {

// The text of a field, '' when the dataset has no field of that name.
QString CampoImpressao(TDataSet &ds, const QString &nome)
{
    const TField *campo = ds.FindField(nome);
    return campo ? campo->AsString() : QString();
}

// A missing field counts as 0, so it prints as a zero amount and not as a blank.
double NumeroImpressao(TDataSet &ds, const QString &nome)
{
    const TField *campo = ds.FindField(nome);
    return campo ? campo->AsFloat() : 0.0;
}

QString DataImpressao(TDataSet &ds, const QString &nome)
{
    // A null date is tested apart from a missing field, so that it prints as blank and not as some
    // default date.
    const TField *campo = ds.FindField(nome);
    if (!campo || campo->IsNull())
        return QString();
    return campo->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString TextoColuna(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
}

// The first of `nomes` that the dataset has.
QString CampoItemRave(TDataSet *ds, std::initializer_list<const char *> nomes)
{
    for (const char *nome : nomes)
        if (ds->FindField(QString::fromLatin1(nome)))
            return QString::fromLatin1(nome);
    // With no match the first name is still returned; CampoImpressao and NumeroImpressao then find
    // no such field and give blank or 0. `nomes` must not be empty, as its first element is read
    // here.
    return QString::fromLatin1(*nomes.begin());
}

// Written again at the top of each page; the callers restart their line count at 8 after it.
void EscreveCabecalho(TRawPrinter &saida, TDataSet &pv, const QString &dataLocal,
                      const QString &formaPagamento)
{
    for (const QString &linha : LinhasCabecalhoPedidoTexto(pv, dataLocal, formaPagamento))
        saida.WriteLine(linha);
    saida.WriteLine();
    saida.WriteLine(
        TextoColuna(QStringLiteral("Código"), 10) + TextoColuna(QStringLiteral("Descrição"), 55) +
        TextoColuna(QStringLiteral("Unid."), 10) +
        TextoColuna(QStringLiteral("Valor Unitário"), 25) +
        TextoColuna(QStringLiteral("Qtde"), 20) + TextoColuna(QStringLiteral("Valor Total"), 30));
    saida.WriteLine(RepeteCaractere(QLatin1Char('-'), 135));
}

} // namespace

QStringList LinhasCabecalhoPedidoTexto(TDataSet &pv, const QString &dataLocal,
                                       const QString &formaPagamento, const QString &campoData)
{
    // Labels on the left take 10 characters and those on the right 14, trailing spaces included,
    // so the values line up under each other. The left cell is 80 wide, label included, which puts
    // the right one at column 81. A new label needs the same padding.
    auto linha = [&pv](const QString &rotulo, const char *campo, const QString &rotuloDireita,
                       const QString &direita) {
        return TextoColuna(rotulo + CampoImpressao(pv, QString::fromLatin1(campo)), 80) +
               TextoColuna(rotuloDireita + direita, 20);
    };
    // The title's two cells, 35 + 100, fill the 135 characters of the rule below it.
    return {TextoColuna(QStringLiteral("Pedido de Venda"), 35) +
                AlinhaTexto(dataLocal, 100, QLatin1Char('d'), false),
            RepeteCaractere(QLatin1Char('-'), 135),
            linha(QStringLiteral("Pedido:   "), "pvcod", QStringLiteral("Data de Lanc: "),
                  DataImpressao(pv, campoData)),
            linha(QStringLiteral("Vendedor: "), "vendedor", QStringLiteral("Forma Pag.:   "),
                  formaPagamento),
            linha(QStringLiteral("Tipo Cob: "), "tcdes", QStringLiteral("Operação:     "),
                  CampoImpressao(pv, QStringLiteral("opnfdes"))),
            TextoColuna(QStringLiteral("Cliente:  ") +
                            CampoImpressao(pv, QStringLiteral("parcod")) + QStringLiteral(" - ") +
                            CampoImpressao(pv, QStringLiteral("cliente")),
                        80) +
                TextoColuna(QStringLiteral("CNPJ/CPF:     ") +
                                CampoImpressao(pv, QStringLiteral("parcnpjcpf")),
                            20),
            linha(QStringLiteral("Fantasia: "), "parfan", QStringLiteral("Inscr. Est.:  "),
                  CampoImpressao(pv, QStringLiteral("parierg")))};
}

// Builds the whole text as a list of lines, page breaks included, and leaves the writing to the
// caller. Besides the columns of EscrevePedidoTexto it has the served quantity and, when `c` names
// a field for it, a reference column.
QStringList LinhasPedidoTexto(TDataSet &pv, TDataSet &pvi, const QString &dataLocal,
                              const QString &formaPagamento, bool porta,
                              const TColunasPedidoTexto &c)
{
    const bool referencia = !c.Referencia.isEmpty();
    // The reference column takes its 10 characters from the description (45 + 10 = 55), so the
    // unit and the columns after it start at the same place with or without it.
    const int larguraDescricao = referencia ? 45 : 55;
    const auto valor = [](TDataSet &ds, const QString &campo) {
        return FormatFloat(QStringLiteral("#,##0.00"), NumeroImpressao(ds, campo));
    };
    const QString traco = RepeteCaractere(QLatin1Char('-'), 135);
    QStringList l;
    // Captures by reference and appends to `l`, so the same block serves the first page and each
    // later one.
    const auto cabecalho = [&] {
        l << LinhasCabecalhoPedidoTexto(pv, dataLocal, formaPagamento, c.DataLancamento)
          << TextoColuna(QStringLiteral("Localidade: ") +
                             CampoImpressao(pv, QStringLiteral("cliloccod")) +
                             QStringLiteral("- ") + CampoImpressao(pv, QStringLiteral("locdes")),
                         80)
          << TextoColuna(QStringLiteral("Cidade: ") + CampoImpressao(pv, QStringLiteral("mundes")) +
                             QStringLiteral(" - ") +
                             CampoImpressao(pv, QStringLiteral("munufsigla")),
                         80)
          << TextoColuna(
                 QStringLiteral("Observação do Pedido: ") + CampoImpressao(pv, c.Observacao), 80)
          << QString()
          << TextoColuna(QStringLiteral("Código"), 10) +
                 (referencia ? TextoColuna(QStringLiteral("Ref."), 10) : QString()) +
                 TextoColuna(QStringLiteral("Descrição"), larguraDescricao) +
                 TextoColuna(QStringLiteral("Unid."), 10) +
                 TextoColuna(QStringLiteral("Valor Unitário"), 20) +
                 TextoColuna(QStringLiteral("Qtde"), 15) +
                 TextoColuna(QStringLiteral("Qtde Ate."), 15) +
                 TextoColuna(QStringLiteral("Valor Total"), 30)
          << traco;
    };
    cabecalho();
    // The count starts at 8 for the heading and grows by one per item, so a page takes
    // LinhasPaginaPedidoTexto - 8 items; a limit of 60, for instance, would give 52.
    int linhas = 8;
    for (pvi.First(); !pvi.Eof(); pvi.Next()) {
        // Tested before an item is added and not after, so a last item that just fills the page
        // does not leave a new heading with no items under it.
        if (linhas >= LinhasPaginaPedidoTexto) {
            // Character 12 is the form feed, which only a printer needs; in a file the heading is
            // simply repeated. It stands as an element of its own, so whoever writes the list
            // decides what line end follows it.
            if (porta)
                l << QString(QChar(12));
            cabecalho();
            linhas = 8;
        }
        QString descricao = CampoImpressao(pvi, c.Descricao);
        // The complement shares the description's column, parted by a space, and so takes from the
        // same width.
        if (!c.Complemento.isEmpty())
            descricao += QLatin1Char(' ') + CampoImpressao(pvi, c.Complemento);
        l << TextoColuna(CampoImpressao(pvi, c.Codigo), 10) +
                 (referencia ? TextoColuna(CampoImpressao(pvi, c.Referencia), 10) : QString()) +
                 TextoColuna(descricao, larguraDescricao) +
                 TextoColuna(CampoImpressao(pvi, c.Unidade), 10) +
                 TextoColuna(valor(pvi, c.ValorUnitario), 20) +
                 TextoColuna(TextoDecimal(NumeroImpressao(pvi, c.Quantidade)), 15) +
                 TextoColuna(TextoDecimal(NumeroImpressao(pvi, c.QuantidadeAtendida)), 15) +
                 TextoColuna(valor(pvi, c.TotalItem), 30);
        ++linhas;
    }
    // Both totals come from the order's header and are not added up from the lines, so they show
    // the stored values even when the items' dataset holds only some of the lines.
    l << traco
      << AlinhaTexto(QStringLiteral("Valor Total: ") + valor(pv, c.Total), 100, QLatin1Char('d'),
                     false) +
             AlinhaTexto(QStringLiteral("Valor Total Atendido: ") + valor(pv, c.TotalAtendido), 30,
                         QLatin1Char('d'), false)
      << traco;
    return l;
}

QByteArray ControlePedidoTexto()
{
    // The length is given because the third byte is zero: read as a plain C string, the sequence
    // would end after two bytes. Changing the sequence means changing the 14 as well.
    return QByteArray("\x1b\x78\x00\x1b\x4d\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42", 14);
}

const TLayoutPedidoTexto &LayoutPedidoVarejo()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // This layout shows the unit price with four decimals, so 1.2345 prints in full, and adds no
    // line end after a form feed.
    static const TLayoutPedidoTexto layout{
        QStringLiteral("pviprocod"),  QStringLiteral("pviprodes"),
        QStringLiteral("pviuveun"),   QStringLiteral("pvivunit"),
        QStringLiteral("pviqtde"),    QStringLiteral("pvivt"),
        QStringLiteral("#,##0.0000"), false};
    return layout;
}

const TLayoutPedidoTexto &LayoutPedidoAprovacao()
{
    // The approval query has its own field names; its unit price has two decimals, so 1.2345
    // prints as 1.23, and a line end follows each form feed.
    static const TLayoutPedidoTexto layout{QStringLiteral("procod"),   QStringLiteral("prodes"),
                                           QStringLiteral("uveun"),    QStringLiteral("valorunit"),
                                           QStringLiteral("pviqtde"),  QStringLiteral("total"),
                                           QStringLiteral("#,##0.00"), true};
    return layout;
}

void EscrevePedidoTexto(TRawPrinter &saida, bool porta, TDataSet &pedido, TDataSet &itens,
                        const QString &dataLocal, const QString &formaPagamento,
                        const TLayoutPedidoTexto &layout)
{
    // Control bytes go out only to a port, before any text; a file gets plain text without them.
    if (porta)
        saida.Write(ControlePedidoTexto());
    EscreveCabecalho(saida, pedido, dataLocal, formaPagamento);
    int linhas = 8;
    // A closed items' dataset skips only the lines; the heading and the total are still written.
    if (itens.Active()) {
        for (itens.First(); !itens.Eof(); itens.Next()) {
            if (linhas >= LinhasPaginaPedidoTexto) {
                if (porta) {
                    // Written raw, since WriteLine would add a line end of its own; whether one
                    // follows is the layout's choice, and it shifts the new page's heading down a
                    // line.
                    saida.Write(QByteArrayLiteral("\x0c"));
                    if (layout.FimDeLinhaAposQuebra)
                        saida.WriteLine();
                }
                EscreveCabecalho(saida, pedido, dataLocal, formaPagamento);
                linhas = 8;
            }
            saida.WriteLine(TextoColuna(CampoImpressao(itens, layout.Codigo), 10) +
                            TextoColuna(CampoImpressao(itens, layout.Descricao), 55) +
                            TextoColuna(CampoImpressao(itens, layout.Unidade), 10) +
                            TextoColuna(FormatFloat(layout.FormatoValorUnitario,
                                                    NumeroImpressao(itens, layout.ValorUnitario)),
                                        25) +
                            TextoColuna(FloatToStr(NumeroImpressao(itens, layout.Quantidade)), 20) +
                            TextoColuna(FormatFloat(QStringLiteral("#,##0.00"),
                                                    NumeroImpressao(itens, layout.Total)),
                                        30));
            ++linhas;
        }
    }
    const QString traco = RepeteCaractere(QLatin1Char('-'), 135);
    saida.WriteLine(traco);
    // The total is the header's pvvt, not a sum of the printed lines.
    saida.WriteLine(AlinhaTexto(QStringLiteral("Valor Total: ") +
                                    FormatFloat(QStringLiteral("#,##0.00"),
                                                NumeroImpressao(pedido, QStringLiteral("pvvt"))),
                                135, QLatin1Char('d'), false));
    saida.WriteLine(traco);
}

// `escreve` gets the open printer, whether it is a port (true) or a file (false), and the date
// text. For a file the path is on the desktop, under `nomeArquivo` or, when that is empty,
// Pedido.txt; for a port it stays empty.
void ImprimePedidoTexto(const QString &destino, const TEscritaPedidoTexto &escreve,
                        const QString &nomeArquivo)
{
    const bool arquivo = destino == TRawPrinter::FileDestination;
    const QString caminho =
        arquivo ? QDir(PastaDesktop())
                      .filePath(nomeArquivo.isEmpty() ? ArquivoPedidoTexto : nomeArquivo)
                : QString();
    TRawPrinter saida(destino, caminho);
    escreve(saida, !arquivo, DataExtensoEmpresaRave());
    // Closed before the file is opened for the user, so that the program showing it finds the
    // whole text and not a part still held here.
    saida.Close();
    if (arquivo)
        OpenDocument(QFileInfo(caminho).absoluteFilePath());
}

void ImprimePedidoTexto(const QString &destino, TDataSet &pedido, TDataSet &itens,
                        const QString &formaPagamento, const TLayoutPedidoTexto &layout)
{
    // The captures by reference hold because the writer is called before this call returns.
    ImprimePedidoTexto(destino, [&](TRawPrinter &saida, bool porta, const QString &dataLocal) {
        EscrevePedidoTexto(saida, porta, pedido, itens, dataLocal, formaPagamento, layout);
    });
}

void RegistrarProjetoPedidoVenda()
{
    // Only stores the drawing function; it runs later, when ImprimePedido executes the project of
    // this name with its datasets and parameters.
    TDMImpressao::RegistrarProjetoRave(ProjetoPedidoVenda, [](TReportCanvas &canvas,
                                                              const TParametrosRave &p) {
        TDataSet *pv = p.DataSet(QStringLiteral("RvQueryPV"));
        TDataSet *itens = p.DataSet(QStringLiteral("RvQueryPVI"));
        // The header fields are read from the current row, so the cursor is put on the first one.
        if (pv && pv->Active())
            pv->First();
        const auto campo = [pv](const char *nome) {
            return pv && pv->Active() ? CampoImpressao(*pv, QString::fromLatin1(nome)) : QString();
        };

        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        relatorio.HeadingSpacing = 0.15;
        // Each column gives its title, left edge and width: the code runs from 1 to 2.6 and the
        // description starts at 2.7. The last one ends at 17 + 3 = 20, the right edge used by the
        // summary's line and the page number, so the three change together.
        relatorio.Columns = {{QStringLiteral("Código"), 1, 1.6},
                             {QStringLiteral("Descrição"), 2.7, 8.2},
                             {QStringLiteral("Unid."), 11, 1},
                             {QStringLiteral("Valor Unitário"), 12, 2.6, TTextAlign::Right},
                             {QStringLiteral("Qtde"), 14.8, 2, TTextAlign::Right},
                             {QStringLiteral("Valor Total"), 17, 3, TTextAlign::Right}};
        if (itens && itens->Active()) {
            // The names are settled once, before the rows: the approval query's name is tried
            // first, then the counter order's.
            const QString codigo = CampoItemRave(itens, {"procod", "pviprocod"});
            const QString descricao = CampoItemRave(itens, {"prodes", "pviprodes"});
            const QString unidade = CampoItemRave(itens, {"uveun", "pviuveun"});
            const QString unitario = CampoItemRave(itens, {"valorunit", "pvivunit"});
            const QString total = CampoItemRave(itens, {"total", "pvivt"});
            // The price's format follows the field found, matching the two text layouts: four
            // decimals for pvivunit, two for valorunit.
            const QString formatoUnitario = unitario == QLatin1String("pvivunit")
                                                ? QStringLiteral("#,##0.0000")
                                                : QStringLiteral("#,##0.00");
            // NextRow keeps its captures as read-only copies, so the flag lives behind a shared
            // pointer, where the lambda can change it and a copy of the function sees the same
            // state.
            auto primeira = std::make_shared<bool>(true);
            relatorio.NextRow = [=](QStringList &celulas) {
                // The first call goes to the first item and later calls advance before reading.
                // Advancing at the end instead would have to be matched by a First before the
                // report starts.
                if (*primeira) {
                    *primeira = false;
                    itens->First();
                } else {
                    itens->Next();
                }
                // Tested after the move, so an empty dataset ends the rows on the very first call.
                if (itens->Eof())
                    return false;
                celulas = {CampoImpressao(*itens, codigo),
                           CampoImpressao(*itens, descricao),
                           CampoImpressao(*itens, unidade),
                           FormatFloat(formatoUnitario, NumeroImpressao(*itens, unitario)),
                           FloatToStr(NumeroImpressao(*itens, QStringLiteral("pviqtde"))),
                           FormatFloat(QStringLiteral("#,##0.00"), NumeroImpressao(*itens, total))};
                return true;
            };
        } else {
            relatorio.NextRow = [](QStringList &) { return false; };
        }
        // `p` and `campo` are held by reference, which is valid because Execute runs below, while
        // both still exist. Each step moves `y` down: 0.7, five rows of 0.45 and 0.3 add 3.25
        // below the company heading, or 3.7 with the city's row.
        relatorio.PageHeader = [&p, &campo, pv](TReportCanvas &c, double &y) {
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("PEDIDO DE VENDA"));
            y += 0.7;
            c.SetFont(QStringLiteral("Arial"), 9);
            const auto linha = [&c, &y](const QString &esquerda, const QString &direita) {
                c.PrintLeft(1, y, esquerda);
                c.PrintLeft(12, y, direita);
                y += 0.45;
            };
            linha(QStringLiteral("Pedido: ") + campo("pvcod"),
                  QStringLiteral("Data de Lanc: ") +
                      (pv && pv->Active() ? DataImpressao(*pv, QStringLiteral("pvdlanc"))
                                          : QString()));
            linha(QStringLiteral("Vendedor: ") + campo("vendedor"),
                  QStringLiteral("Forma Pag.: ") + p.Parametro(QStringLiteral("FormaPag")));
            linha(QStringLiteral("Tipo Cob: ") + campo("tcdes"),
                  QStringLiteral("Operação: ") + campo("opnfdes"));
            linha(QStringLiteral("Cliente: ") + campo("parcod") + QStringLiteral(" - ") +
                      campo("cliente"),
                  QStringLiteral("CNPJ/CPF: ") + campo("parcnpjcpf"));
            linha(QStringLiteral("Fantasia: ") + campo("parfan"),
                  QStringLiteral("Inscr. Est.: ") + campo("parierg"));
            const QString cidade = p.Parametro(QStringLiteral("Cidade"));
            if (!cidade.isEmpty())
                linha(QStringLiteral("Cidade: ") + cidade, QString());
            y += 0.3;
            // The heading prints in size 9; the font goes back to 8 for what is drawn after it.
            c.SetFont(QStringLiteral("Arial"), 8);
        };
        // The space set aside for the summary has to cover its steps, 0.2 + 0.2 + 0.5 = 0.9; a
        // further line there needs a larger value.
        relatorio.SummaryHeight = 1;
        relatorio.Summary = [pv](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            c.PrintRight(20, y,
                         QStringLiteral("Valor Total: ") +
                             FormatFloat(QStringLiteral("#,##0.00"),
                                         pv && pv->Active()
                                             ? NumeroImpressao(*pv, QStringLiteral("pvvt"))
                                             : 0.0));
            y += 0.5;
            c.SetFont(QStringLiteral("Arial"), 8);
        };
        relatorio.FooterHeight = 0.6;
        // `y` comes by value here, so the footer cannot move the position of the page, unlike the
        // heading and the summary.
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        // Runs last, once the columns and the callbacks are all set.
        relatorio.Execute();
    });
}

void ImprimePedido(const TImpressaoPedido &impressao, QString &tipoImpressora)
{
    // The data is opened before the test below, so that the test judges what will be printed.
    if (impressao.AbreDados)
        impressao.AbreDados();
    if (!impressao.Pedido || !impressao.Pedido->Active() || impressao.Pedido->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    // The choice goes back to the caller through the reference, so passing the same variable next
    // time offers the last answer.
    tipoImpressora = EscolheTipoImpressora(tipoImpressora, impressao.Tela);
    if (impressao.Botao)
        impressao.Botao->SetEnabled(false);
    // Lets the disabled button be drawn before the printing keeps the event loop busy.
    QApplication::processEvents();
    try {
        // Whatever is not exactly MATRICIAL takes the graphic route.
        if (tipoImpressora != QLatin1String("MATRICIAL")) {
            TDMImpressao relatorio;
            TDataSetsRave dataSets{{QStringLiteral("RvQueryPV"), impressao.Pedido},
                                   {QStringLiteral("RvQueryPVI"), impressao.Itens}};
            if (impressao.PedidoTela)
                dataSets.insert(QStringLiteral("RvQueryPVV"), impressao.PedidoTela);
            // Names and values pair up by position: the two fixed ones come first in both lists,
            // then the caller's, whose two lists must have the same length and order.
            relatorio.ExecutarProjetoRave(
                ProjetoPedidoVenda,
                QStringList{QStringLiteral("Data"), QStringLiteral("FormaPag")} +
                    impressao.NomesParametros,
                QStringList{DataExtensoEmpresaRave(), impressao.FormaPagamento} +
                    impressao.ValoresParametros,
                dataSets);
        } else {
            const QString login =
                RetornaValorSQL(QStringLiteral("select usulogin from usu where usufunparcod=:0"),
                                Sessao.CodigoUsuario)
                    .AsString()
                    .trimmed()
                    .toUpper();
            TImpressoraEscolhida saida;
            // Giving up the choice of printer prints nothing and goes on to enable the button
            // again.
            if (EscolheImpressora(saida, login + QStringLiteral(", prepare a impressora:"))) {
                MostraAguarde(1);
                try {
                    // A writer given by the caller wins over the standard text. Without one, Itens
                    // is dereferenced, so the caller must supply it; a null Layout means the
                    // counter order's.
                    if (impressao.EscreveTexto)
                        ImprimePedidoTexto(saida.Porta, impressao.EscreveTexto);
                    else
                        ImprimePedidoTexto(saida.Porta, *impressao.Pedido, *impressao.Itens,
                                           impressao.FormaPagamento,
                                           impressao.Layout ? *impressao.Layout
                                                            : LayoutPedidoVarejo());
                } catch (...) {
                    // The wait window is closed before the exception goes on, so it is gone when
                    // the handler below shows the message.
                    FechaAguarde();
                    throw;
                }
                FechaAguarde();
            }
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Enabled before the message, as this branch returns early. An EAbort, caught first
        // because it is itself an Exception, shows nothing and reaches the enabling at the end.
        if (impressao.Botao)
            impressao.Botao->SetEnabled(true);
        MostraTextoExcecao(e);
        return;
    }
    if (impressao.Botao)
        impressao.Botao->SetEnabled(true);
}
