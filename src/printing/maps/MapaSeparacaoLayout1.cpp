/*
 * Prints the text separation map of one loading in four variants: a heading, the items grouped by
 * address or by order, then optional notes and summary. Each print function pairs a settings
 * record with its class and runs it once; the classes form a chain in which a later layout
 * overrides just what differs. The bodies walk produtos_ from its first row and open a new block
 * when the address or order changes, so rows with equal values must be adjacent. Blocks that must
 * stay whole ask Cabe, break the page if needed and only then add to linha_, and the counters
 * advance even while imprimindo_ is false.
 */
#include "printing/maps/MapaSeparacaoLayout1.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"

namespace {

// On an ESC/P printer SO starts double-width printing, which lasts until DC4 or the end of the
// line. That is why some lines open with SaidaSO and have no SaidaDC4.
const QString SaidaSO = QStringLiteral("\x0e");
const QString SaidaDC4 = QStringLiteral("\x14");
const QString MascaraDecimal = QStringLiteral("#,##0.00");
const QString MascaraInteira = QStringLiteral("#,##0");

// Every column of these layouts is cut to its width unless said otherwise.
QString Cel(const QString &texto, int largura, char alinhamento, bool cortar = true)
{
    return AlinhaTexto(texto, largura, QLatin1Char(alinhamento), cortar);
}

QString Regua(char c, int n)
{
    return RepeteCaractere(QLatin1Char(c), n);
}

QString Brancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// Built on layout 2's settings, so a change there reaches this layout too. The inherited
// GrupoProdutos already groups by the company and pviuvessegcod that f_vv takes; without them the
// SELECT would use ungrouped columns. precomedio is a plain mean of the grouped rows, not weighted
// by quantity: 10.00 and 14.00 give 12.00.
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout1()
{
    TQuadroMapaSeparacao q = QuadroMapaSeparacaoLayout2();
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLayout1");
    // the book's price at 28 days and the average price sold
    q.ColunasProdutos = QStringLiteral(", f_vv(pvipvempparcod, pviprocod, pviuvessegcod, 'LP', 0, "
                                       "0, 4, 5) as preco, sum(pvivvate) / count(pviprocod) as "
                                       "precomedio");
    return q;
}

// The settings from which the other three layouts start. The control string holds a zero byte,
// which QByteArrayLiteral keeps; a QByteArray built from a plain char pointer would stop there and
// lose the rest of the printer set-up.
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout2()
{
    TQuadroMapaSeparacao q;
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLayout2");
    q.Larguras = {12, 7, 12, 10, 60};
    // The five widths add up to 101, and these 30 bring the full rules to 131 positions.
    q.AcrescimoRegua = 30;
    // draft, 10 cpi, condensed, 1/6" lines, no skip over perforation, 66-line page
    q.ControleInicial =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x4f\x1b\x43\x42");
    q.SoCarregamentos = true;
    q.EmpresaDoCarregamento = true;
    // one line per product, packaging and multiplier
    q.GrupoProdutos = QStringLiteral(", pvipvempparcod, pviuvessegcod");
    return q;
}

// Only the routine name differs from layout 2. The reference column and the signatures come from
// TMapaSeparacaoLayout3, so settings and class have to be used together.
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout3()
{
    TQuadroMapaSeparacao q = QuadroMapaSeparacaoLayout2();
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLayout3");
    return q;
}

TQuadroMapaSeparacao QuadroMapaSeparacaoLayout11()
{
    TQuadroMapaSeparacao q = QuadroMapaSeparacaoLayout2();
    q.Rotina = QStringLiteral("ImprimeMapaSeparacaoLayout11");
    // Goes with TMapaSeparacaoLayout11, whose body reads pvcod from the product rows to find where
    // an order ends.
    q.PorPedido = true;
    return q;
}

// The map object is a temporary that lives just for this Executa call, so no counter or total
// passes from one loading to the next.
void ImprimeMapaSeparacaoLayout1(int empresa, int carcod, const QString &impressora, bool avisar)
{
    TMapaSeparacaoLayout1(QuadroMapaSeparacaoLayout1(), empresa, carcod, impressora, avisar)
        .Executa();
}

void ImprimeMapaSeparacaoLayout2(int empresa, int carcod, const QString &impressora, bool avisar)
{
    TMapaSeparacaoLayout2(QuadroMapaSeparacaoLayout2(), empresa, carcod, impressora, avisar)
        .Executa();
}

void ImprimeMapaSeparacaoLayout3(int empresa, int carcod, const QString &impressora, bool avisar)
{
    TMapaSeparacaoLayout3(QuadroMapaSeparacaoLayout3(), empresa, carcod, impressora, avisar)
        .Executa();
}

void ImprimeMapaSeparacaoLayout11(int empresa, int carcod, const QString &impressora, bool avisar)
{
    TMapaSeparacaoLayout11(QuadroMapaSeparacaoLayout11(), empresa, carcod, impressora, avisar)
        .Executa();
}

// ---- layout 1 --------------------------------------------------------------------------------

TMapaSeparacaoLayout1::TMapaSeparacaoLayout1(TQuadroMapaSeparacao quadro, int empresa, int carcod,
                                             QString impressora, bool avisar)
    : TMapaSeparacaoTexto(std::move(quadro), empresa, carcod, {}, std::move(impressora), avisar)
{
}

void TMapaSeparacaoLayout1::SelecionaDados()
{
    TMapaSeparacaoTexto::SelecionaDados();
    // Read for the session's company, not for empresa_. Any value other than exactly "S" leaves
    // the quantities whole.
    fracionado_ = RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where "
                                                 "confempparcod=:0"),
                                  Variant(Sessao.CodigoEmpresa))
                      .AsString() == QLatin1String("S");
}

