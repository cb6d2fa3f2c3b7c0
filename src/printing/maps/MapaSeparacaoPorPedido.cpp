/*
 * Prints the separation maps of layouts 02, 03 and 04 on a matrix printer. The entry points ask
 * for the printer first and return when no port comes back, then turn the loadings or orders they
 * were given into one SQL condition. Layouts 02 and 03 share a class that prints order by order,
 * and a line counter kept by hand decides its page breaks. Layout 04 merges the lines of the
 * selected orders into one product list, leaves paging to the print engine and puts the orders
 * themselves at the end. All three read their product lines through the same query, whose sort
 * order the address headings rely on.
 */
#include "printing/maps/MapaSeparacaoPorPedido.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "sales/ParecerDesconto.h"

#include <QDateTime>

namespace {

// The ESC/P code for double width, which lasts until the end of the line; each header line that
// wants it has to carry it again.
const QString SOPedido = QStringLiteral("\x0e");

QString Col(const QString &texto, int largura, char alinhamento, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char(alinhamento), cortar);
}

QString Rep(char c, int n)
{
    return RepeteCaractere(QLatin1Char(c), n);
}

// The orders of the map: of the loadings when there are any, else the orders listed.
struct TSelecaoPedidos
{
    // Says which column the codes in Lista belong to, so the two must be set together: a loading's
    // code compared with pvcod would pick an unrelated order.
    bool PorCarregamento = false;
    QString Lista;

    // Builds the filter on pv around the caller's placeholder: ":1" with an order list gives
    // "pvcod = any (cast(:1 as integer[]))". The caller must bind Lista to that same placeholder.
    QString Condicao(const QString &parametro) const
    {
        return (PorCarregamento ? QStringLiteral("pvcarcod") : QStringLiteral("pvcod")) +
               QStringLiteral(" = any (cast(") + parametro + QStringLiteral(" as integer[]))");
    }
};

// Loadings win over orders. With loadings {152} and orders {10, 11} the map covers the orders of
// loading 152, and 10 and 11 are ignored.
TSelecaoPedidos Selecao(const std::vector<int> &carregamentos, const std::vector<int> &pedidos)
{
    return carregamentos.empty() ? TSelecaoPedidos{false, ListaInteirosSQL(pedidos)}
                                 : TSelecaoPedidos{true, ListaInteirosSQL(carregamentos)};
}

// Creates the output without starting it, so that a layout can still set its initial codes. The
// caller owns the result and has to call Iniciar before printing and Finalizar after it.
std::unique_ptr<TImpressaoMatricial> AbreSaida(const QString &porta)
{
    auto saida = std::make_unique<TImpressaoMatricial>(
        porta, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("MapPedido.txt")));
    return saida;
}

// Only an exact "S" turns the break on; any other text, a lower case "s" included, leaves the
// products in plain description order.
bool QuebraEndereco()
{
    return RetornaValorSQL(
               QStringLiteral("select confquebraend from conf where confempparcod = :0"),
               Variant(Sessao.CodigoEmpresa))
               .AsString() == QLatin1String("S");
}

// The product lines of an order (or of the orders of a list), by address when the company
// breaks by address. `condicao` selects the lines over :0 and :1.
QString SqlItensPedido(const QString &condicao, bool quebra)
{
    // The address must lead the sort when `quebra` is true, because the callers print a heading
    // whenever it changes from one line to the next; unsorted lines would repeat headings. A
    // multiplier of 0 gives a null unit price instead of a division error. "(FRACIONADO)" appears
    // when the two packagings differ, as with 12 against 1; a null on either side leaves it out.
    // The joins are inner, so a line whose product has no est row for the order's company is not
    // returned.
    return QStringLiteral(
               "select estendresumido, pviprocod, cast(pro.prodes || ' ' || coalesce(pviuvedes, "
               "'') as varchar(254)) as prodes, pviqtde, pviqtdeate, proref, pviuveun, pvivlven, "
               "pvivlven / nullif(pviuvemult, 0) as vlunit, cast(case when proembmaster <> "
               "pviuvemult then '(FRACIONADO)' else null end as varchar(14)) as fr from pvi join "
               "pro on procod = pviprocod and ") +
           condicao +
           QStringLiteral(" join uve_base on uvecod = pviuvecod join est on estprocod = procod "
                          "and estempparcod = pvipvempparcod order by ") +
           (quebra ? QStringLiteral("estendresumido, prodes") : QStringLiteral("prodes")) +
           // one product on several orders: order and line keep the page the same on every run
           QStringLiteral(", pvipvcod, pviseq");
}

