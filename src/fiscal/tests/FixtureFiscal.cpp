/*
 * Seeds a database with a fixed set of fiscal records whose amounts can be worked out by hand,
 * mostly dated March 2024. Monta writes the base: partners, companies, operations, products, and a
 * first set of entry and exit notes. MontaLivroDF, MontaSintegra and MontaROI build on those rows
 * by updating them or referring to their codes, so Monta has to run first. Notes are written
 * through Nota, which derives the header totals from the items and copies some item columns from
 * rows already in the database. The shared state is therefore the database itself, and reference
 * rows must be in place before the notes that look them up. MontaLivroDF and MontaSintegra both
 * insert regime 7951 and group 7961 with different contents, so they are alternatives rather than
 * successive steps.
 */
#include "fiscal/tests/FixtureFiscal.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

namespace {

// Municipalities of the IBGE list the seed loads.
constexpr int Campinas = 3509502;
constexpr int SaoPaulo = 3550308;
constexpr int RioDeJaneiro = 3304557;
constexpr int BeloHorizonte = 3106200;
constexpr int Curitiba = 4106902;
constexpr int Florianopolis = 4205407;
constexpr int Brasilia = 5300108;

// Plain aggregate filled by position in Monta and MontaLivroDF, so reordering or inserting a field
// silently shifts the values of those initializers. The strings are borrowed pointers to literals
// and are converted when the row is written.
struct TParceiroFixtureFiscal
{
    int Codigo;
    const char *Nome;
    const char *Documento;
    const char *Inscricao;
    int Municipio; // 0: none
    // Decides whether a cli row is written as well. When false, the two delivery fields below are
    // ignored.
    bool Cliente;
    int MunicipioEntrega; // 0: none
    // May be nullptr, which is stored as SQL null. The three strings above have no such check and
    // always get a value, even if empty.
    const char *InscricaoEntrega;
};

// Writes one partner, plus its customer row when asked. Zero municipalities become null rather
// than 0, so a lookup by municipality code finds nothing instead of a wrong row.
void Parceiro(const TParceiroFixtureFiscal &p)
{
    // Names are converted with fromUtf8 because several hold accented or other non-ASCII letters.
    // Values are bound as parameters, so quotes, ampersands or line breaks in them need no
    // escaping.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) "
                              "values (:0, :1, :2, :3, :4)"),
               VarArrayOf({Variant(p.Codigo), Variant(QString::fromUtf8(p.Nome)),
                           Variant(QString::fromUtf8(p.Documento)),
                           Variant(QString::fromUtf8(p.Inscricao)),
                           p.Municipio ? Variant(p.Municipio) : Variant::Null()}));
    // The par row goes in first because cliparcod repeats its code. Delivery municipality and
    // delivery registration are nulled independently: ClienteSemEntrega has a registration but no
    // municipality, ClienteCPF the reverse.
    if (p.Cliente)
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod, climuncodent, cli_ie_ent) values "
                                  "(:0, :1, :2)"),
                   VarArrayOf({Variant(p.Codigo),
                               p.MunicipioEntrega ? Variant(p.MunicipioEntrega) : Variant::Null(),
                               p.InscricaoEntrega ? Variant(QString::fromUtf8(p.InscricaoEntrega))
                                                  : Variant::Null()}));
}

// Gives a moment in March 2024, at 10:00 unless told otherwise. The day must be 1 to 31, since
// QDate turns an impossible day into an invalid date instead of rolling over. Notes dated in April
// build their QDateTime by hand.
QDateTime Dia(int dia, int hora = 10, int minuto = 0)
{
    return QDateTime(QDate(2024, 3, dia), QTime(hora, minuto));
}

} // namespace

// Inserts one note with its items and returns its nfcod, so a caller can adjust columns that this
// method doesn't fill, as MontaLivroDF does with nftipofrete. The header is derived from the items
// in a first pass and the items are written in a second. No transaction is opened here, so a
// failure partway leaves the rows already written to the caller.
int TFixtureFiscal::Nota(const TNotaFixtureFiscal &n)
{
    // A non-zero code is used as given, negative ones included, and the sequence isn't touched.
    // With zero, nextval supplies the code and advances nf_nfcod_seq.
    const int codigo =
        n.Codigo != 0
            ? n.Codigo
            : RetornaValorSQL(QStringLiteral("select nextval('nf_nfcod_seq')")).AsInteger();
    // Header sums start at zero, so a note without items would still get a header, with zero
    // amounts and a null discount.
    double total = 0, st = 0, ipi = 0, frete = 0, produtos = 0, despesas = 0, icms = 0,
           desconto = 0;
    for (const TItemFixtureFiscal &i : n.Itens) {
        produtos += i.Valor;
        icms += i.ICMS;
        desconto += i.Desconto;
        despesas += i.DespesasRateadas;
        // The note total adds IPI, substitution tax, freight and insurance to the goods and takes
        // off the discount. ICMS and apportioned expenses are summed for their own columns but
        // stay out of it. Note 1001 gives (200 + 10) + (80 - 2) = 288, with its expenses of 5 only
        // in nfvloutrasdesp. Insurance has no header column here, so it shows up only inside nfvl.
        total += i.Valor + i.IPI + i.ICMSST + i.Frete + i.Seguro - i.Desconto;
        st += i.ICMSST;
        ipi += i.IPI;
        frete += i.Frete;
    }
    // Placeholders are numbered, so one value can serve several columns: :7 fills the issue, exit
    // and registration times alike. A discount or sales order of zero is stored as null, which
    // lets readers tell "none" from a value. Company zero falls back to Empresa.
    ExecutaSQL(
        QStringLiteral(
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
            "nfopnfesp, nfespecie, nfsta, nfdtemi, nfdtsai, nfcadhorario, nfvl, "
            "nfvlicmsst, nfvlipi, "
            "nfvlfrete, nfvlpro, nfvloutrasdesp, nfvlicms, nfvldesc, nfpvcod) values "
            "(:0, :1, :2, :3, :4, :5, 'NF', 'NF', :6, :7, :7, :7, :8, :9, :10, :11, :12, "
            ":13, :14, nullif(cast(:15 as numeric), 0), nullif(cast(:16 as integer), 0))"),
        VarArrayOf({Variant(codigo), Variant(n.Empresa ? n.Empresa : Empresa), Variant(n.Parceiro),
                    Variant(n.Numero), Variant(n.Serie), Variant(n.Operacao), Variant(n.Status),
                    Variant(n.Cadastro), Variant(total), Variant(st), Variant(ipi), Variant(frete),
                    Variant(produtos), Variant(despesas), Variant(icms), Variant(desconto),
                    Variant(n.PedidoVenda)}));
    // Numbers the items from 1 in list order, for those that bring no number of their own.
    int sequencia = 0;
    for (const TItemFixtureFiscal &i : n.Itens) {
        // Advances even for an item with its own Sequencia, so a note that mixes both kinds must
        // avoid giving two items the same number.
        ++sequencia;
        // Some columns are computed by the database. The unit price is value over quantity, or
        // null when the quantity is zero: 1234.5 over 4 gives 308.625. nfiuvemult comes from the
        // packaging row and nfiitem from the stock row of the note's company. That company is read
        // back from nf, so the header must already be inserted. Both lookups yield null without a
        // matching row, and later changes to uve_base or est don't reach items already written.
        // Without a packaging code, the product code is used as uvecod.
        ExecutaSQL(
            QStringLiteral(
                "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nficfopcod, nficstcod, "
                "nfivl, "
                "nfialiqicms, nfibcicms, nfivlicms, nfivlipi, nfivlfrete, nfivlseguro, nfivldesc, "
                "nfivldesprat, nfibcicmsst, nfivlicmsst, nfivlisento, nfivloutros, nfiuvecod, "
                "nfialiqtare, nfivlunit, nfiuvemult, nfiitem) values (:0, :1, :2, :3, :4, :5, :6, "
                ":7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17, :18, :19, :20, cast(:6 as "
                "numeric) / "
                "nullif(cast(cast(:3 as double precision) as numeric), 0), "
                "(select uvemult from uve_base where uvecod = :19), (select estitem from est "
                "where estprocod = :2 and estempparcod = (select nfempparcod from nf where nfcod "
                "= :0)))"),
            VarArrayOf({Variant(codigo),
                        Variant(i.Sequencia ? i.Sequencia : sequencia),
                        Variant(i.Produto),
                        Variant(i.Quantidade),
                        Variant(i.Cfop),
                        Variant(i.CST),
                        Variant(i.Valor),
                        Variant(i.Aliquota),
                        Variant(i.Base),
                        Variant(i.ICMS),
                        Variant(i.IPI),
                        Variant(i.Frete),
                        Variant(i.Seguro),
                        Variant(i.Desconto),
                        Variant(i.DespesasRateadas),
                        Variant(i.BaseST),
                        Variant(i.ICMSST),
                        Variant(i.Isento),
                        Variant(i.Outros),
                        Variant(i.Embalagem ? i.Embalagem : i.Produto),
                        Variant(i.AliquotaTARE)}));
    }
    return codigo;
}

