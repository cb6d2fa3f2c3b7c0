/*
 * Turns a selection of invoices into positioned text on a TReportCanvas, driven by a
 * TQuadroNotaGrafica that fixes font, copies, item query and columns. Executa walks the selection;
 * for an invoice it loads the related queries, draws the header with its payment block, then the
 * body with items, totals and observation. The steps share y_, the position on the page, and
 * linhas_, a separate line count that decides the padding of a first copy. Loading has to come
 * before the header, because the header reads the client, order and instalment queries through
 * pointers that start out null.
 */
#include "printing/graphic/NotaGrafica.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/SysUtils.h"
#include "printing/drafts/RascunhoLayout.h"

namespace {

// Inches from the left edge: full rows and rules start at 0.3, the right cell of a two-cell row at
// 5.0.
constexpr double XEsquerda = 0.3;
constexpr double XDireita = 5.0;
const QString Espacos24 = QString(24, QLatin1Char(' '));

// Distinct rows of the invoice's own lines (never a work copy's) with their product; a line of
// quantity 0 prints a unit price of 0,00, a product without packaging rows still prints.
const char *const SqlItensDistintos =
    "select distinct nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, coalesce(nfivt / "
    "nullif(nfiqtde, 0), 0) as vun, nfivt, nfialiqicms, procod, nfippcod, nfigtcfopcod, "
    "nfinfempparcod, proref from nfi left join (select distinct procod, prodes, proref, ssegcod "
    "from vw_produto) p on nfipprocod = procod and ssegcod = nfipuvessegcod where nfinfnum = :0 "
    "and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfinfcod > 0 "
    "Order by prodes";

// Every line (not distinct), described by segment, brand and packaging; the original
// packaging in parentheses when the line was sold in another one.
const char *const SqlItensComposto =
    "select nfipprocod, (case when ((nfi_orig_uvessegcod > 0) and (nfi_orig_uvessegcod <> "
    "nfipuvessegcod)) then (segdes || ' ' || coalesce(marcasdes, '') || ' ' || ssegdes || ' (' "
    "|| coalesce((select ori.ssegdes from sseg ori where ori.ssegcod = nfi_orig_uvessegcod), "
    "'') || ')') else (segdes || ' ' || coalesce(marcasdes, '') || ' ' || ssegdes) end) as "
    "prodes, nfigtcst, nfipuveun, nfiqtde, coalesce(nfivt / nullif(nfiqtde, 0), 0) as vun, "
    "nfivt, nfialiqicms, procod, nfippcod, nfigtcfopcod, nfinfempparcod, proref from nfi join "
    "pro on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and "
    "nfinfcod > 0 and nfipprocod = procod join seg on segcod = prosegcod join sseg on ssegcod = "
    "nfipuvessegcod left join marcas on marcascod = promarcascod Order by prodes, nfiseq";

// LarguraTitulo stays 0 here, so the title is padded to the cell's width unless the caller sets it
// afterwards.
TColunaNotaGrafica Coluna(const QString &titulo, double x, const QString &campo, int largura,
                          char alinhamento = 'e', const QString &mascara = QString())
{
    TColunaNotaGrafica c;
    c.Titulo = titulo;
    c.X = x;
    c.Campo = campo;
    c.Largura = largura;
    c.Alinhamento = QLatin1Char(alinhamento);
    c.Mascara = mascara;
    return c;
}

// The columns of the form: description width, the unit, code and reference cells (no
// reference: x below 0) and their titles, and the unit price title.
QList<TColunaNotaGrafica> Colunas(int larguraDescricao, double xUnidade, double xCodigo,
                                  const QString &tituloCodigo, double xReferencia,
                                  const QString &tituloReferencia, const QString &tituloUnitario)
{
    const QString valor = QStringLiteral("#,##0.00");
    QList<TColunaNotaGrafica> c;
    // The order of this list is the drawing order of titles and cells, and the last entry is the
    // one that ends an item row in ImprimeItemNotaGrafica.
    c << Coluna(QStringLiteral("QTD"), 0.3, QStringLiteral("nfiqtde"), 5, 'e',
                QStringLiteral("#,##0"));
    TColunaNotaGrafica descricao =
        Coluna(QStringLiteral("DESCRICAO"), 0.7, QStringLiteral("prodes"), larguraDescricao);
    // The title keeps 44 characters while the cells take 42, 44 or 50, depending on the form.
    descricao.LarguraTitulo = 44;
    c << descricao;
    c << Coluna(QStringLiteral("UN"), xUnidade, QStringLiteral("nfipuveun"), 4);
    c << Coluna(tituloCodigo, xCodigo, QStringLiteral("procod"), 12);
    // A negative x leaves the column out: with -1 the form has seven columns instead of eight.
    if (xReferencia >= 0)
        c << Coluna(tituloReferencia, xReferencia, QStringLiteral("proref"), 12);
    c << Coluna(tituloUnitario, 5.8, QStringLiteral("vun"), 10, 'd', valor);
    c << Coluna(QStringLiteral("PR.TOTAL"), 6.7, QStringLiteral("nfivt"), 10, 'd', valor);
    c << Coluna(QStringLiteral("CFOP"), 7.6, QStringLiteral("nfigtcfopcod"), 10);
    return c;
}

// The variants of layouts 41 and 42: Verdana 10, rules to 8.2, one copy, no padding.
TQuadroNotaGrafica QuadroVariante(int larguraIgual, const char *sqlItens,
                                  QList<TColunaNotaGrafica> colunas)
{
    TQuadroNotaGrafica q;
    q.TamanhoFonte = 10;
    q.FimRegra = 8.2;
    q.DuasVias = false;
    q.LarguraIgual = larguraIgual;
    q.SqlItens = QString::fromLatin1(sqlItens);
    q.Colunas = std::move(colunas);
    return q;
}

// A null date gives an empty text, so its label or cell prints without a date.
QString Data(const TField &campo)
{
    return campo.IsNull() ? QString()
                          : FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo.AsDateTime());
}

} // namespace