// Layouts 02 and 03: one block per order, counted by the layout's own line counter.
class TMapaPorPedido
{
public:
    // `romaneio` false gives layout 02, true gives layout 03. The output is kept by reference and
    // has to outlive this object.
    TMapaPorPedido(bool romaneio, TImpressaoMatricial &saida) : romaneio_(romaneio), saida_(saida)
    {
    }

    // Fills the fields that the other methods read (time, address break, company, orders) and then
    // walks the orders. Each order starts with its own page header and ends with a form feed, so
    // two orders do not share a sheet.
    void Imprime(const TSelecaoPedidos &selecao)
    {
        // Read once, so that every page of the run shows the same date and time.
        const QDateTime agora = DataHoraServidor();
        data_ = FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora);
        hora_ = FormatDateTime(QStringLiteral("hh:mm:ss"), agora);
        // The same value chooses the sort of the product lines, the headings and the page limit,
        // so it is read once for the whole run.
        quebra_ = QuebraEndereco();
        // The name is used just in the receipt text of layout 03's footer; for layout 02 it stays
        // empty.
        if (romaneio_)
            empresa_ = RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                       Variant(Sessao.CodigoEmpresa))
                           .AsString();
        // The orders of the current company only (another company's order of the same code
        // stays out); an order without representative, locality or route still prints.
        pedidos_ = AbreConsultaSQL(
            QStringLiteral(
                "select pvcod, pvcadhorario, count(pviprocod) as pvqtdetitensate, pvplpgcod, "
                "plpgdes, plpgnumparc, opnfcod, opnfdes, pvcliparcod, cliente.pardes as "
                "cli_pardes, cliente.parfan as cli_parfan, cliente.parcnpjcpf as cli_parcnpjcpf, "
                "cliente.parierg as cli_parierg, cliente.parfone as cli_parfone, cliente.parrua "
                "as cli_parrua, cliente.parbai as cli_parbai, cliente.parcep as cli_parcep, "
                "mundes, munufsigla, pvrcaparcod, rca.pardes as rca_pardes, rca.parfone as "
                "rca_parfone, rotacod, rotades, locseq, pvvltotal, pvvltotalate, cast(pvobsped "
                "as varchar(254)) as pvobsped, pvempparcod, cliruaent, clibaient, loccod, "
                "locdes, pvcarcod from pv join opnf on opnfcod = pvopnfcod join pvi on pvipvcod "
                "= pvcod and pvipvempparcod = pvempparcod left join plpg on plpgcod = pvplpgcod "
                "join cli on cliparcod = pvcliparcod join par cliente on cliente.parcod = "
                "pvcliparcod left join par rca on rca.parcod = pvrcaparcod left join mun on "
                "muncod = climuncodent left join loc on cliloccod = loccod left join rota on "
                "locrotacod = rotacod where pvempparcod = :0 and ") +
                selecao.Condicao(QStringLiteral(":1")) +
                QStringLiteral(
                    " group by pvcod, pvcadhorario, pvplpgcod, plpgdes, plpgnumparc, opnfcod, "
                    "opnfdes, pvcliparcod, cliente.pardes, cliente.parfan, cliente.parcnpjcpf, "
                    "cliente.parierg, cliente.parfone, cliente.parrua, cliente.parbai, "
                    "cliente.parcep, mundes, munufsigla, pvrcaparcod, rca.pardes, rca.parfone, "
                    "rotacod, rotades, locseq, pvvltotal, pvvltotalate, pvobsped, pvempparcod, "
                    "cliruaent, clibaient, loccod, locdes, pvcarcod order by pvcod"),
            VarArrayOf({Sessao.CodigoEmpresa, selecao.Lista}));
        // An order without item lines, client or operation is dropped by the query's inner joins
        // and gets no page, not even an empty one.
        for (pedidos_->First(); !pedidos_->Eof(); pedidos_->Next()) {
            ImprimeCabecalho();
            ImprimeCorpoPedido();
            // the end of an order: also in the file
            saida_.ImprimirControle(QByteArrayLiteral("\x0c"), TModoSaida::Ambos);
        }
    }