// Builds the base data: first partners, companies, operations, products, packaging and CFOPs, then
// the entry notes, then the exits. It inserts most rows with fixed codes and no conflict handling,
// so it expects a database where those codes are free.
void TFixtureFiscal::Monta()
{
    // The rows vary in form on purpose of coverage: tax numbers with and without punctuation, an
    // 11-digit personal number, "*" in place of a number, ISENTO as registration, and a name with
    // a letter that Latin-1 can't encode. Keep these differences when editing, as normalizing them
    // would narrow what the seed exercises.
    const TParceiroFixtureFiscal parceiros[] = {
        {Empresa, "DISTRIBUIDORA ORVALEK LTDA", "12.345.678/0001-95", "123.456.789.110", Campinas,
         false, 0, nullptr},
        {EmpresaDF, "ATACADO CERRADO LTDA", "98765432000110", "0745612300154", Brasilia, false, 0,
         nullptr},
        {ClienteSP, "MERCADO BOA VISTA LTDA", "11222333000181", "111222333444", SaoPaulo, true,
         SaoPaulo, "111.222.333.444"},
        {ClienteRJ, "SUPERMERCADO CARIOCA LTDA", "22333444000162", "86123456", RioDeJaneiro, true,
         RioDeJaneiro, "86.123.456"},
        {ClienteSemEntrega, "EMPORIO MINEIRO LTDA", "33444555000143", "0623456789012",
         BeloHorizonte, true, 0, "062.345.678.9012"},
        {ClienteCPF, "JOSÉ DA SILVA", "123.456.789-09", "", SaoPaulo, true, SaoPaulo, nullptr},
        {Estrangeiro, "GLOBAL FOODS TRADING CO", "*", "", 0, false, 0, nullptr},
        {FornecedorIsento, "AÇÚCAR & CAFÉ LTDA", "44555666000124", "ISENTO", Curitiba, false, 0,
         nullptr},
        {FornecedorForaTabela, "FRIGORÍFICO ŁUKASZ LTDA", "55666777000105", "254.321.987",
         Florianopolis, false, 0, nullptr},
    };
    // Partners go in before the companies and notes, which refer to them by code.
    for (const TParceiroFixtureFiscal &p : parceiros)
        Parceiro(p);
    // Of the partners, only Empresa gets address and fax here. MontaLivroDF completes some of the
    // others.
    ExecutaSQL(QStringLiteral("update par set parrua = 'AV. BRASIL 1500', parbai = 'JARDIM "
                              "GUANABARA', parcep = '13070-000', parfax = '(19) 3232-1000' "
                              "where parcod = :0"),
               Variant(Empresa));
    // The companies reuse their partner codes: empparcod is the parcod of a row written above,
    // which is why Empresa and EmpresaDF are also in the partner list.
    ExecutaSQL(QStringLiteral("insert into emp (empparcod, empcontdes, empconttel) values "
                              "(:0, 'ESCRITÓRIO CONTÁBIL PAULISTA', '(19) 3232-2000'), (:1, "
                              "'CONTABILIDADE DO PLANALTO', '(61) 3322-4455')"),
               VarArrayOf({Variant(Empresa), Variant(EmpresaDF)}));
    ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (:0), (:1)"),
               VarArrayOf({Variant(Empresa), Variant(EmpresaDF)}));
    // Purchase and import share type CO and nature E, and differ in opnforigem: N for the
    // purchase, E for the import. Code that looks only at the type can't tell them apart. The
    // codes are literals here but constants in the notes, so the two have to stay in step.
    ExecutaSQL(QStringLiteral(
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnforigem) values "
        "(7501, 'VENDA', 'S', 'VE', 'NF', 'N'), (7502, 'COMPRA', 'E', 'CO', 'NF', 'N'), "
        "(7503, 'DEVOLUCAO DE CLIENTE', 'E', 'DC', 'NF', 'N'), "
        "(7504, 'IMPORTACAO', 'E', 'CO', 'NF', 'E'), (7505, 'AJUSTE', 'E', 'AJ', 'NF', 'N')"));
    // The status is set in one go for the whole range, so an operation added outside 7501 to 7505
    // wouldn't receive it.
    ExecutaSQL(
        QStringLiteral("update opnf set opnfsta = 'GC' where opnfcod between 7501 and 7505"));
    ExecutaSQL(QStringLiteral(
        "insert into pro (procod, prodes, proncm) values (7801, 'ARROZ TIPO 1 5KG', '10063021'), "
        "(7802, 'AÇÚCAR CRISTAL 1KG', '17019900'), (7803, 'REFRIGERANTE 2L', '22021000'), "
        "(7804, 'DETERGENTE 500ML', '34022000')"));
    // Gives each of the four products a base packaging whose code equals the product code, with
    // multiplier 1. Nota relies on this when an item names no packaging: it looks up uvecod with
    // the product code and finds 1.
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult) select procod, procod, 'P', 'UN', 'UN', 1 from pro "
                              "where procod between 7801 and 7804"));
    // Nature follows from the code: below 5000 is an entry, so 2403 gets E and 5102 gets S. Codes
    // already present are left as they are, description included.
    for (const int cfop : {1202, 2102, 2403, 3102, 5102, 6102, 6403})
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (:0, "
                                  "case when :0 < 5000 then 'E' else 'S' end, 'CFOP ' || :0) "
                                  "on conflict do nothing"),
                   Variant(cfop));

    // Entries.
    const TItemFixtureFiscal arroz12{.Produto = ProdutoArroz,
                                     .Cfop = 2102,
                                     .Quantidade = 100,
                                     .Valor = 1500,
                                     .Aliquota = 12,
                                     .Base = 1500,
                                     .ICMS = 180};
    // The one entry item with IPI: 250 plus 25 adds 275 to the note total, while ICMS is 18% of
    // 250, or 45, with IPI outside the base.
    const TItemFixtureFiscal detergente18{.Produto = ProdutoDetergente,
                                          .Cfop = 2102,
                                          .Quantidade = 50,
                                          .Valor = 250,
                                          .Aliquota = 18,
                                          .Base = 250,
                                          .ICMS = 45,
                                          .IPI = 25};
    // Two rates in one note, 12% and 18%. The header gets 1500 + 250 + 25 = 1775 as total and 180
    // + 45 = 225 as ICMS. The number has seven digits, longer than those of the other notes.
    Nota({.Parceiro = FornecedorIsento,
          .Operacao = OperacaoCompra,
          .Numero = 1234567,
          .Cadastro = Dia(4),
          .Itens = {arroz12, detergente18}});
    // Freight and insurance enter the tax base here: 3000 + 120 + 30 = 3150, and 18% of that is
    // 567. The supplier has no municipality, so no state can be derived for it.
    Nota({.Parceiro = Estrangeiro,
          .Operacao = OperacaoImportacao,
          .Numero = 88,
          .Cadastro = Dia(6, 9),
          .Itens = {{.Produto = ProdutoAcucar,
                     .Cfop = 3102,
                     .Quantidade = 1000,
                     .Valor = 3000,
                     .Aliquota = 18,
                     .Base = 3150,
                     .ICMS = 567,
                     .Frete = 120,
                     .Seguro = 30}}});
    // Shared by the next two notes, a return and an adjustment, so their amounts are equal: 18% of
    // 30 is 5.4. A report that separates the two must do so by operation, not by CFOP or value.
    const TItemFixtureFiscal devolvido{.Produto = ProdutoArroz,
                                       .Cfop = 1202,
                                       .Quantidade = 2,
                                       .Valor = 30,
                                       .Aliquota = 18,
                                       .Base = 30,
                                       .ICMS = 5.4};
    Nota({.Parceiro = ClienteSP,
          .Operacao = OperacaoDevolucao,
          .Numero = 501,
          .Cadastro = Dia(11),
          .Itens = {devolvido}});
    // Same item and CFOP as the return above, but under the adjustment operation and for another
    // partner.
    Nota({.Parceiro = FornecedorIsento,
          .Operacao = OperacaoAjuste,
          .Numero = 9001,
          .Cadastro = Dia(12),
          .Itens = {devolvido}});
    // Entry with substitution tax. The base 1008 is 720 raised by 40%, and 18% of it is 181.44;
    // less the 86.40 of own ICMS that leaves 95.04. The note total is 720 + 95.04 = 815.04.
    Nota({.Parceiro = FornecedorForaTabela,
          .Operacao = OperacaoCompra,
          .Numero = 4321,
          .Cadastro = Dia(15),
          .Itens = {{.Produto = ProdutoRefrigerante,
                     .Cfop = 2403,
                     .Quantidade = 120,
                     .Valor = 720,
                     .Aliquota = 12,
                     .Base = 720,
                     .ICMS = 86.4,
                     .BaseST = 1008,
                     .ICMSST = 95.04,
                     .CST = QStringLiteral("010")}}});
    // Used by two notes that straddle the month end, so a period filter that is off by a minute
    // shows up as 30 more or less in value and 3.60 in ICMS.
    const TItemFixtureFiscal acucar{.Produto = ProdutoAcucar,
                                    .Cfop = 2102,
                                    .Quantidade = 10,
                                    .Valor = 30,
                                    .Aliquota = 12,
                                    .Base = 30,
                                    .ICMS = 3.6};
    // Falls in the last minute of March. A filter that compares with 31 March at midnight would
    // drop it.
    Nota({.Parceiro = FornecedorIsento,
          .Operacao = OperacaoCompra,
          .Numero = 1300,
          .Cadastro = Dia(31, 23, 59),
          .Itens = {acucar}});
    // Midnight of 1 April, the first moment outside March. A filter with an inclusive upper bound
    // of 1 April would wrongly take it in.
    Nota({.Parceiro = FornecedorIsento,
          .Operacao = OperacaoCompra,
          .Numero = 1301,
          .Cadastro = QDateTime(QDate(2024, 4, 1), QTime(0, 0)),
          .Itens = {acucar}});

    // Exits.
    Nota({.Parceiro = ClienteSP,
          .Operacao = OperacaoVenda,
          .Numero = 1001,
          .Cadastro = Dia(5, 14),
          .Itens = {{.Produto = ProdutoArroz,
                     .Cfop = 5102,
                     .Quantidade = 10,
                     .Valor = 200,
                     .Aliquota = 18,
                     .Base = 215,
                     .ICMS = 38.7,
                     .Frete = 10,
                     .DespesasRateadas = 5,
                     .Sequencia = 2},
                    {.Produto = ProdutoAcucar,
                     .Cfop = 5102,
                     .Quantidade = 20,
                     .Valor = 80,
                     .Aliquota = 18,
                     .Base = 78,
                     .ICMS = 14.04,
                     .Desconto = 2,
                     .Sequencia = 1}}});
    // Interstate sale with substitution tax: the base 630 is 450 plus 40%, 12% of it is 75.60, and
    // less the own 54.00 that leaves 21.60. Total 471.60.
    Nota({.Parceiro = ClienteRJ,
          .Operacao = OperacaoVenda,
          .Numero = 1002,
          .Cadastro = Dia(7),
          .Itens = {{.Produto = ProdutoRefrigerante,
                     .Cfop = 6403,
                     .Quantidade = 60,
                     .Valor = 450,
                     .Aliquota = 12,
                     .Base = 450,
                     .ICMS = 54,
                     .BaseST = 630,
                     .ICMSST = 21.6,
                     .CST = QStringLiteral("010")}}});
    // The customer has a delivery registration but a null delivery municipality, so code that
    // joins on climuncodent finds no row for it. IPI is outside the ICMS base, and the total is
    // 150 + 15 = 165.
    Nota({.Parceiro = ClienteSemEntrega,
          .Operacao = OperacaoVenda,
          .Numero = 1003,
          .Cadastro = Dia(8),
          .Itens = {{.Produto = ProdutoDetergente,
                     .Cfop = 6102,
                     .Quantidade = 30,
                     .Valor = 150,
                     .Aliquota = 12,
                     .Base = 150,
                     .ICMS = 18,
                     .IPI = 15}}});
    // The value has half a cent, which a binary double can't hold exactly, so results depend on
    // where and how rounding is done. The ICMS is given as 3.6, rounded from 20.005 x 18% =
    // 3.6009.
    Nota({.Parceiro = ClienteCPF,
          .Operacao = OperacaoVenda,
          .Numero = 1004,
          .Cadastro = Dia(13),
          .Itens = {{.Produto = ProdutoArroz,
                     .Cfop = 5102,
                     .Quantidade = 1,
                     .Valor = 20.005,
                     .Aliquota = 18,
                     .Base = 20.005,
                     .ICMS = 3.6}}});
    // Reused by the next three notes, which differ in status, code or company but not in amounts.
    // Wrongly counting one of them adds 20 in value and 3.60 in ICMS.
    const TItemFixtureFiscal vendido{.Produto = ProdutoAcucar,
                                     .Cfop = 5102,
                                     .Quantidade = 5,
                                     .Valor = 20,
                                     .Aliquota = 18,
                                     .Base = 20,
                                     .ICMS = 3.6};
    // Status EX instead of the one notes get when none is given, with amounts still filled in, so
    // only a test of nfsta can set it apart.
    Nota({.Parceiro = ClienteSP,
          .Operacao = OperacaoVenda,
          .Numero = 1005,
          .Cadastro = Dia(14),
          .Status = QStringLiteral("EX"),
          .Itens = {vendido}});
    // Number 0, a null series and a negative code built from a user code. Because the code is
    // explicit, Nota takes nothing from the sequence, and a second note with this code would
    // clash.
    Nota({.Parceiro = ClienteSP,
          .Operacao = OperacaoVenda,
          .Numero = 0,
          .Serie = QString(),
          .Cadastro = Dia(18),
          .Codigo = -UsuarioCopia,
          .Itens = {vendido}});
    // A sale of the second company in the same month and to the same customer as Empresa's notes.
    // A query that forgets to filter on nfempparcod picks it up.
    Nota({.Empresa = EmpresaDF,
          .Parceiro = ClienteSP,
          .Operacao = OperacaoVenda,
          .Numero = 1,
          .Cadastro = Dia(9),
          .Itens = {vendido}});
}