TQuadroNotaGrafica QuadroNotaGrafica39()
{
    // The struct's defaults stay in force here: font size 7, rules to 8.0, two copies and 96 equal
    // signs. Lines of one invoice that agree in all selected columns come back as one row, so they
    // print and count as one item.
    TQuadroNotaGrafica q;
    q.SqlItens = QString::fromLatin1(SqlItensDistintos);
    q.Colunas = Colunas(44, 3.5, 3.9, QStringLiteral("CODIGO"), 4.6, QStringLiteral("REFERENCIA"),
                        QStringLiteral("PR.UNIT"));
    return q;
}

TQuadroNotaGrafica QuadroNotaGraficaGalmeron()
{
    return QuadroVariante(70, SqlItensDistintos,
                          Colunas(42, 4.3, 4.7, QStringLiteral("COD"), 5.2, QStringLiteral("REF"),
                                  QStringLiteral("PR.UNITA")));
}

TQuadroNotaGrafica QuadroNotaGraficaSarvinel()
{
    // Without a reference column the description can take 50 characters, room for the longer text
    // built by SqlItensComposto. Repeated lines print one by one, because that query is not
    // distinct.
    return QuadroVariante(
        90, SqlItensComposto,
        Colunas(50, 4.5, 5.0, QStringLiteral("CODIGO"), -1, QString(), QStringLiteral("PR.UNIT")));
}

// The frame is moved into the object, but the canvas is kept as a reference and has to outlive it.
TNotaGrafica::TNotaGrafica(TQuadroNotaGrafica quadro, TReportCanvas &canvas)
    : quadro_(std::move(quadro)), canvas_(canvas)
{
}

// Defined here, where TQuery is a complete type: the header declares it forward, and the
// unique_ptr members need the full type to delete their queries.
TNotaGrafica::~TNotaGrafica() = default;

QString TNotaGrafica::Campo(TDataSet &conjunto, const char *nome) const
{
    return conjunto.FieldByName(QString::fromLatin1(nome)).AsString();
}

double TNotaGrafica::LinhaAltura() const
{
    return canvas_.LineHeight();
}