// Shared by the item lines, the summary counts and the locality counts, so they agree on decimals.
// Layouts 2, 3 and 11 replace it with a fixed whole-number mask, and there fracionado_ has no
// effect on what is printed.
QString TMapaSeparacaoLayout1::MascaraQtde() const
{
    return fracionado_ ? MascaraDecimal : MascaraInteira;
}

// Reads the current row of produtos_, so callers must know that there is one; ImprimeCorpoMapa
// tests Eof before its first use.
QString TMapaSeparacaoLayout1::Campo(const char *nome) const
{
    return produtos_->FieldByName(QString::fromLatin1(nome)).AsString();
}

// With widths 12/7/12/10/60 the plus signs fall in columns 13, 20, 32 and 42, right under the bars
// of the titles. The last run of 87 dashes spans the product and both price columns with their
// bars (60+1+12+1+12+1), which ends the rule at column 129.
QString TMapaSeparacaoLayout1::ReguaItens() const
{
    return QLatin1Char(' ') + Regua('-', w1_ - 1) + QLatin1Char('+') + Regua('-', w2_ - 1) +
           QLatin1Char('+') + Regua('-', w3_ - 1) + QLatin1Char('+') + Regua('-', w4_ - 1) +
           QLatin1Char('+') + Regua('-', w5_ + 27);
}

QString TMapaSeparacaoLayout1::DataMontagem() const
{
    // Without an assembly the date-time is zero.
    const bool sem =
        cabecalho_->IsEmpty() || cabecalho_->FieldByName(QStringLiteral("carsdatahora")).IsNull();
    // The zero of the date-time type, which prints as 30/12/1899 00:00:00.
    const QDateTime montagem =
        sem ? QDateTime(QDate(1899, 12, 30), QTime(0, 0))
            : cabecalho_->FieldByName(QStringLiteral("carsdatahora")).AsDateTime();
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), montagem);
}

// The two cells make 65 characters, which in double width take 130 positions and so fill the 131
// of the rules. The title and user lines keep the same 65 (40+25 and 20+45); widening a cell would
// run past the rule.
QString TMapaSeparacaoLayout1::LinhaPagina() const
{
    return SaidaSO +
           Cel(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina_), 40, 'e') +
           Cel(QStringLiteral("Emissao: ") + data_, 25, 'd');
}