// Extends Monta's data for EmpresaDF: two more partners, brands, stock, packaging, tax rules and
// sales orders, then its own entries and exits. The stock and packaging rows come before the notes
// because Nota copies from them at insert time.
void TFixtureFiscal::MontaLivroDF()
{
    Parceiro({FornecedorDF, "DISTRIBUIDORA CANDANGA LTDA", "66777888000106", "0711122200133",
              Brasilia, false, 0, nullptr});
    // The pipe and the line break in the name reach pardes unchanged, since the value is bound.
    // Text output that separates fields or records with these characters has to deal with them.
    Parceiro({PadariaDF, "PADARIA PÃO | MEL\nLTDA", "77888999000187", "0755566600122", Brasilia,
              true, Brasilia, nullptr});
    ExecutaSQL(QStringLiteral("update par set parcep = '70.000-000', parrua = 'SIA TRECHO 3', "
                              "parbai = 'SIA', parfone = '(61) 3301-0000' where parcod = :0"),
               Variant(FornecedorDF));
    ExecutaSQL(
        QStringLiteral("update par set parfan = 'CERRADO', parcep = '71.200-020', parrua = 'SIG "
                       "QUADRA 1', parbai = 'SETOR GRAFICO', parfone = '(61) 3344-5566', parfax = "
                       "'(61) 3344-5567', paremail = 'fiscal@cerrado.com.br' where parcod = :0"),
        Variant(EmpresaDF));
    ExecutaSQL(QStringLiteral(
                   "update emp set emp_cont_nome = 'MARIA CONTADORA', emp_cont_cnpj = "
                   "'11.111.111/0001-91', emp_cont_cpf = '222.333.444-05', emp_cont_crc = "
                   "'DF-012345/O-6', emp_cont_uf = 'DF', emp_cont_cep = '70.070-010', "
                   "emp_cont_rua = 'SCS QUADRA 2', emp_cont_bairro = 'ASA SUL', emp_cont_fone = "
                   "'(61) 3223-1000', emp_cont_fax = '(61) 3223-1001', emp_cont_email = "
                   "'maria@contabil.com.br' where empparcod = :0"),
               Variant(EmpresaDF));
    ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (7901, 'TIO "
                              "JOAO'), (7902, 'DOCE LAR'), (7903, 'GUARANA'), (7904, 'LIMPEZA')"));
    // Brand codes are the product codes plus 100, so 7801 gets 7901. This holds only while both
    // series keep the same order.
    ExecutaSQL(QStringLiteral("update pro set promarcascod = procod + 100 where procod between "
                              "7801 and 7804"));
    // Stock rows exist for EmpresaDF alone at this point, with item 1 for all four products. Notes
    // of this company written from here on get nfiitem 1; the one Monta wrote earlier isn't
    // updated.
    ExecutaSQL(
        QStringLiteral("insert into est (estempparcod, estprocod, estgenero, estitem) select :0, "
                       "procod, case when procod = 7803 then '22' else '10' end, 1 from pro where "
                       "procod between 7801 and 7804"),
        Variant(EmpresaDF));
    // A second packaging for rice, holding six base units. The bakery's note uses it, so the row
    // must precede that note or its nfiuvemult would be null.
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult) values (:0, :1, 'A', 'FD 6X5KG', 'FD', 6)"),
               VarArrayOf({Variant(EmbalagemArrozFardo), Variant(ProdutoArroz)}));
    for (const int cfop : {1102, 5405})
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (:0, "
                                  "case when :0 < 5000 then 'E' else 'S' end, 'CFOP ' || :0) "
                                  "on conflict do nothing"),
                   Variant(cfop));

    // The company's regime and the product rules by NCM: rice with two rules whose origin is
    // their destination (the lower group is read), sugar and soft drink with one, detergent
    // with none (only an interstate rule). The stock rows name the TARE book's groups.
    ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (7951, "
                              "'NORMAL DF')"));
    ExecutaSQL(QStringLiteral("update emp set empregtribcod = 7951 where empparcod = :0"),
               Variant(EmpresaDF));
    ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes, gtpercrbcicms) values (7961, "
                              "'TRIBUTADO 18', 0), (7962, 'REDUZIDO', 33.33), (7963, 'ST', 0)"));
    // Rice matches twice on equal origin and destination, through SP with group 7961 and through
    // DF with 7962. The detergent rule goes from DF to GO, so a search for equal states finds
    // none.
    ExecutaSQL(QStringLiteral(
        "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values "
        "(7951, 'SP', 'SP', '10063021', 7961), (7951, 'DF', 'DF', '10063021', 7962), "
        "(7951, 'DF', 'DF', '17019900', 7961), (7951, 'DF', 'DF', '22021000', 7963), "
        "(7951, 'DF', 'GO', '34022000', 7961)"));
    // The stock group and the rule's group disagree for some products: rice has 7962 here against
    // 7961 as the lowest rule, and the soft drink has 7961 against 7963. Reading the group from
    // the wrong table therefore changes the result.
    ExecutaSQL(QStringLiteral("update est set estgtcode = case when estprocod = 7801 then 7962 "
                              "else 7961 end where estempparcod = :0"),
               Variant(EmpresaDF));
    // Sales orders: bakery and person on a plan with a term, the RJ client paying at once.
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgpzmedio) values (7971, "
                              "'30 DIAS', 30), (7972, 'A VISTA', 0)"));
    // Orders 7981, 7983 and 7984 use the 30-day plan and 7982 the one with term 0. The notes below
    // link to them by these literal codes.
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvplpgcod) values (:0, 7981, "
                              "7971), (:0, 7982, 7972), (:0, 7983, 7971), (:0, 7984, 7971)"),
               Variant(EmpresaDF));

    // Builds an item of quantity 10 whose base equals its value and whose ICMS follows from the
    // rate: 1500 at 12% gives 180. Changing Valor or Aliquota on the result doesn't recompute the
    // ICMS, so pass the right values in.
    const auto item = [](int produto, int cfop, double valor, double aliquota, double tare = 0) {
        return TItemFixtureFiscal{.Produto = produto,
                                  .Cfop = cfop,
                                  .Quantidade = 10,
                                  .Valor = valor,
                                  .Aliquota = aliquota,
                                  .Base = valor,
                                  .ICMS = valor * aliquota / 100,
                                  .AliquotaTARE = tare};
    };
    // Shortens the notes of EmpresaDF. The lambda captures nothing and can call Nota only because
    // that is a static member. The items are taken by value and moved on, so the caller's
    // variables stay usable. Without an order, pedido 0 ends up as null in nfpvcod.
    const auto nota = [](int parceiro, int operacao, int numero, const QDateTime &cadastro,
                         std::vector<TItemFixtureFiscal> itens,
                         const QString &status = QStringLiteral("FT"), int codigo = 0,
                         int pedido = 0) {
        return Nota({.Empresa = EmpresaDF,
                     .Parceiro = parceiro,
                     .Operacao = operacao,
                     .Numero = numero,
                     .Cadastro = cadastro,
                     .Status = status,
                     .Codigo = codigo,
                     .PedidoVenda = pedido,
                     .Itens = std::move(itens)});
    };
    // Entries for the DF company. They cover an interstate purchase, one inside the DF, an import,
    // an adjustment, and two purchases on either side of the month end.
    nota(FornecedorIsento, OperacaoCompra, 2001, Dia(4), {item(ProdutoArroz, 2102, 1500, 12)});
    nota(FornecedorDF, OperacaoCompra, 2002, Dia(6), {item(ProdutoAcucar, 1102, 300, 18)});
    nota(Estrangeiro, OperacaoImportacao, 2003, Dia(7), {item(ProdutoAcucar, 3102, 900, 18)});
    nota(FornecedorDF, OperacaoAjuste, 2004, Dia(12), {item(ProdutoAcucar, 1102, 10, 18)});
    nota(FornecedorDF, OperacaoCompra, 2005, Dia(31, 23, 59),
         {item(ProdutoDetergente, 1102, 40, 18)});
    // Thirty seconds into April. The date is spelled out because Dia knows neither April nor
    // seconds.
    nota(FornecedorIsento, OperacaoCompra, 2006, QDateTime(QDate(2024, 4, 1), QTime(0, 0, 30)),
         {item(ProdutoRefrigerante, 2102, 70, 12)});

    TItemFixtureFiscal fardo = item(ProdutoArroz, 5102, 1234.5, 18, 2);
    // Switches the item to the six-unit pack. Nota then stores multiplier 6 instead of 1.
    fardo.Embalagem = EmbalagemArrozFardo;
    // Changing the quantity after the fact is harmless, as neither base nor ICMS depends on it.
    // The database derives the unit price from it: 1234.5 / 4 = 308.625.
    fardo.Quantidade = 4;
    // Keeps the returned nfcod for the update below. The items are listed out of product order and
    // with mixed CFOPs and rates, the first at 0%, so their ICMS is 0 + 222.21 + 14.40 + 8.10 =
    // 244.71 on a total of 1419.50.
    const int padaria =
        nota(PadariaDF, OperacaoVenda, 11, Dia(10),
             {item(ProdutoDetergente, 5405, 60, 0, 1), fardo, item(ProdutoAcucar, 5102, 80, 18, 2),
              item(ProdutoRefrigerante, 5102, 45, 18, 2)},
             QStringLiteral("FT"), 0, 7981);
    // Nota has no field for the freight type, so it is set afterwards on this single note.
    ExecutaSQL(QStringLiteral("update nf set nftipofrete = 'C' where nfcod = :0"),
               Variant(padaria));
    TItemFixtureFiscal st = item(ProdutoRefrigerante, 6403, 450, 12, 1);
    // Same tax as on note 1002: 12% of 630 is 75.60, less the 54.00 that the lambda computed.
    st.BaseST = 630;
    st.ICMSST = 21.6;
    nota(ClienteRJ, OperacaoVenda, 12, Dia(13), {st}, QStringLiteral("FT"), 0, 7982);
    TItemFixtureFiscal comDesconto = item(ProdutoAcucar, 5102, 30, 18, 2);
    // Set after item() has run, so base and ICMS stay on the full 30, giving 5.40. Only the note
    // total falls: 25 + 28.50 + 12 = 65.50. The discount also makes nfvldesc non-null.
    comDesconto.Desconto = 1.5;
    nota(ClienteCPF, OperacaoVenda, 13, Dia(14),
         {item(ProdutoArroz, 5102, 25, 18, 2), comDesconto,
          item(ProdutoRefrigerante, 5102, 12, 18, 2)},
         QStringLiteral("FT"), 0, 7983);
    // Substitution tax to a second state, without a sales order.
    TItemFixtureFiscal stSP = item(ProdutoRefrigerante, 6403, 200, 12, 1);
    // 200 raised by 40% is 280, and 12% of that is 33.60. Less the own 24.00 this leaves the 9.60
    // below.
    stSP.BaseST = 280;
    stSP.ICMSST = 9.6;
    nota(ClienteSP, OperacaoVenda, 15, Dia(20), {stSP});
    // Note 14, dated the 15th, is written after note 15, dated the 20th. Insertion order and
    // generated codes thus differ from date order, and a report needs an explicit sort. It has
    // status EX although it is linked to an order.
    nota(FornecedorForaTabela, OperacaoVenda, 14, Dia(15), {item(ProdutoArroz, 5102, 25, 18, 2)},
         QStringLiteral("EX"), 0, 7984);
    // Number 0 with a fixed negative code, like the one in Monta, but with a normal status. Status
    // alone therefore doesn't exclude it.
    nota(ClienteSemEntrega, OperacaoVenda, 0, Dia(18), {item(ProdutoArroz, 5102, 25, 18, 2)},
         QStringLiteral("FT"), -7302);
}