private:
    // Reads from the order the cursor stands on, so it is valid only inside the loop of Imprime.
    QString Campo(const char *nome) const
    {
        return pedidos_->FieldByName(QString::fromLatin1(nome)).AsString();
    }
    double Valor(const char *nome) const
    {
        return pedidos_->FieldByName(QString::fromLatin1(nome)).AsFloat();
    }
    // Writes a line without moving linha_. Whoever prints a line that should count towards the
    // page break has to add it to the counter.
    void Linha(const QString &texto = QString()) { saida_.ImprimirLinha(texto); }
    // A page break of the layout: layout 02's form feeds go into the file as well.
    void QuebraPagina()
    {
        // With layout 03 a break in the middle of an order goes to the printer alone, and the file
        // gets just the form feed that Imprime sends after each order.
        saida_.ImprimirControle(QByteArrayLiteral("\x0c"),
                                romaneio_ ? TModoSaida::SoImpressora : TModoSaida::Ambos);
        // Restarts linha_ at 4, so callers add their own lines after the break, not before it. The
        // order's block is not repeated here; ImprimeCorpoPedido does that itself, while the
        // footers go on below the bare header.
        ImprimeCabecalho();
    }

    void ImprimeCabecalho()
    {
        // The page number runs on from one order to the next; it does not restart with each order.
        ++pagina_;
        linha_ = 4;
        // In a file the width code would be a stray control character in the text, so it is left
        // out.
        const QString so = saida_.EmArquivo() ? QString() : SOPedido;
        if (romaneio_) {
            Linha(so + Col(QStringLiteral("ROMANEIO DE ENTREGA E SEPARAÇÃO"), 80, 'c'));
            Linha();
            return;
        }
        // The fields add up to 34 + 15 + 9 + 10 = 68 characters, which take 136 columns in double
        // width and so fit the 137 of the rule below. The next two lines also add up to 68;
        // widening a field means narrowing another.
        Linha(so + Col(RetornaNomeEmpresa(), 34, 'e') +
              Col(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina_), 15,
                  'd') +
              QStringLiteral(" Emissao:") + Col(data_, 10, 'd'));
        Linha(so + Col(QStringLiteral("Mapa para separacao de produtos"), 44, 'e') +
              Col(QStringLiteral("Hora...:"), 14, 'd') + Col(hora_, 10, 'd'));
        Linha(so + Col(QStringLiteral(" "), 48, 'e') + Col(QStringLiteral("Usuario:"), 10, 'd') +
              Col(Sessao.Login.toUpper(), 10, 'd'));
        Linha(Rep('=', 137));
    }

    void ImprimeBlocoPedido()
    {
        if (linha_ > (romaneio_ ? 50 : 52))
            QuebraPagina();
        linha_ += 10;
        if (romaneio_) {
            ImprimeBlocoRomaneio();
            return;
        }
        // The four fields fill the 137 columns exactly (40 + 36 + 18 + 43). "Qtde. Itens" is the
        // number of item lines, not of units: three lines of 10 units each show 0003.
        Linha(Col(QStringLiteral("Pedido: ") + Campo("pvcod"), 40, 'e') +
              Col(QStringLiteral("Data Lanc.: ") +
                      DateTimeToStr(
                          pedidos_->FieldByName(QStringLiteral("pvcadhorario")).AsDateTime()),
                  36, 'e') +
              Col(QStringLiteral("Qtde. Itens: ") +
                      FormatFloat(QStringLiteral("0000"), Valor("pvqtdetitensate")),
                  18, 'e') +
              Col(QStringLiteral("Pagamento: ") + Campo("plpgdes"), 43, 'd'));
        Linha(Col(QStringLiteral("Op: ") + Campo("opnfcod") + QStringLiteral(" - ") +
                      Campo("opnfdes"),
                  76, 'e'));
        Linha(Col(QStringLiteral("Cliente: ") + Campo("pvcliparcod") + QLatin1Char('-') +
                      Campo("cli_pardes"),
                  76, 'e') +
              Col(QStringLiteral("Fantasia: ") + Campo("cli_parfan"), 45, 'e'));
        Linha(Col(QStringLiteral("C.G.C.: ") + FormataCPFCNPJ(Campo("cli_parcnpjcpf")), 40, 'e') +
              Col(QStringLiteral("Inscricao: ") + Campo("cli_parierg"), 36, 'e') +
              Col(QStringLiteral("Fone: ") + Campo("cli_parfone"), 26, 'e'));
        Linha(Col(QStringLiteral("Endereco: ") + Campo("cli_parrua"), 76, 'e') +
              Col(QStringLiteral("Bairro: ") + Campo("cli_parbai"), 28, 'e'));
        Linha(Col(QStringLiteral("Municipio: ") + Campo("mundes") + QLatin1Char('-') +
                      Campo("munufsigla"),
                  57, 'e') +
              Col(QStringLiteral("C.E.P.: ") + Campo("cli_parcep"), 19, 'e') +
              Col(QStringLiteral("R.C.A.: ") + Campo("pvrcaparcod") + QLatin1Char('-') +
                      Campo("rca_pardes") + QStringLiteral(" Fone: ") + Campo("rca_parfone"),
                  71, 'e'));
        Linha(Col(QStringLiteral("Rota: ") + Campo("rotacod") + QLatin1Char('-') + Campo("rotades"),
                  57, 'e') +
              Col(QStringLiteral("Sequencia: ") + Campo("locseq"), 15, 'e'));
        Linha(Rep('=', 137));
        Linha(QStringLiteral(" "));
        // The description title is 64 wide because it covers two columns of the product line, the
        // description (49) and the "(FRACIONADO)" mark (15). Change these widths together with
        // those in ImprimeCorpoPedido.
        Linha(Col(QStringLiteral("Produto"), 10, 'e') + Col(QStringLiteral("Separar"), 15, 'e') +
              Col(QStringLiteral("Unid."), 6, 'c') + Col(QStringLiteral("Descricao"), 64, 'e') +
              Col(QStringLiteral("Referência"), 10, 'e'));
    }

    void ImprimeBlocoRomaneio()
    {
        Linha(Col(QStringLiteral("PEDIDO: ") + Campo("pvcod"), 40, 'e') +
              Col(QStringLiteral("DATA LANC.: ") +
                      FormatDateTime(
                          QStringLiteral("DD/MM/yyyy"),
                          pedidos_->FieldByName(QStringLiteral("pvcadhorario")).AsDateTime()),
                  36, 'e') +
              Col(QStringLiteral("QTDE. ITENS: ") +
                      FormatFloat(QStringLiteral("0000"), Valor("pvqtdetitensate")),
                  18, 'e'));
        Linha(Col(QStringLiteral("OPERAÇÃO: ") + Campo("opnfcod") + QLatin1Char('-') +
                      Campo("opnfdes"),
                  76, 'e'));
        Linha(Col(QStringLiteral("CARREGAMENTO: ") + Campo("pvcarcod"), 76, 'e'));
        Linha(Col(QStringLiteral("VENDEDOR: ") + Campo("pvrcaparcod") + QStringLiteral(" - ") +
                      Campo("rca_pardes"),
                  60, 'e'));
        Linha();
        Linha(Col(QStringLiteral("CLIENTE: ") + Campo("pvcliparcod") + QLatin1Char('-') +
                      Campo("cli_pardes"),
                  76, 'e'));
        Linha(Col(QStringLiteral("FANTASIA: ") + Campo("cli_parfan"), 45, 'e'));
        // Street and district come from cli here, while layout 02 prints those of par, so the two
        // layouts can show different addresses for one client. The municipality has the same
        // source in both.
        Linha(Col(QStringLiteral("ENDEREÇO: ") + Campo("cliruaent") + QStringLiteral(" - ") +
                      Campo("clibaient"),
                  76, 'e'));
        Linha(Col(QStringLiteral("MUNICIPIO: ") + Campo("mundes") + QLatin1Char('-') +
                      Campo("munufsigla"),
                  57, 'e') +
              Col(QStringLiteral("CEP: ") + Campo("cli_parcep"), 20, 'e') +
              Col(QStringLiteral("FONE: ") + Campo("cli_parfone"), 60, 'e'));
        Linha(Col(QStringLiteral("LOCALIDADE: ") + Campo("loccod") + QLatin1Char('-') +
                      Campo("locdes"),
                  57, 'e'));
        Linha();
        Linha(Col(QStringLiteral("COND. PAGAMENTO: ") + Campo("plpgdes"), 43, 'e'));
        Linha(Rep('=', 137));
        Linha(QStringLiteral(" "));
        // The widths 10, 6, 60, 9, 15 and 15 repeat those of layout 03's product line and must
        // change with them.
        Linha(Col(QStringLiteral("QTDE"), 10, 'e') + Col(QStringLiteral("UN"), 6, 'e') +
              Col(QStringLiteral("DESCRICAO"), 60, 'e') + Col(QStringLiteral("CÓDIGO"), 9, 'e') +
              Col(QStringLiteral("VALOR UNIT."), 15, 'd') + Col(QStringLiteral("VALOR"), 15, 'd'));
    }

    // Prints the order's block, its product lines with the page breaks they need, and the footer
    // of the layout. It expects a page header to have just been printed, since it relies on linha_
    // being 4.
    void ImprimeCorpoPedido()
    {
        ImprimeBlocoPedido();
        // The company goes with the order's code because two companies can have orders of the same
        // code; without it their lines would mix.
        const auto itens = AbreConsultaSQL(
            SqlItensPedido(QStringLiteral("pvipvcod = :0 and pvipvempparcod = :1"), quebra_),
            VarArrayOf({pedidos_->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                        pedidos_->FieldByName(QStringLiteral("pvempparcod")).AsInteger()}));
        // Starts empty, so the first address gets its heading, while lines with an empty address
        // at the top are printed without one.
        QString endereco;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const auto item = [&itens](const char *nome) {
                return itens->FieldByName(QString::fromLatin1(nome));
            };
            const bool cabe =
                romaneio_ ? (quebra_ ? linha_ <= 57 : linha_ < 60) : linha_ < (quebra_ ? 60 : 62);
            // The block is printed again so that a continuation page still shows the order and the
            // column titles. `endereco` keeps its value over the break, so an address that goes on
            // is not headed a second time.
            if (!cabe) {
                QuebraPagina();
                ImprimeBlocoPedido();
            }
            const QString atual = item("estendresumido").AsString();
            if (quebra_ && atual != endereco) {
                // written, not counted
                Linha(QStringLiteral(" "));
                Linha(QStringLiteral("ENDERECO: ") + atual);
            }
            ++linha_;
            // Both layouts print the attended quantity; what was cut from the order is not shown
            // on the product line.
            const double qtdeAte = item("pviqtdeate").AsFloat();
            // The unit price is the line's price divided by the packaging's multiplier, but the
            // total uses the undivided price. With a price of 24.00, a multiplier of 12 and a
            // quantity of 3, the line shows 2.00 and 72.00, so the total is not the product of the
            // two printed columns.
            if (romaneio_)
                Linha(Col(FloatToStr(qtdeAte), 10, 'e') + Col(item("pviuveun").AsString(), 6, 'e') +
                      Col(item("prodes").AsString(), 60, 'e') +
                      Col(item("pviprocod").AsString(), 9, 'e') +
                      Col(FormatFloat(QStringLiteral("#,##0.00"), item("vlunit").AsFloat()), 15,
                          'd') +
                      Col(FormatFloat(QStringLiteral("#,##0.00"),
                                      qtdeAte * item("pvivlven").AsFloat()),
                          15, 'd', true));
            else
                Linha(Col(item("pviprocod").AsString(), 10, 'e') +
                      Col(FloatToStr(qtdeAte), 15, 'e') + Col(item("pviuveun").AsString(), 6, 'c') +
                      Col(item("prodes").AsString(), 49, 'e') +
                      Col(item("fr").AsString(), 15, 'e') +
                      Col(item("proref").AsString(), 10, 'e'));
            endereco = atual;
        }
        if (romaneio_)
            ImprimeRodapeRomaneio();
        else
            ImprimeRodapeMapa();
    }

    void ImprimeRodapeMapa()
    {
        // the footer ends at line 62
        while (linha_ < 57) {
            Linha();
            ++linha_;
        }
        // Exactly 57 still fits; from 58 on the footer moves to a new page, where it follows the
        // header without blank lines.
        if (linha_ > 57)
            QuebraPagina();
        // The three rules, the value and the observation printed below.
        linha_ += 5;
        Linha(Rep('=', 137));
        // The two blank fields of 42 place the value where the third field of layout 03's footer
        // stands.
        Linha(Col(QStringLiteral(" "), 42, 'e') + Col(QStringLiteral(" "), 42, 'e') +
              Col(QStringLiteral("Valor Atendido: ") +
                      FormatFloat(QStringLiteral("#,###0.00"), Valor("pvvltotalate")),
                  42, 'e'));
        Linha(Rep('=', 137));
        Linha(Col(QStringLiteral("Observacao: ") + Campo("pvobsped"), 137, 'e'));
        Linha(Rep('=', 137));
    }

    void ImprimeRodapeRomaneio()
    {
        if (linha_ > 55)
            QuebraPagina();
        linha_ += 5;
        const QString mascara = QStringLiteral("#,###0.00");
        const double total = Valor("pvvltotal");
        const double atendido = Valor("pvvltotalate");
        Linha(Rep('=', 137));
        // The cuts are not read from the order but worked out: 100.00 ordered and 92.50 attended
        // give 7.50.
        Linha(Col(QStringLiteral("Valor Pedido: ") + FormatFloat(mascara, total), 42, 'e') +
              Col(QStringLiteral("Valor Cortes: ") + FormatFloat(mascara, total - atendido), 42,
                  'e') +
              Col(QStringLiteral("Valor Atendido: ") + FormatFloat(mascara, atendido), 42, 'e'));
        Linha(Rep('=', 137));
        Linha(Col(QStringLiteral("Recebemos de: ") + empresa_, 100, 'e'));
        Linha(Col(QStringLiteral("os Produtos constantes da nota fiscal indicada a cima."), 100,
                  'e'));
        // Lines of spaces that leave room by hand, first for the signature above the dashes and
        // then before the stamp box.
        const QString vazia(20, u' ');
        Linha(vazia);
        Linha(vazia);
        Linha(Col(QStringLiteral("---------------"), 20, 'e') +
              Col(QStringLiteral("------------------------------"), 25, 'd') +
              Col(QStringLiteral("   --------------------------"), 25, 'd'));
        Linha(Col(QStringLiteral("Data"), 15, 'c') + Col(QStringLiteral("Assinatura"), 40, 'c') +
              Col(QStringLiteral("R.G."), 25, 'c'));
        Linha(vazia);
        Linha(vazia);
        // The box leaves eight lines between its borders, four above the one with the word, that
        // line itself and three below.
        const QString borda = QStringLiteral("|----------------------------------|");
        const QString meio = Col(QStringLiteral("|                                  |"), 100, 'e');
        Linha(borda);
        for (int i = 0; i < 4; ++i)
            Linha(meio);
        Linha(Col(QStringLiteral("|             Carimbo              |"), 100, 'e'));
        for (int i = 0; i < 3; ++i)
            Linha(meio);
        Linha(borda);
        Linha(Col(QStringLiteral("Observacao: ") + Campo("pvobsped"), 137, 'e'));
        Linha(Rep('=', 137));
    }

    bool romaneio_;
    // Belongs to ImprimeMapaPorPedido, which also starts and finishes it.
    TImpressaoMatricial &saida_;
    // Stays open for the whole of Imprime; its cursor is the current order for Campo, Valor and
    // the block and footer methods.
    std::unique_ptr<TQuery> pedidos_;
    QString data_;
    QString hora_;
    QString empresa_;
    bool quebra_ = false;
    int pagina_ = 0;
    // The last line counted on the current page, not a count of everything written: address
    // headings, for one, are left out. Every page limit in the class is compared with it.
    int linha_ = 0;
};