QString TMapaSeparacaoLayout1::LinhaTitulo() const
{
    return SaidaSO + Cel(QStringLiteral("Mapa para separacao de produtos"), 40, 'e') +
           Cel(QStringLiteral("Hora...: ") + hora_, 25, 'd');
}

QString TMapaSeparacaoLayout1::LinhaUsuario() const
{
    return SaidaSO + Cel(QStringLiteral(" "), 20, 'e') +
           Cel(QStringLiteral("Usuario: ") + Sessao.Login.toUpper(), 45, 'd');
}

// Leaves the line counter alone: the caller counts for these lines whether or not they are
// written.
void TMapaSeparacaoLayout1::ImprimeLinhasImpressora()
{
    if (EmArquivo())
        return;
    Escreve(LinhaPagina());
    Escreve(LinhaTitulo());
    Escreve(LinhaUsuario());
    Escreve(Regua('=', LarguraRegua()));
    Escreve(SaidaSO +
            Cel(QStringLiteral("Carregamento : ") + FormatFloat(QStringLiteral("#00000"), carcod_),
                30, 'e') +
            Cel(QStringLiteral("Data : ") + DataMontagem(), 35, 'd') + SaidaDC4);
}

void TMapaSeparacaoLayout1::ImprimeCabecalhoMapa()
{
    // Written once, on the first page; the page and line counters are the body's.
    ImprimeLinhasImpressora();
    Escreve(SaidaSO + Cel(QStringLiteral("Peso Bruto : ") +
                              FormatFloat(MascaraDecimal, pesoBruto_) + QStringLiteral(" Kg"),
                          65, 'e'));
    // The same 5 is added for the file and for the printer, although the lines above depend on the
    // output.
    linha_ += 5;
    if (bl_) {
        // Counted outside the imprimindo_ test, so that a pass that prints nothing still reserves
        // the line; the query runs only when its result is written.
        linha_ += 1;
        if (imprimindo_) {
            // The ordering puts the lowest order, and within it the lowest invoice number, first.
            // The client, order and invoice printed are read by column position, so the SELECT
            // list and the indexes 0 to 3 must change together.
            const Variant bl = RetornaValorSQL(
                QStringLiteral("Select pardes, pvcod, nfnum, nfserie from nf join pv on "
                               "nfpvcarcod = :0 and nfempparcod = :1 and nfpvcarcod = pvcarcod "
                               "and nfempparcod = pvempparcod join par on parcod = nfparcod "
                               "order by pvcod, nfnum"),
                VarArrayOf({carcod_, empresa_}));
            Escreve(
                Cel(QStringLiteral("Cliente: ") + bl[0].AsString() + QStringLiteral("   Pedido: ") +
                        QString::number(bl[1].AsInteger()) + QStringLiteral("   Nota Fiscal: ") +
                        QString::number(bl[2].AsInteger()) + QLatin1Char('-') + bl[3].AsString(),
                    128, 'e'));
        }
    }
    ImprimeRotasMapa();
    Escreve(Cel(QStringLiteral("Veiculo: ") + veiculo_ + QStringLiteral(" - Placa: ") + placa_, 128,
                'e'));
    Escreve(Regua('=', LarguraRegua()));
    // Covers the vehicle line and the rule. The route lines are not in this count, because
    // ImprimeLinhasRotas adds one for each line it writes.
    linha_ += 2;
}

void TMapaSeparacaoLayout1::ImprimeLinhasRotas(const QString &rotas)
{
    // A route line holds 70 positions with its label (and, on a printer, SaidaDC4 after it): the
    // names are wrapped at what is left, so every one prints whole.
    const QString rotulo = QStringLiteral("Rota(s)      : ");
    const int largura = 70 - int(rotulo.size()) - (EmArquivo() ? 0 : 1);
    const QStringList linhas = QuebraTextoLinhas(rotas, largura, true, true);
    for (int i = 0; i < linhas.size(); ++i) {
        // Continuation lines open with as many blanks as the label has characters, so the names
        // stay in one column; a longer label needs more blanks here.
        const QString titulo = i == 0 ? rotulo : Brancos(15);
        // On the printer the label, or its blanks, is double width and SaidaDC4 returns to normal
        // width before the names.
        Escreve(EmArquivo() ? Cel(titulo + linhas.at(i), 70, 'e')
                            : SaidaSO + Cel(titulo + SaidaDC4 + linhas.at(i), 70, 'e'));
        ++linha_;
    }
}