void TNotaGrafica::Executa(TDataSet &selecao)
{
    // Kept as a pointer for the whole run: the steps read the current invoice from the selection's
    // cursor, so they must not move it; Executa does that.
    selecao_ = &selecao;
    abastecimento_ = UsaAbastecimento(Sessao.CodigoEmpresa);
    canvas_.SetFont(QStringLiteral("verdana"), quadro_.TamanhoFonte);
    selecao.First();
    if (selecao.Eof())
        return;
    CarregaDadosNotaGrafica();
    ImprimeCabecalhoNotaGrafica(true);
    while (!selecao.Eof()) {
        ImprimeCorpoNotaGrafica();
        if (quadro_.DuasVias) {
            // the second copy right below the first, padded one
            ImprimeCabecalhoNotaGrafica(false);
            ImprimeCorpoNotaGrafica();
        }
        selecao.Next();
        // Leaving here keeps the last invoice from being followed by a closing rule and a page
        // that holds nothing but a header.
        if (selecao.Eof())
            break;
        // the next invoice from a new page; its first copy is padded as the first one's
        linhas_ = 0;
        // The cursor already stands on the next invoice and NovaPaginaNotaGrafica draws its
        // header, so the data must change before the page does.
        CarregaDadosNotaGrafica();
        NovaPaginaNotaGrafica();
    }
}

// Draws one cell at the current height. With quebra false y_ stays, so the next call writes on the
// same row. linhas_ is not touched here; callers add to it themselves.
void TNotaGrafica::ImprimeLinhaNotaGrafica(const QString &texto, bool quebra, double x)
{
    ImprimeTextoRelatorio(canvas_, texto, QStringLiteral("verdana"), y_, x, quadro_.TamanhoFonte, 0,
                          false, QLatin1Char('e'), Qt::white);
    if (quebra)
        y_ += LinhaAltura();
}

void TNotaGrafica::TracaLinhaNotaGrafica()
{
    // pen 2: two dots of a 96 dpi device
    canvas_.SetPen(canvas_.FromMm(2 * 25.4 / 96), Qt::black);
    canvas_.Line(XEsquerda, y_, quadro_.FimRegra, y_);
    // The rule takes up a full text line in height and in the count, so callers add nothing for
    // it.
    y_ += LinhaAltura();
    linhas_ += 1;
}

void TNotaGrafica::NovaPaginaNotaGrafica()
{
    // The rule belongs to the page being left: it uses the old y_, which the header then resets to
    // 0.5 on the new page.
    TracaLinhaNotaGrafica();
    canvas_.NewPage();
    ImprimeCabecalhoNotaGrafica(true);
}

// Fills what header and body read for the current invoice. It runs before the header and again at
// the start of a body, three times for an invoice in two copies. The repeat is needed because
// drawing the observation empties observacao_.
void TNotaGrafica::CarregaDadosNotaGrafica()
{
    TDataSet &nf = *selecao_;
    const int parceiro = nf.FieldByName(QStringLiteral("nfparcod")).AsInteger();
    // Number, series, partner and company must keep this order to match parameters :0 to :3; the
    // same key serves the instalment, item, order and observation statements.
    const Variant chave =
        VarArrayOf({nf.FieldByName(QStringLiteral("nfnum")).AsInteger(), Campo(nf, "nfserie"),
                    parceiro, nf.FieldByName(QStringLiteral("nfempparcod")).AsInteger()});
    // the draft frame's reads of an invoice: client with locality, instalments, first order of
    // the items with its seller and guarantor, and that order's observation
    const TQuadroRascunho consultas = QuadroRascunho(TDescricaoLayout(), 0, 0);
    // Consecutive invoices of the same partner reuse the open client query. The null test covers
    // the first load, when nothing has been opened yet.
    if (!cliente_ || clienteAberto_ != parceiro) {
        cliente_ = AbreConsultaSQL(consultas.SqlCliente, Variant(parceiro));
        clienteAberto_ = parceiro;
    }
    parcelas_ = AbreConsultaSQL(consultas.SqlParcelas, chave);
    itens_ = AbreConsultaSQL(quadro_.SqlItens, chave);
    pedido_ = AbreConsultaSQL(SqlPedidoItensRascunho(), chave);
    const QString obs = RetornaValorSQL(SqlObservacaoItensRascunho(), chave).AsString();
    observacao_ = QuebraTextoLinhas(obs, 80, true, false);

    // The two columns come back as an array in the order selected: [0] is opnfsta, from which the
    // digit is derived, and [1] the description.
    const Variant operacao =
        RetornaValorSQL(QStringLiteral("Select opnfsta,opnfdes from opnf where opnfcod=:0"),
                        Variant(nf.FieldByName(QStringLiteral("nfopnfcod")).AsInteger()));
    digito_ = DigitoOperacao(operacao[0].AsString());
    if (digito_.isEmpty())
        digito_ = QStringLiteral("0");
    operacao_ = operacao[1].AsString();
    localidade_ = Campo(*cliente_, "loccod") + QStringLiteral(" - ") + Campo(*cliente_, "locdes");
    // Stays empty when the client query has no row; the header still gives it a row whenever
    // abastecimento_ is set.
    responsavel_ =
        abastecimento_ && !cliente_->IsEmpty() ? ResponsavelAbastecimento(*cliente_) : QString();
}