// Adds printer records, their files, freight documents and a tax rule on top of Monta. The printer
// tables are tied together by file id, date and serial number, not by the generated ids.
void TFixtureFiscal::MontaSintegra()
{
    // The second serial has a leading space here but none in the sint60 tables, while BE0101 is
    // padded with trailing spaces there. Matching a printer to its records needs both sides
    // trimmed.
    ExecutaSQL(
        QStringLiteral(
            "insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, maq_ecf_cx, maq_empparcod) "
            "values (nextval('seq_maq_ecf'), 'MP-4000', 'BE0101', '1', :0), "
            "(nextval('seq_maq_ecf'), 'MP-4000', ' BE0202', '2', :0), "
            "(nextval('seq_maq_ecf'), 'MP-4000', 'DF0303', '1', :1)"),
        VarArrayOf({Variant(Empresa), Variant(EmpresaDF)}));
    // arqid 9101: A's month; 9102: B's; 9103: the DF printer's.
    ExecutaSQL(QStringLiteral(
        "insert into sint60m (sint60m_id, sint60m_arqid, sint60m_tip, sint60m_subtip, "
        "sint60m_dtemi, sint60m_numserie, sint60m_numordem, sint60m_modelodocfiscal, "
        "sint60m_contadoridia, sint60m_contadorfdia, sint60m_contadorz, "
        "sint60m_contadorreinicio, sint60m_valorvendabruta, sint60m_totalgeral) values "
        "(nextval('seq_sint60m'), 9102, 60, 'M', '2024-03-05', 'BE0202', 2, '2D', 40, 44, 12, 1, "
        "300.00, 98765.43), "
        "(nextval('seq_sint60m'), 9101, 60, 'M', '2024-03-06', 'BE0101    ', 1, '2D', 21, 25, 8, "
        "0, 50.10, 12500.10), "
        "(nextval('seq_sint60m'), 9101, 60, 'M', '2024-03-05', 'BE0101    ', 1, '2D', 11, 20, 7, "
        "0, 1234.56, 12450.00), "
        "(nextval('seq_sint60m'), 9103, 60, 'M', '2024-03-05', 'DF0303', 1, '2D', 1, 9, 3, 0, "
        "999.99, 999.99), "
        "(nextval('seq_sint60m'), 9101, 60, 'M', '2024-04-01', 'BE0101    ', 1, '2D', 26, 30, 9, "
        "0, 10.00, 12510.10)"));
    // The three partials of BE0101 add up to that day's gross sale in sint60m: 1000.00 + 34.56 +
    // 200.00 = 1234.56. Leaving out the row marked excluded gives 1200.00, so the flag changes the
    // sum. There are no partials for 6 March.
    ExecutaSQL(QStringLiteral(
        "insert into sint60a (sint60a_id, sint60a_arqid, sint60a_tip, sint60a_subtip, "
        "sint60a_dtemi, sint60a_numserie, sint60a_staliq, sint60a_totalparcial, "
        "sint60a_excluido, sint60a_isento) values "
        "(nextval('seq_sint60a'), 9101, 60, 'A', '2024-03-05', 'BE0101    ', 18.00, 1000.00, "
        "'N', 'N'), "
        "(nextval('seq_sint60a'), 9101, 60, 'A', '2024-03-05', 'BE0101    ', 12.00, 34.56, "
        "'S', 'S'), "
        "(nextval('seq_sint60a'), 9101, 60, 'A', '2024-03-05', 'BE0101    ', 12.00, 200.00, "
        "'N', 'S'), "
        "(nextval('seq_sint60a'), 9102, 60, 'A', '2024-03-05', 'BE0202', 12.00, 300.00, 'N', "
        "'N'), "
        "(nextval('seq_sint60a'), 9103, 60, 'A', '2024-03-05', 'DF0303', 17.00, 999.99, 'N', "
        "'N')"));
    // One daily line for rice that agrees with the 18% partial above: 1000.00 at 18% is 180.00.
    ExecutaSQL(QStringLiteral(
        "insert into sint60d (sint60d_id, sint60d_arqid, sint60d_tip, sint60d_subtip, "
        "sint60d_dtemi, sint60d_numserie, sint60d_codpro, sint60d_qtde, sint60d_valor, "
        "sint60d_bcicms, sint60d_staliq, sint60d_vicms) values "
        "(nextval('seq_sint60d'), 9101, 60, 'D', '2024-03-05', 'BE0101    ', '7801', 40.5, "
        "1000.00, 1000.00, 18.00, 180.00)"));
    // Document numbers lie within the day's range in sint60m, such as 12 and 13 in 11 to 20. Taxes
    // are rounded to the cent: 49.80 at 18% is 8.964, stored as 8.96. The second coupon is marked
    // excluded. Product code 07803 has a leading zero, so it equals 7803 only when compared as a
    // number.
    ExecutaSQL(QStringLiteral(
        "insert into sint60i (sint60i_id, sint60i_arqid, sint60i_tip, sint60i_subtip, "
        "sint60i_dtemi, sint60i_numserie, sint60i_modelodocfiscal, sint60i_numordem, "
        "sint60i_numitem, sint60i_codpro, sint60i_qtde, sint60i_valor, sint60i_bcicms, "
        "sint60i_staliq, sint60i_vicms, sint60i_excluido) values "
        "(nextval('seq_sint60i'), 9101, 60, 'I', '2024-03-05', 'BE0101    ', '2D', 12, 1, "
        "'7801', 2, 49.80, 49.80, 18.00, 8.96, 'N'), "
        "(nextval('seq_sint60i'), 9101, 60, 'I', '2024-03-05', 'BE0101    ', '2D', 13, 1, "
        "'7801', 1, 24.90, 24.90, 12.00, 2.99, 'S'), "
        "(nextval('seq_sint60i'), 9102, 60, 'I', '2024-03-05', 'BE0202', '2D', 41, 1, '07803', "
        "3, 300.00, 300.00, 12.00, 36.00, 'N'), "
        "(nextval('seq_sint60i'), 9103, 60, 'I', '2024-03-05', 'DF0303', '2D', 2, 1, '9999', 1, "
        "999.99, 999.99, 17.00, 170.00, 'N')"));
    // Descriptions and units differ from those in pro, so it is visible which source a report
    // used: rice is in KG here but in UN in its base packaging. Codes match sint60i as text,
    // leading zero included.
    ExecutaSQL(QStringLiteral(
        "insert into sint75 (sint75_id, sint75_arqid, sint75_tip, sint75_dti, sint75_dtf, "
        "sint75_codpro, sint75_codncm, sint75_desc, sint75_un, sint75_aliqipi, sint75_aliqicms, "
        "sint75_percredbcicms, sint75_bcicmsst) values "
        "(nextval('seq_sint75'), 9101, 75, '2024-03-01', '2024-03-31', '7801', '', 'ARROZ ECF', "
        "'KG', 0, 18.00, 0, 0), "
        "(nextval('seq_sint75'), 9102, 75, '2024-03-01', '2024-03-31', '07803', '', "
        "'REFRIGERANTE 2L ECF', 'UN', 0, 12.00, 0, 0), "
        "(nextval('seq_sint75'), 9103, 75, '2024-03-01', '2024-03-31', '9999', '', 'OUTRA "
        "EMPRESA', 'UN', 0, 17.00, 0, 0)"));
    // The transport codes that the freight documents below refer to, with the same nature rule and
    // conflict handling as in Monta.
    for (const int cfop : {1353, 2353, 5353})
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (:0, "
                                  "case when :0 < 5000 then 'E' else 'S' end, 'CFOP ' || :0) "
                                  "on conflict do nothing"),
                   Variant(cfop));
    // Makes both partners suppliers, since the freight documents name them as such. ClienteSP is
    // thus customer and supplier at once.
    ExecutaSQL(
        QStringLiteral("insert into forn (forparcod) values (:0), (:1) on conflict do nothing"),
        VarArrayOf({Variant(FornecedorIsento), Variant(ClienteSP)}));
    // Five freight documents. The first is taxed, 150.00 at 12% giving 18.00; the second splits
    // 80.50 into 80.00 exempt and 0.50 other. The third has situation S and a model that isn't a
    // number, and the fourth belongs to EmpresaDF. The last was issued on 31 March and entered on
    // 1 April, so the month it falls in depends on which date is used.
    ExecutaSQL(
        QStringLiteral(
            "insert into cfrete (cfrete_empparcod, cfrete_conhecimento, cfrete_serie, "
            "cfrete_subserie, cfrete_modelo, cfrete_demi, cfrete_dlan, cfrete_situacao, "
            "cfrete_frete, cfrete_fornecedor_cod, cfrete_cfop, cfrete_comp_bcicms, "
            "cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros, cfrete_comp_totalserv) "
            "values (:0, 123, 'U', '', '08', '2024-03-07', '2024-03-08', 'N', '1', :1, '2353', "
            "150.00, 18.00, 0, 0, 150.00), "
            "(:0, 77, '1', '01', '57', '2024-03-12', '2024-03-12', 'N', '0', :2, '1353', 0, 0, "
            "80.00, 0.50, 80.50), "
            "(:0, 9, '1', '', 'XX', '2024-03-20', '2024-03-20', 'S', '2', :2, '5353', 0, 0, 0, "
            "10.00, 10.00), "
            "(:3, 5, '1', '', '57', '2024-03-10', '2024-03-10', 'N', '0', :2, '1353', 0, 0, 0, "
            "5.00, 5.00), "
            "(:0, 300, '1', '', '57', '2024-03-31', '2024-04-01', 'N', '0', :2, '1353', 0, 0, 0, "
            "7.00, 7.00)"),
        VarArrayOf(
            {Variant(Empresa), Variant(FornecedorIsento), Variant(ClienteSP), Variant(EmpresaDF)}));
    ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (7951, "
                              "'REGIME NORMAL')"));
    ExecutaSQL(QStringLiteral("update emp set empregtribcod = 7951 where empparcod = :0"),
               Variant(Empresa));
    // The reduction goes into gtpercredbc here, while MontaLivroDF fills gtpercrbcicms. They are
    // separate columns, so filling one leaves the other unset.
    ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes, gtcstcod, gtaliqicms, gtpercredbc) "
                              "values (7961, 'ARROZ SP', '020', 18, 33.33)"));
    // Rice is the one product with a rule for this regime, and only within SP. A lookup for the
    // other three finds nothing.
    ExecutaSQL(QStringLiteral("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, "
                              "tribgtcod) values (7951, 'SP', 'SP', '10063021', 7961)"));
}