// Callers test Cabe first and add their own lines afterwards: a count added before this call would
// be wiped by the reset. The form feed goes to the printer alone, while the page number advances
// for the file as well.
void TMapaSeparacaoLayout1::QuebraPaginaMapa()
{
    // No page header after the first page.
    if (imprimindo_)
        saida_->ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::SoImpressora);
    ++pagina_;
    linha_ = 0;
}

// The widths are written out here, but ReguaItens and LinhaItem take theirs from w1_ to w5_.
// Changing Larguras therefore moves the rule and the items and leaves these titles behind.
QString TMapaSeparacaoLayout1::TitulosColunas() const
{
    return QLatin1Char(' ') + Cel(QStringLiteral("Qtde Ped."), 11, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("Unid."), 6, 'c') + QLatin1Char('|') +
           Cel(QStringLiteral("Qtde Atend."), 11, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("Cod."), 9, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("Produto"), 60, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("Preco 28dias"), 12, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("PrecoMedio"), 12, 'e') + QLatin1Char('|');
}

// Asks for its four lines at once (address, blank, titles, rule), so that a heading is not split
// between two pages. With three lines left, the whole heading starts the next page.
void TMapaSeparacaoLayout1::ImprimeCabecalhoEndereco()
{
    if (!Cabe(4))
        QuebraPaginaMapa();
    linha_ += 4;
    Escreve(QLatin1Char(' ') + Cel(QStringLiteral("Endereco : ") + enderecoAtual_, 128, 'e'));
    Escreve(QString());
    Escreve(TitulosColunas());
    Escreve(ReguaItens());
}

// Each cell plus its bar takes the same room as in TitulosColunas: the quantity is 10 wide plus "
// |", the prices 11 plus " |", which keeps the bars in columns 13, 20, 32, 42, 103, 116 and 129.
// The cell under "Qtde Atend." is left blank.
QString TMapaSeparacaoLayout1::LinhaItem() const
{
    const auto valor = [this](const char *nome) {
        return FormatFloat(MascaraDecimal,
                           produtos_->FieldByName(QString::fromLatin1(nome)).AsFloat());
    };
    return QLatin1Char(' ') +
           Cel(FormatFloat(MascaraQtde(), produtos_->FieldByName(QStringLiteral("qtde")).AsFloat()),
               w1_ - 2, 'c') +
           QStringLiteral(" |") + Cel(Campo("proun"), w2_ - 1, 'c') + QLatin1Char('|') +
           Cel(QStringLiteral(" "), w3_ - 1, 'e') + QLatin1Char('|') +
           Cel(Campo("procod"), w4_ - 1, 'c') + QLatin1Char('|') + Cel(Campo("prodes"), w5_, 'e') +
           QLatin1Char('|') + Cel(valor("preco"), 11, 'd') + QStringLiteral(" |") +
           Cel(valor("precomedio"), 11, 'd') + QStringLiteral(" |");
}

// Closes the block with the item count and address still held in itensEndereco_ and
// enderecoAtual_, so it must run before they change. The two cells take 41 and 90 positions,
// together the 131 of the rule above them. totalPaginas_ has to be known by the time this line is
// written.
void TMapaSeparacaoLayout1::ImprimeRodapeEndereco()
{
    if (!Cabe(2))
        QuebraPaginaMapa();
    linha_ += 2;
    Escreve(QLatin1Char(' ') + Regua('=', LarguraRegua()));
    Escreve(QLatin1Char(' ') +
            Cel(QString::number(itensEndereco_) + QStringLiteral(" Itens no endereco ") +
                    enderecoAtual_,
                w1_ + w2_ + w3_ + w4_, 'e') +
            Cel(QStringLiteral("Pagina : ") + QString::number(pagina_) + QStringLiteral(" de ") +
                    QString::number(totalPaginas_),
                w5_ + 30, 'd'));
}