void TNotaGrafica::ImprimeCabecalhoNotaGrafica(bool novaPagina)
{
    // A new page starts at 0.5 inch; otherwise the header goes on from the current y_, which puts
    // the second copy below the first.
    if (novaPagina)
        y_ = 0.5;
    TDataSet &nf = *selecao_;
    TQuery &cli = *cliente_;
    TQuery &pv = *pedido_;
    const auto linha = [this](const QString &texto) {
        ImprimeLinhaNotaGrafica(texto, true, XEsquerda);
    };
    // One row of two cells: the left one leaves y_ alone and the right one moves it on.
    const auto par = [this](const QString &esquerda, const QString &direita) {
        ImprimeLinhaNotaGrafica(esquerda, false, XEsquerda);
        ImprimeLinhaNotaGrafica(direita, true, XDireita);
    };
    // Cells of 25, 25 and 45 characters in one text. The masks pad with zeros, so order 123 prints
    // as 0000123 and invoice 45 as 000045.
    linha(AlinhaTexto(QStringLiteral("PEDIDO: ") +
                          FormatFloat(QStringLiteral("0000000"),
                                      pv.FieldByName(QStringLiteral("pvcod")).AsFloat()),
                      25, 'e', true) +
          AlinhaTexto(QStringLiteral("CONTROLE: ") +
                          FormatFloat(QStringLiteral("000000"),
                                      nf.FieldByName(QStringLiteral("nfnum")).AsFloat()),
                      25, 'e', true) +
          AlinhaTexto(QStringLiteral("OPERACAO : ") + digito_ + QLatin1Char(' ') + operacao_, 45,
                      'e', true));
    linha(Espacos24);
    linha(AlinhaTexto(QStringLiteral("DATA DE EMISSAO: ") +
                          Data(nf.FieldByName(QStringLiteral("nfdemi"))),
                      30, 'e', true) +
          AlinhaTexto(QStringLiteral("CARREGAMENTO: ") +
                          FormatFloat(QStringLiteral("#0000"),
                                      nf.FieldByName(QStringLiteral("nfpvcarcod")).AsFloat()),
                      30, 'e', true) +
          AlinhaTexto(QStringLiteral("PESO : ") +
                          FormatFloat(QStringLiteral("#,##0.00"),
                                      nf.FieldByName(QStringLiteral("nfpesob")).AsFloat()),
                      25, 'd', true));
    linha(Espacos24);
    linha(AlinhaTexto(QStringLiteral("VENDEDOR: ") + Campo(pv, "pvrcaparcod") +
                          QStringLiteral(" - ") + Campo(pv, "pardes"),
                      80, 'e', true));
    linha(Espacos24);
    // The client cell has false as its last argument, as the column titles do, so a long name is
    // not cut at 50 characters.
    par(AlinhaTexto(QStringLiteral("CLIENTE: ") +
                        FormatFloat(QStringLiteral("#0000"),
                                    cli.FieldByName(QStringLiteral("cliparcod")).AsFloat()) +
                        QStringLiteral(" - ") + Campo(cli, "pardes"),
                    50, 'e', false),
        AlinhaTexto(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCPFCNPJ(Campo(cli, "parcnpjcpf")),
                    50, 'e', true));
    par(AlinhaTexto(QStringLiteral("NOME FANTASIA: ") + Campo(cli, "parfan"), 50, 'e', true),
        AlinhaTexto(QStringLiteral("I.E.: ") + Campo(cli, "parierg"), 30, 'e', true));
    // linhas_ grows by fixed amounts, 10 here and 6 after the address block. LinhasPrimeiraVia is
    // measured in this count, so changing these amounts shifts where the second copy begins.
    linhas_ += 10;
    // 0 means no guarantor, and the row is left out.
    const int avalista = pv.FieldByName(QStringLiteral("pvavalparcod")).AsInteger();
    if (avalista != 0)
        linha(AlinhaTexto(QStringLiteral("Avalista: ") + Campo(pv, "avalpardes") +
                              QStringLiteral(" - ") + Campo(pv, "avalparcnpjcpf") +
                              QStringLiteral("  codigo: ") + QString::number(avalista),
                          80, 'e', true));
    linha(AlinhaTexto(QStringLiteral("ENDERECO: ") + Campo(cli, "cliruaent") + QLatin1Char(' ') +
                          Campo(cli, "clibaient"),
                      80, 'e', true));
    par(AlinhaTexto(QStringLiteral("CIDADE: ") + Campo(cli, "mundes") + QLatin1Char('-') +
                        Campo(cli, "munufsigla"),
                    80, 'e', true),
        AlinhaTexto(QStringLiteral(" CEP: ") + Campo(cli, "clicepent"), 30, 'e', true));
    par(AlinhaTexto(QStringLiteral("FONE: ") + Campo(cli, "clifoneent"), 80, 'e', true),
        AlinhaTexto(QStringLiteral("LOCALIDADE: ") + localidade_, 80, 'e', true));
    linha(Espacos24);
    linhas_ += 6;
    if (abastecimento_) {
        linha(AlinhaTexto(responsavel_, 80, 'e', true));
        linhas_ += 1;
    }
    ImprimeCondicaoPagamentoGrafica();
    // The titles share one row: no call breaks the line, so y_ is moved once after the loop. The 2
    // added to the count covers this row and the blank one below it.
    for (const TColunaNotaGrafica &coluna : quadro_.Colunas)
        ImprimeLinhaNotaGrafica(
            AlinhaTexto(coluna.Titulo,
                        coluna.LarguraTitulo > 0 ? coluna.LarguraTitulo : coluna.Largura, 'e',
                        false),
            false, coluna.X);
    y_ += LinhaAltura();
    linhas_ += 2;
    ImprimeLinhaNotaGrafica(QStringLiteral(" "), true, 0.15);
}