// Adds prices, stock, tax groups and further notes for Empresa. It needs Monta's products and its
// return note 501, which the last statement links to a sale.
void TFixtureFiscal::MontaROI()
{
    ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (7901, 'TIO "
                              "JOAO'), (7902, 'DOCE LAR'), (7903, 'GUARANA'), (7904, 'LIMPEZA') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update pro set promarcascod = procod + 100 where procod between "
                              "7801 and 7804"));
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) values (1, 'TABELA 1', 'SP') "
                              "on conflict do nothing"));
    // Detergent has a price but is marked N in precodisp, so having a preco row isn't the same as
    // being available.
    ExecutaSQL(QStringLiteral(
        "insert into preco (precolpcod, precoprocod, precovlvendaatual, precodisp) values "
        "(1, 7801, 25.9, 'S'), (1, 7802, 4.5, 'S'), (1, 7803, 7.99, 'S'), (1, 7804, 3.2, 'N')"));
    // Uses codes 7964 to 7966, clear of the groups that MontaLivroDF and MontaSintegra insert.
    ExecutaSQL(QStringLiteral(
        "insert into gt (gtcod, gtdes, gtcstcod, gtaliqicms, gtpercredbc, gtstaliqicms) values "
        "(7964, 'TRIBUTADO 18 SP', '000', 18, 0, 0), (7965, 'REDUZIDO SP', '020', 18, 33.33, 0), "
        "(7966, 'ST SP', '060', 18, 0, 18)"));
    // The item numbers differ per product and must exist before the notes below, because Nota
    // copies them into nfiitem: rice items get 3, the soft drink gets 2.
    ExecutaSQL(
        QStringLiteral("insert into est (estempparcod, estprocod, estgtcode, estitem) values "
                       "(:0, 7801, 7965, 3), (:0, 7802, 7964, 1), (:0, 7803, 7966, 2), "
                       "(:0, 7804, 7964, 4)"),
        Variant(Empresa));
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult) values (7812, 7801, 'A', 'FD 6X5KG', 'FD', 6)"));
    ExecutaSQL(QStringLiteral("update cli set clicontricms = 'N' where cliparcod = :0"),
               Variant(ClienteCPF));

    // Always rice, two units, with the ICMS derived from value and rate, so 100 at 18% gives 18.
    // Fields changed on the result later don't affect that ICMS.
    const auto item = [](int cfop, double valor, double aliquota) {
        return TItemFixtureFiscal{.Produto = ProdutoArroz,
                                  .Cfop = cfop,
                                  .Quantidade = 2,
                                  .Valor = valor,
                                  .Aliquota = aliquota,
                                  .Base = valor,
                                  .ICMS = valor * aliquota / 100};
    };
    // The notes here are numbered 2, 4, 6 and 7, which leaves gaps at 3 and 5 in Empresa's
    // sequence.
    const int nota2 = Nota({.Parceiro = ClienteSP,
                            .Operacao = OperacaoVenda,
                            .Numero = 2,
                            .Cadastro = Dia(2),
                            .Itens = {item(5102, 100, 18)}});
    // Overwrites the 3 that Nota copied from est, so this item and the current stock row disagree.
    // Code that reads est instead of the note's own value gives a different answer.
    ExecutaSQL(QStringLiteral("update nfi set nfiitem = 9 where nfinfcod = :0"), Variant(nota2));
    Nota({.Parceiro = ClienteRJ,
          .Operacao = OperacaoVenda,
          .Numero = 4,
          .Serie = QStringLiteral("2"),
          .Cadastro = Dia(3),
          .Itens = {item(6102, 200, 12)}});
    TItemFixtureFiscal st = item(6403, 100, 12);
    // 12% of 150 is 18, and less the own ICMS of 12 that leaves the 6 below. The note total
    // becomes 106.
    st.BaseST = 150;
    st.ICMSST = 6;
    st.CST = QStringLiteral("60");
    // Replaced after item() chose rice. Nota resolves packaging and stock item from the product at
    // insert time, so both follow the soft drink.
    st.Produto = ProdutoRefrigerante;
    Nota({.Parceiro = FornecedorIsento,
          .Operacao = OperacaoVenda,
          .Numero = 6,
          .Cadastro = Dia(4),
          .Itens = {st}});
    // Three lines of the same product that differ in CFOP or rate, so grouping by product alone
    // would merge them. Their ICMS is 7 + 6 + 9.60 = 22.60 on a total of 230.
    Nota({.Parceiro = ClienteCPF,
          .Operacao = OperacaoVenda,
          .Numero = 7,
          .Cadastro = Dia(5),
          .Itens = {item(5102, 100, 7), item(5102, 50, 12), item(6102, 80, 12)}});
    // Both items share CFOP and rate, so a summary by these two holds one line: 50 in value and
    // 3.60 + 2.40 = 6.00 in ICMS.
    Nota({.Parceiro = FornecedorIsento,
          .Operacao = OperacaoDevolucao,
          .Numero = 502,
          .Cadastro = Dia(15),
          .Itens = {item(1202, 30, 12), item(1202, 20, 12)}});
    // Links the return to note 6 of the same partner, written above. The note is found by number
    // and company alone, so another note 502 of Empresa would be changed too.
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 6, nfdevserie = '1', nfdevpar = :0 where "
                              "nfnum = 502 and nfempparcod = :1"),
               VarArrayOf({Variant(FornecedorIsento), Variant(Empresa)}));
    // Points Monta's return at number 9999, which no note in these builders carries, so a search
    // for the original sale comes back empty.
    ExecutaSQL(QStringLiteral("update nf set nfdevnum = 9999, nfdevserie = '1', nfdevpar = :0 "
                              "where nfnum = 501 and nfempparcod = :1"),
               VarArrayOf({Variant(ClienteSP), Variant(Empresa)}));
}