// Writes 11 lines and adds nothing to linha_.
void TMapaSeparacaoLayout1::ImprimeQuadroAssinaturas()
{
    const QString dois = Brancos(2);
    Escreve(dois);
    Escreve(QStringLiteral("Qtde. de caixas           :__________"));
    Escreve(dois);
    Escreve(QStringLiteral("Qtde. de caixas devolvidas:__________"));
    for (int i = 0; i < 4; ++i)
        Escreve(dois);
    // The signature lines cover columns 21 to 65 and 76 to 120. The captions below start in
    // columns 31 and 87, which centres them; a new caption length means new blanks.
    Escreve(Brancos(20) + Regua('_', 45) + Brancos(10) + Regua('_', 45));
    Escreve(Brancos(30) + QStringLiteral("Assinatura do estoquista") + Brancos(32) +
            QStringLiteral("Assinatura do motorista") + QLatin1Char(' '));
    Escreve(dois);
}

// Takes one line at a time, so long notes may continue on the next page. It does its own break
// instead of calling QuebraPaginaMapa because here a carriage return and line feed follow the form
// feed.
void TMapaSeparacaoLayout1::ImprimeLinhaObservacao(const QString &linha)
{
    if (!Cabe(1)) {
        if (imprimindo_)
            saida_->ImprimirControle(QByteArrayLiteral("\x0c\r\n"), TModoSaida::SoImpressora);
        ++pagina_;
        linha_ = 0;
    }
    linha_ += 1;
    Escreve(linha);
}

void TMapaSeparacaoLayout1::ImprimeResumoMapa()
{
    // Goes on where the map ended; counts 10 for its 11 lines.
    linha_ += 10;
    Escreve(QString());
    Escreve(QString());
    Escreve(Expandido(QStringLiteral("Resumo :")));
    Escreve(QString());
    // Totals come from the loading's header row; without that row each of them prints as zero
    // instead of reading a field that is not there.
    const auto valor = [this](const char *nome) {
        return cabecalho_->IsEmpty() ? 0.0
                                     : cabecalho_->FieldByName(QString::fromLatin1(nome)).AsFloat();
    };
    // A loading without weight has no value per kilo.
    const double peso = valor("peso");
    // A value of 1500 over a weight of 600 prints 2.50; the test keeps a zero weight from
    // dividing.
    const double valorPorPeso = peso != 0 ? valor("valor") / peso : 0.0;
    // "Qtde Itens" is the number of rows in produtos_, so a product sold in two packagings counts
    // as two, while "Qtde Volumes" prints the running total totalQtde_.
    const std::pair<QString, QString> resumo[] = {
        {QStringLiteral("Paginas:"),
         QStringLiteral("1 a ") + FormatFloat(MascaraInteira, totalPaginas_)},
        {QStringLiteral("Qtde Itens:"), FormatFloat(MascaraQtde(), produtos_->RecordCount())},
        {QStringLiteral("Qtde Volumes:"), FormatFloat(MascaraQtde(), totalQtde_)},
        {QStringLiteral("Valor total:"), FormatFloat(MascaraDecimal, valor("valor"))},
        {QStringLiteral("Peso total:"), FormatFloat(MascaraDecimal, peso)},
        {QStringLiteral("Valor/Peso :"), FormatFloat(MascaraDecimal, valorPorPeso)},
        {QStringLiteral("Volume total:"), FormatFloat(MascaraDecimal, valor("volume"))},
    };
    for (const auto &[rotulo, texto] : resumo)
        Escreve(Cel(rotulo, 20, 'e', false) + Cel(texto, 35, 'd'));
    ImprimeResumoLocalidades();
}