void TNotaGrafica::ImprimeCondicaoPagamentoGrafica()
{
    TQuery &parcelas = *parcelas_;
    // A page break redraws the header from the query already open, which an earlier pass may have
    // left at its end, so it has to be rewound.
    parcelas.First();
    // tcdes is looked up from the first instalment alone; without instalments it is empty and the
    // row shows ppdes after the dash.
    const QString tcdes =
        parcelas.Eof()
            ? QString()
            : RetornaValorSQL(
                  QStringLiteral("Select tcdes from tc where tccod=:0"),
                  Variant(parcelas.FieldByName(QStringLiteral("cprpgtccod")).AsInteger()))
                  .AsString();
    const QString ppdes =
        RetornaValorSQL(QStringLiteral("select ppdes from pp where ppcod=:0"),
                        Variant(selecao_->FieldByName(QStringLiteral("nfppcod")).AsInteger()))
            .AsString();
    ImprimeLinhaNotaGrafica(
        AlinhaTexto(QStringLiteral("COND. PAGAMENTO : ") + tcdes + QStringLiteral(" - ") + ppdes,
                    80, 'e', true),
        true, XEsquerda);
    linhas_ += 1;
    TracaLinhaNotaGrafica();
    if (parcelas.Eof())
        return;
    QString linha;
    int celulas = 0;
    for (; !parcelas.Eof(); parcelas.Next()) {
        FormataParcelaNotaGrafica(linha, celulas);
        // Four cells fill a row. Five instalments give a row of four and a row of one; eight give
        // two full rows and then the empty pending row, three in the count.
        if (celulas == 4) {
            ImprimeLinhaNotaGrafica(linha, true, XEsquerda);
            linhas_ += 1;
            linha.clear();
            celulas = 0;
        }
    }
    // the pending row, even empty
    ImprimeLinhaNotaGrafica(linha, true, XEsquerda);
    linhas_ += 1;
    TracaLinhaNotaGrafica();
}

// Appends the current instalment to the row being built; the caller owns linha and celulas and
// resets both after printing a full row. A cell takes 9 + 11 + 8 = 28 characters and the
// separating space is left out at the start of a row, so four cells make 115.
void TNotaGrafica::FormataParcelaNotaGrafica(QString &linha, int &celulas)
{
    TQuery &p = *parcelas_;
    if (!linha.isEmpty())
        linha += QLatin1Char(' ');
    linha += AlinhaTexto(Campo(p, "cprpgcprcod") + QLatin1Char('-') + Campo(p, "cprpgcod"), 9, 'e',
                         true) +
             AlinhaTexto(Data(p.FieldByName(QStringLiteral("cprpgdvenc"))), 11, 'e', true) +
             AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00"),
                                     p.FieldByName(QStringLiteral("cprpgv")).AsFloat()) +
                             QStringLiteral(" |"),
                         8, 'e', true);
    ++celulas;
}