// Common path of layouts 02 and 03. The printer is asked for before any query runs, so a cancelled
// choice costs no database work.
void ImprimeMapaPorPedido(bool romaneio, const std::vector<int> &carregamentos,
                          const std::vector<int> &pedidos)
{
    const QString porta = EscolhePortaMapa();
    if (porta.isEmpty())
        return;
    // The 88 lines of 1/8" set below make a page of 11 inches; paper of another length needs
    // another last byte in the sequence.
    auto saida = AbreSaida(porta);
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 88 lines a page
    saida->ControleInicial =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58");
    saida->Iniciar();
    TMapaPorPedido(romaneio, *saida).Imprime(Selecao(carregamentos, pedidos));
    saida->Finalizar();
}

} // namespace

// Shows the printer choice and returns the first element of its answer, trimmed. An answer that is
// not an array, an empty array or a blank port all come back as an empty string, which the callers
// take as cancelled.
QString EscolhePortaMapa()
{
    Variant escolha;
    EscolheImpressora(QString(), QString(), escolha);
    if (!escolha.IsArray() || escolha.ArrayLength() == 0)
        return QString();
    return escolha[0].AsString().trimmed();
}

// One block per order with numbered pages, quantities without prices, and the attended value in
// the footer.
void ImprimeMapaSeparacaoLay02(const std::vector<int> &carregamentos,
                               const std::vector<int> &pedidos)
{
    ImprimeMapaPorPedido(false, carregamentos, pedidos);
}