// Must come before the body reads a row. Going back to the first row and clearing the totals lets
// the body run again over the same data; otherwise a second run would find Eof at once and add to
// the old totals.
void TMapaSeparacaoLayout1::IniciaCorpo()
{
    totalQtde_ = 0;
    pagina_ = 1;
    linha_ = 0;
    itensEndereco_ = 0;
    itens_ = 0;
    produtos_->First();
}

// Runs after the last block is closed: notes first, then the summary, which continues from the
// line where they end.
void TMapaSeparacaoLayout1::FinalizaCorpo()
{
    if (observacoes_)
        ImprimeObservacoesMapa();
    if (resumo_) {
        ImprimeResumoMapa();
        // Without the summary the output ends without a form feed.
        if (imprimindo_)
            saida_->ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::SoImpressora);
    }
}

void TMapaSeparacaoLayout1::ImprimeCorpoMapa()
{
    IniciaCorpo();
    // With no rows the address stays empty, and the map still prints its header, one address
    // heading and one footer.
    enderecoAtual_ = produtos_->Eof() ? QString() : Campo("estend");
    ImprimeCabecalhoMapa();
    ImprimeCabecalhoEndereco();
    for (; !produtos_->Eof(); produtos_->Next()) {
        // For addresses A, A, B the heading of A is printed before the loop and the change happens
        // at the third row. With quebraEndereco_ off, all items stay under the first row's
        // address.
        if (quebraEndereco_ && Campo("estend") != enderecoAtual_)
            TrocaEnderecoMapa();
        ImprimeItemMapa();
    }
    // The loop closes an address only when a different one arrives, so the last address gets its
    // footer here.
    ImprimeRodapeEndereco();
    FinalizaCorpo();
}

// ---- layouts 2 and 3 -------------------------------------------------------------------------

QString TMapaSeparacaoLayout2::TitulosColunas() const
{
    // TituloCodigo lets layout 3 change this title alone. It has to be overridden together with
    // CampoCodigo, or the heading would name one code and the items show another.
    return QLatin1Char(' ') + Cel(QStringLiteral("Qtde Ped."), 11, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("Unid."), 6, 'c') + QLatin1Char('|') +
           Cel(QStringLiteral("Qtde Atend."), 11, 'e') + QLatin1Char('|') +
           Cel(TituloCodigo(), 9, 'e') + QLatin1Char('|') +
           Cel(QStringLiteral("Produto"), 60, 'e') + QLatin1Char('|');
}

QString TMapaSeparacaoLayout2::LinhaItem() const
{
    // The same cell widths as the titles above, with the last bar in column 103.
    return QLatin1Char(' ') +
           Cel(FormatFloat(MascaraQtde(), produtos_->FieldByName(QStringLiteral("qtde")).AsFloat()),
               10, 'c') +
           QStringLiteral(" |") + Cel(Campo("proun"), 6, 'c') + QLatin1Char('|') +
           Cel(QStringLiteral(" "), 11, 'e') + QLatin1Char('|') +
           Cel(produtos_->FieldByName(CampoCodigo()).AsString(), 9, 'c') + QLatin1Char('|') +
           Cel(Campo("prodes"), 60, 'e') + QLatin1Char('|');
}

// Called at the end of each address by the inherited body, which is how the signatures come to
// repeat without a body of its own.
void TMapaSeparacaoLayout3::ImprimeRodapeEndereco()
{
    // The boxes and signatures are written but not counted: the footer still counts 2.
    TMapaSeparacaoLayout2::ImprimeRodapeEndereco();
    ImprimeQuadroAssinaturas();
}

// ---- layout 11 -------------------------------------------------------------------------------

void TMapaSeparacaoLayout11::ImprimeLinhasImpressora()
{
    // The page, title and user lines go to the file too; no rule or loading line.
    Escreve(LinhaPagina());
    Escreve(LinhaTitulo());
    Escreve(LinhaUsuario());
}