void TNotaGrafica::ImprimeCorpoNotaGrafica()
{
    // Reloading reopens the items and refills observacao_, so the second copy carries the same
    // text as the first.
    CarregaDadosNotaGrafica();
    itensNota_ = 0;
    itensPagina_ = 0;
    for (itens_->First(); !itens_->Eof(); itens_->Next()) {
        // Tested before drawing, so a page is added only when another item follows: 40 items cause
        // no break, the 41st does.
        if (itensPagina_ == ItensPorPagina) {
            TracaLinhaNotaGrafica();
            // The header drawn here reads the client, order and instalment queries but not itens_.
            // Reloading the data at this point would reopen the items and start the loop over from
            // the first.
            NovaPaginaNotaGrafica();
            itensPagina_ = 0;
        }
        ImprimeItemNotaGrafica();
    }
    ImprimeTotaisNotaGrafica();
}

void TNotaGrafica::ImprimeItemNotaGrafica()
{
    // The last column alone breaks the line, which keeps the cells on one row. A column with a
    // mask goes through FormatFloat, the others print their text. The item query must return a
    // column under the name in Campo.
    for (int i = 0; i < quadro_.Colunas.size(); ++i) {
        const TColunaNotaGrafica &coluna = quadro_.Colunas.at(i);
        const TField &campo = itens_->FieldByName(coluna.Campo);
        const QString texto = coluna.Mascara.isEmpty()
                                  ? campo.AsString()
                                  : FormatFloat(coluna.Mascara, campo.AsFloat());
        ImprimeLinhaNotaGrafica(AlinhaTexto(texto, coluna.Largura, coluna.Alinhamento, true),
                                i == quadro_.Colunas.size() - 1, coluna.X);
    }
    ++itensNota_;
    ++itensPagina_;
    linhas_ += 1;
}

void TNotaGrafica::ImprimeTotaisNotaGrafica()
{
    ImprimeLinhaNotaGrafica(QString(quadro_.LarguraIgual, QLatin1Char('=')), true, XEsquerda);
    // Count and total share a row. The count is what ImprimeItemNotaGrafica drew for this copy
    // across its pages, while the total is the invoice's nfvc and is not summed from the items.
    ImprimeLinhaNotaGrafica(AlinhaTexto(QStringLiteral("QTDE DE ITENS: ") +
                                            FormatFloat(QStringLiteral("0000"), itensNota_),
                                        20, 'e', true),
                            false, XEsquerda);
    ImprimeLinhaNotaGrafica(
        AlinhaTexto(QStringLiteral("VALOR TOTAL: ") +
                        FormatFloat(QStringLiteral("#,##0.00"),
                                    selecao_->FieldByName(QStringLiteral("nfvc")).AsFloat()),
                    34, 'd', true),
        true, 5.7);
    linhas_ += 2;
    ImprimeObservacaoNotaGrafica();
    if (!quadro_.DuasVias)
        return;
    const QString vazia(100, QLatin1Char(' '));
    // A first copy that ends at count 45 gets 7 blank rows. The count is not reset between copies,
    // so the second one starts at 52 or more and this loop adds nothing to it.
    while (linhas_ < LinhasPrimeiraVia) {
        ImprimeLinhaNotaGrafica(vazia, true, XEsquerda);
        linhas_ += 1;
    }
}

void TNotaGrafica::ImprimeObservacaoNotaGrafica()
{
    for (const QString &texto :
         {QStringLiteral(" "), QStringLiteral(" Observacao:"), QStringLiteral(" ")})
        ImprimeLinhaNotaGrafica(texto, true, XEsquerda);
    linhas_ += 3;
    // takeFirst consumes the list, so a second call without a reload would print the heading
    // alone.
    while (!observacao_.isEmpty()) {
        ImprimeLinhaNotaGrafica(observacao_.takeFirst(), true, XEsquerda);
        linhas_ += 1;
    }
}