// The same walk through the orders, but with prices on the product lines and the receipt and stamp
// box at the end of each order.
void ImprimeMapaSeparacaoLay03(const std::vector<int> &carregamentos,
                               const std::vector<int> &pedidos)
{
    ImprimeMapaPorPedido(true, carregamentos, pedidos);
}

// Reads the orders first and keeps their text, prints the products of all of them as one list, and
// then prints the kept text below it.
void ImprimeMapaSeparacaoLay04(const std::vector<int> &carregamentos,
                               const std::vector<int> &pedidos)
{
    const QString porta = EscolhePortaMapa();
    if (porta.isEmpty())
        return;
    const TSelecaoPedidos selecao = Selecao(carregamentos, pedidos);
    // The server's clock gives both the printed time and the day up to which an order counts as
    // due, so a wrong date on the workstation does not change the selection.
    const QDateTime agora = DataHoraServidor();
    const QString data = FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora);
    const QString hora = FormatDateTime(QStringLiteral("hh:mm:ss"), agora);
    const bool quebra = QuebraEndereco();
    // Orders programmed up to today (an order without a programmed date is due); an order
    // without representative, locality or route still prints.
    const auto consulta = AbreConsultaSQL(
        QStringLiteral(
            "select pvcod, pvcadhorario, par2.pardes as cliente, par2.parfan, par2.parfone as "
            "par_fone, pvcliparcod, cliruaent, clibaient, loccod, locdes, rotacod, rotades, "
            "cast(pvobsmapa as varchar(254)) as pvobsmapa from pv join par par2 on par2.parcod = "
            "pvcliparcod join cli on cliparcod = pvcliparcod left join par par1 on par1.parcod = "
            "pvrcaparcod left join plpg on plpgcod = pvplpgcod left join mun on muncod = "
            "climuncodent left join loc on cliloccod = loccod left join rota on locrotacod = "
            "rotacod where pvempparcod = :0 and ") +
            selecao.Condicao(QStringLiteral(":1")) +
            QStringLiteral(" and coalesce(cast(pvdtprog as date), cast(:2 as date)) <= cast(:2 "
                           "as date) order by pvcod"),
        VarArrayOf({Sessao.CodigoEmpresa, selecao.Lista, agora.date()}));
    // The orders left after the test on the programmed date. The product query uses this list and
    // not the original selection, so an order programmed for a later day adds no products.
    std::vector<int> codigos;
    // The finished lines of each order, one entry per order, built now because they are printed
    // after the products.
    QList<QStringList> listaPedidos;
    for (consulta->First(); !consulta->Eof(); consulta->Next()) {
        const auto c = [&consulta](const char *nome) {
            return consulta->FieldByName(QString::fromLatin1(nome)).AsString();
        };
        codigos.push_back(consulta->FieldByName(QStringLiteral("pvcod")).AsInteger());
        // A blank line, two pairs of titles and values, and the map's observation. The titles and
        // their values share the same widths and have to change together.
        listaPedidos.append(
            {QStringLiteral(" "),
             Col(QStringLiteral("Pedido"), 8, 'e') + Col(QStringLiteral("Data Lanc."), 12, 'e') +
                 Col(QStringLiteral("Cliente"), 50, 'e') +
                 Col(QStringLiteral("Fantasia"), 25, 'e') +
                 Col(QStringLiteral("Telefone"), 30, 'e'),
             Col(c("pvcod"), 8, 'e') +
                 Col(DateToStr(consulta->FieldByName(QStringLiteral("pvcadhorario")).AsDateTime()),
                     12, 'e') +
                 Col(c("pvcliparcod") + QLatin1Char('-') + c("cliente"), 50, 'e', true) +
                 Col(c("parfan"), 25, 'e', true) + Col(c("par_fone"), 30, 'e'),
             Col(QStringLiteral("Endereço"), 70, 'e') + Col(QStringLiteral("Bairro"), 25, 'e') +
                 Col(QStringLiteral("Localidade"), 26, 'e') + Col(QStringLiteral("Rota"), 26, 'e'),
             Col(c("cliruaent"), 70, 'e', true) + Col(c("clibaient"), 25, 'e', true) +
                 Col(c("loccod") + QStringLiteral(" - ") + c("locdes"), 26, 'e') +
                 Col(c("rotacod") + QStringLiteral(" - ") + c("rotades"), 26, 'e'),
             Col(QStringLiteral("Obs:. ") + c("pvobsmapa"), 26, 'e')});
    }

    // The output is started only after the orders have been read, so an error in that query leaves
    // no page begun.
    auto saida = AbreSaida(porta);
    saida->Iniciar();
    TImpressaoMatricial &s = *saida;
    // Called for each new page. The page number is the engine's own and is read at the moment of
    // the call, unlike the date and time, which are fixed for the run.
    const auto cabecalho = [&s, &data, &hora] {
        s.ImprimirLinha(s.TextoExpandido(
            Col(RetornaNomeEmpresa(), 34, 'e') +
            Col(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), s.Pagina), 15,
                'd') +
            QStringLiteral(" Emissao:") + Col(data, 10, 'd')));
        s.ImprimirLinha(
            s.TextoExpandido(Col(QStringLiteral("Mapa para separacao de produtos"), 44, 'e') +
                             Col(QStringLiteral("Hora...:"), 14, 'd') + Col(hora, 10, 'd')));
        s.ImprimirLinha(s.TextoExpandido(Col(QStringLiteral(" "), 48, 'e') +
                                         Col(QStringLiteral("Usuario:"), 10, 'd') +
                                         Col(Sessao.Login.toUpper(), 10, 'd')));
        s.ImprimirLinha(Rep('=', 137));
    };
    // The widths add up to 136, as do those of the product line: the 65 of the description covers
    // text (50) and "(FRACIONADO)" mark (15), and the last 9 are a space and eight underscores.
    const auto titulos = [&s] {
        s.ImprimirLinha(
            Col(QStringLiteral("Produto"), 10, 'e') + Col(QStringLiteral("Descricao"), 65, 'e') +
            Col(QStringLiteral("Ref."), 19, 'e') + Col(QStringLiteral("Unid."), 6, 'c') +
            Col(QStringLiteral("Qtde"), 9, 'd') + Col(QStringLiteral("Cortes"), 9, 'd') +
            Col(QStringLiteral("Separar"), 9, 'd') + Col(QStringLiteral("Separado"), 9, 'd'));
    };
    cabecalho();
    // The pattern used for paging in this layout: when TemEspaco answers false, the code prints
    // the header again and sends no form feed of its own.
    if (!s.TemEspaco(1))
        cabecalho();
    titulos();
    // the orders' lines, one per order item (not summed across orders)
    std::vector<int> lista{0};
    // The leading 0 keeps the list from being empty when no order is due. The query then finds
    // nothing, as long as no order has code 0, and the map comes out with its header and titles
    // but no products.
    lista.insert(lista.end(), codigos.begin(), codigos.end());
    // A product on two orders gives two lines, one below the other within the same address, with
    // the lower order code first.
    const auto itens =
        AbreConsultaSQL(SqlItensPedido(QStringLiteral("pvipvcod = any (cast(:0 as integer[])) and "
                                                      "pvipvempparcod = :1"),
                                       quebra),
                        VarArrayOf({ListaInteirosSQL(lista), Sessao.CodigoEmpresa}));
    QString endereco;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const auto item = [&itens](const char *nome) {
            return itens->FieldByName(QString::fromLatin1(nome));
        };
        // With the address break a product may need three lines: the blank one, the heading and
        // its own. Asking for all three keeps a heading from being left alone at the foot of a
        // page.
        if (!s.TemEspaco(quebra ? 3 : 1)) {
            cabecalho();
            titulos();
        }
        const QString atual = item("estendresumido").AsString();
        if (quebra && atual != endereco) {
            s.ImprimirLinha(QStringLiteral(" "));
            s.ImprimirLinha(QStringLiteral("ENDERECO: ") + atual);
        }
        // The cut is the difference between the two quantities: 10 ordered and 8 attended print
        // 10, 2 and 8 under "Qtde", "Cortes" and "Separar".
        const double qtde = item("pviqtde").AsFloat();
        const double ate = item("pviqtdeate").AsFloat();
        // The underscores at the end leave the "Separado" column to be filled in by hand.
        s.ImprimirLinha(
            Col(item("pviprocod").AsString(), 10, 'e') +
            Col(item("prodes").AsString(), 50, 'e', true) + Col(item("fr").AsString(), 15, 'e') +
            Col(item("proref").AsString(), 19, 'e') + Col(item("pviuveun").AsString(), 6, 'c') +
            Col(FloatToStr(qtde), 9, 'd', true) + Col(FloatToStr(qtde - ate), 9, 'd', true) +
            Col(FloatToStr(ate), 9, 'd', true) + QStringLiteral(" ") + Rep('_', 8));
        endereco = atual;
    }
    // the list of orders
    if (s.TemEspaco(1))
        s.ImprimirLinha(Rep('=', 137));
    // A page begun in this part gets the header without the product titles, since the lines below
    // are no longer products.
    for (const QStringList &linhas : listaPedidos) {
        if (!s.TemEspaco(5))
            cabecalho();
        for (const QString &linha : linhas)
            s.ImprimirLinha(linha);
        s.ImprimirLinha(Rep('-', 137));
    }
    if (s.TemEspaco(1))
        s.ImprimirLinha(Rep('=', 137));
    s.Finalizar();
}