void TMapaSeparacaoLayout11::ImprimeCabecalhoPedido()
{
    if (!Cabe(4))
        QuebraPaginaMapa();
    linha_ += 4;
    // The page break and the count come before this return, so a pass that prints nothing still
    // breaks in the same places; it merely skips the query and the text.
    if (!imprimindo_)
        return;
    Escreve(Regua('=', LarguraRegua()));
    Escreve(SaidaSO +
            Cel(QStringLiteral("Carregamento : ") + FormatFloat(QStringLiteral("#00000"), carcod_),
                30, 'e') +
            Cel(QStringLiteral("Pedido : ") + QString::number(pedidoAtual_), 50, 'e') +
            Cel(QStringLiteral("Data : ") + DataMontagem(), 35, 'd') + SaidaDC4);
    // The representative and the locality joined left: an order without one keeps the rest.
    const auto pedido = AbreConsultaSQL(
        QStringLiteral(
            "select loccod, locdes, r.parcod as rcacod, r.pardes as rcades, c.parcod "
            "as clicod, c.pardes as clides, c.parfan as clifan from pv left join par r on "
            "pvparcod = r.parcod join par c on pvcliparcod = c.parcod join cli on "
            "cliparcod = pvcliparcod left join loc on loccod = cliloccod where pvcod "
            "= :0 and pvempparcod = :1"),
        VarArrayOf({pedidoAtual_, empresa_}));
    // An order without its row (a loading without items: order 0) prints the labels alone.
    const auto campo = [&pedido](const char *nome) {
        return pedido->IsEmpty() ? QString()
                                 : pedido->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    // Without a row for the order the result is just " - ".
    const auto par = [&campo](const char *codigo, const char *nome) {
        return campo(codigo) + QStringLiteral(" - ") + campo(nome);
    };
    Escreve(Cel(QStringLiteral("Localidade:") + par("loccod", "locdes"), 60, 'e') +
            Cel(QStringLiteral("RCA:    ") + par("rcacod", "rcades"), 50, 'e'));
    // "Cliente:" is padded to the 11 characters of "Localidade:", so both codes start in the same
    // column.
    Escreve(Cel(QStringLiteral("Cliente:   ") + par("clicod", "clides"), 60, 'e') +
            Cel(QStringLiteral("Fantasia: ") + campo("clifan"), 50, 'e'));
    Escreve(Regua('=', LarguraRegua()));
    Escreve(QString());
    Escreve(TitulosColunas());
    Escreve(ReguaItens());
}

// The number is set first because the heading prints it and also uses it to look up the client.
// Nothing closes the previous order, as this layout has one signature block at the end.
void TMapaSeparacaoLayout11::TrocaPedidoMapa()
{
    pedidoAtual_ = produtos_->FieldByName(QStringLiteral("pvcod")).AsInteger();
    ImprimeCabecalhoPedido();
}

// Replaces the address footer: it has no item count or page number, and asks room for just the two
// lines it counts.
void TMapaSeparacaoLayout11::ImprimeRodapeAssinaturas()
{
    if (!Cabe(2))
        QuebraPaginaMapa();
    linha_ += 2;
    Escreve(QLatin1Char(' ') + Regua('=', LarguraRegua()));
    ImprimeQuadroAssinaturas();
}

// Follows the steps of layout 1's body with pvcod as the break value and without looking at
// addresses. For orders 101, 101, 105 one heading is printed before the loop and one at the third
// row; if the rows of an order were not adjacent, its heading would repeat.
void TMapaSeparacaoLayout11::ImprimeCorpoMapa()
{
    IniciaCorpo();
    pedidoAtual_ =
        produtos_->Eof() ? 0 : produtos_->FieldByName(QStringLiteral("pvcod")).AsInteger();
    ImprimeCabecalhoMapa();
    ImprimeCabecalhoPedido();
    for (; !produtos_->Eof(); produtos_->Next()) {
        if (produtos_->FieldByName(QStringLiteral("pvcod")).AsInteger() != pedidoAtual_)
            TrocaPedidoMapa();
        ImprimeItemMapa();
    }
    ImprimeRodapeAssinaturas();
    FinalizaCorpo();
}
