/*
 * Gives tests of printed invoices the path from a described invoice to the bytes a layout writes
 * for it. `LayoutNota16Test` loads `DadosLayoutNota16` for the suite and points the printer port
 * at a temporary file for each test. A test then describes invoices as `TNotaTeste` values and
 * passes them to `Garante`, which inserts those not yet stored. Next it asks `Imprime` or
 * `ImprimeLayout` for the output, which builds the selection with `SelecaoDe`, runs the layout
 * routine and reads the file back. The invoice number ties the steps together: `CodigoNota`
 * derives the key from it, so tests that share a database need numbers of their own. The operation
 * of an invoice must be one that the suite's data links to the layout under test.
 */
#pragma once

// The invoices of the invoice layout tests: the rows of the suite (layout 16 and the order-style
// layouts on operations of their own), an invoice built for each case (`CriaNota`), the fixture
// invoice every layout prints, and the suite that prints them to a port or to the desktop file.
#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/Layout16.h"
#include "printing/invoice_layouts/Layout18.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/Layout21.h"
#include "printing/invoice_layouts/Layout22.h"
#include "printing/invoice_layouts/Layout23.h"
#include "printing/invoice_layouts/Layout27.h"
#include "printing/invoice_layouts/Layout28.h"
#include "printing/invoice_layouts/Layout29.h"
#include "printing/invoice_layouts/Layout30.h"
#include "printing/invoice_layouts/Layout31.h"
#include "printing/invoice_layouts/Layout32.h"
#include "printing/invoice_layouts/Layout33.h"
#include "printing/invoice_layouts/Layout34.h"
#include "printing/invoice_layouts/Layout35e36.h"
#include "printing/invoice_layouts/Layout37.h"
#include "printing/invoice_layouts/Layout38.h"
#include "printing/invoice_layouts/Layout40.h"
#include "printing/invoice_layouts/LayoutNota.h"
#include "printing/invoice_layouts/LayoutNotaPedido.h"
#include "printing/invoice_layouts/LayoutsFormulario.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace layout_nota_teste {

// The four operations linked to layout 16 in `eol`. The first three are outgoing (`opnfnat` 'S'),
// while `Compra` is incoming ('E'), so its invoices need the other `natureza` in the selection.
inline constexpr int Venda = 9916, VendaVV = 9917, DevolucaoDF = 9918, Compra = 9919;
// Two loadings that differ only in `carparcod`: 9961 points to party 9960, the carrier, and 9962
// holds null there. An invoice with no loading at all is a third case, `Carregamento` 0.
inline constexpr int ComTransportadora = 9961, SemTransportadora = 9962;
// Layout 15's "VV" and "DF" operations.
inline constexpr int VendaVV15 = 9935, DevolucaoDF15 = 9936, RetornoAR26 = 9937,
                     Acompanhamento25 = 9938;
// All three orders belong to party 30, the default customer of `TNotaTeste`. 8601 has the
// customer's order number and an observation, 8602 has an empty `pv_apelido`, and 8603 has one
// filled in.
inline constexpr int Pedido = 8601, OutroPedido = 8602, PedidoComApelido = 8603;
// The order-style layouts' and the forms' operations: 9950 + the layout code; forms 22, 27 and
// 31 to 40: 9700 + the code (their incoming "DC" 9740 + the code, their "DF" 9760 + the code).
inline constexpr int OperacaoLayout(int codigo)
{
    // Layout 23 gives 9973 and layout 31 gives 9731. The second range is needed from 31 on because
    // 9950 + 31 is 9981, already the "AC" operation of form 18, and the numbers up to 9988 are
    // taken in the same way. Layout 16 does not follow the formula: its sale is `Venda`, 9916.
    return codigo == 22 || codigo == 27 || codigo >= 31 ? 9700 + codigo : 9950 + codigo;
}
// Only codes 22, 27, 31 to 38, 40 and 43 have a row for this number, such as 9762 for form 22. The
// incoming operations of forms 18, 23, 28 and 29 are 9982, 9985, 9986 and 9988, so this function
// must not be used for them.
inline constexpr int EntradaLayout(int codigo)
{
    return 9740 + codigo;
}
// Covers the same codes as `EntradaLayout`, for example 9782 for form 22. Forms 15, 18, 20 and 28
// have "DF" operations outside this formula: 9936, 9983, 9984 and 9987.
inline constexpr int DevolucaoLayout(int codigo)
{
    return 9760 + codigo;
}

// The order of the statements matters: layouts, operation types and parties come before the rows
// that refer to them, and the update of `pvdlanc` comes after both inserts into `pv`. Statements
// without "on conflict" count on their rows being absent, so the list is meant for one run per
// database. A new layout needs a row in `lay`, one in `el` with its port and `elqinf`, an
// operation in `opnf`, and a link in `eol`. Operation 214 has its old links deleted first, so that
// layout 20 is the only one left for company 1.
inline const char *const DadosLayoutNota16[] = {
    "insert into topnf (topnfcod, topnfdes) values ('VV', 'VENDA VINCULADA'), ('DF', "
    "'DEVOLUCAO A FORNECEDOR'), ('CO', 'COMPRA') on conflict do nothing",
    "insert into cfop (cfopcod, cfopdes) values (5405, 'VENDA ST') on conflict do nothing",
    "insert into lay (laycod, laydes) values (16, 'FORMULARIO 16')",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 16, '1', 'LPT1', "
    "36)",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9916, 'VENDA DE MERCADORIA', 'S', 'VE', 'C', 'A', 'NF'), (9917, 'VENDA VINCULADA', 'S', "
    "'VV', 'C', 'A', 'NF'), (9918, 'DEVOLUCAO A FORNECEDOR', 'S', 'DF', 'C', 'A', 'NF'), "
    "(9919, 'COMPRA PARA REVENDA', 'E', 'CO', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9916, 16), (1, 9917, 16), "
    "(1, 9918, 16), (1, 9919, 16)",
    "update uf set ufie = '114477990110' where ufsigla = 'SP'",
    "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parsit, parrua, parbai, "
    "parmuncod, parpaiscod) values (9960, 'TRANSPORTES RAPIDOS LTDA', 'RAPIDOS', "
    "'11222333000181', '110220330440', 'A', 'AV DO ESTADO 500', 'CAMBUCI', 3550308, 1)",
    "insert into forn (forparcod) values (9960)",
    "insert into car (carcod, carempparcod, carparcod) values (9961, 1, 9960), (9962, 1, null)",
    "insert into agrupamento (agr_id, agr_ref, agr_prodes, agr_embalagem, agr_un) values "
    "(5, 'AGR5', 'LINHA LIMPEZA', 'CX 12', 'CX'), (9, 'AGR9', 'LINHA MERCEARIA', 'FD 6', 'FD')",
    "update est set est_agrupamento = 5 where estprocod = 9103 and estempparcod = 1",
    "update est set est_agrupamento = 9 where estprocod in (9104, 9105) and estempparcod = 1",
    "insert into gt (gtcod, gtcfopcod, gtdes, gtlegenda) values (9901, 5102, 'TRIBUTADO', 'T1'), "
    "(9902, 5405, 'SUBSTITUICAO', 'ST')",
    "insert into pv (pvempparcod, pvcod, pvparcod, pvrcaparcod, pvcodrem, pvpedcli, pvobs) values "
    "(1, 8601, 30, 22, 'R-77', 'PC-1234', 'ENTREGAR NA DOCA 3 ANTES DAS 10H.')",
    // the order-style layouts, each on an operation of its own
    "insert into lay (laycod, laydes) values (2, 'PEDIDO 2'), (3, 'PEDIDO 3'), (4, 'PEDIDO 4'), "
    "(5, 'PEDIDO 5'), (7, 'PEDIDO 7') on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) select "
    "9950 + c, 'VENDA PEDIDO ' || c, 'S', 'VE', 'C', 'A', 'NF' from unnest(array[2, 3, 4, 5, 7]) c",
    // no form capacity on continuous paper: elqinf 0
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) select 1, c, '1', 'LPT1', 0 "
    "from unnest(array[2, 3, 4, 5, 7]) c on conflict do nothing",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) select 1, 9950 + c, c from "
    "unnest(array[2, 3, 4, 5, 7]) c",
    "insert into pv (pvempparcod, pvcod, pvparcod, pvrcaparcod, pv_apelido) values (1, 8602, 30, "
    "22, ''), (1, 8603, 30, 22, 'ZE DA ESQUINA')",
    // the pre-printed forms, each on an operation of its own; batches of product 9101
    "insert into lay (laycod, laydes) values (13, 'FORMULARIO 13'), (15, 'FORMULARIO 15'), (25, "
    "'FORMULARIO 25'), (26, "
    "'FORMULARIO 26') on "
    "conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 13, '1', 'LPT1', "
    "36), (1, 15, '1', 'LPT1', 36), (1, 25, '1', 'LPT1', 36), (1, 26, '1', 'LPT1', 36) on conflict "
    "do nothing",
    "insert into topnf (topnfcod, topnfdes) values ('AR', 'RETORNO'), ('AC', 'ACOMPANHAMENTO') "
    "on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9963, 'VENDA FORMULARIO 13', 'S', 'VE', 'C', 'A', 'NF'), (9965, 'VENDA FORMULARIO 15', 'S', "
    "'VE', 'C', 'A', 'NF'), (9935, 'VENDA VINCULADA 15', 'S', 'VV', 'C', 'A', 'NF'), (9936, "
    "'DEVOLUCAO FORMULARIO 15', 'S', 'DF', 'C', 'A', 'NF'), (9976, 'VENDA FORMULARIO 26', 'S', "
    "'VE', 'C', 'A', 'NF'), (9937, 'RETORNO FORMULARIO 26', 'S', 'AR', 'C', 'A', 'NF'), (9975, "
    "'VENDA FORMULARIO 25', 'S', 'VE', 'C', 'A', 'NF'), (9938, 'ACOMPANHAMENTO 25', 'S', 'AC', "
    "'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9963, 13), (1, 9965, 15), "
    "(1, 9935, 15), (1, 9936, 15), (1, 9976, 26), (1, 9937, 26), (1, 9975, 25), (1, 9938, 25)",
    // the driver (the carrier's party) and a vehicle
    "insert into mot (motparcod) values (9960)",
    "insert into vei (veicod, veides, veiplaca, veiufplaca) values (9960, 'TRUCK', 'ABC1D23', "
    "'SP')",
    "insert into lote (lotecod, loteprocod, lotedes) values (9901, 9101, 'L1'), (9902, 9101, "
    "'L2'), (9903, 9101, 'L3')",
    // forms 18 to 21, each on an operation of its own (9950 + the code); 18 also for "AC", "DC"
    // and "DF", 20 also for "DF" and for operation 214
    "insert into lay (laycod, laydes) values (18, 'FORMULARIO 18'), (19, 'FORMULARIO 19'), (20, "
    "'FORMULARIO 20'), (21, 'FORMULARIO 21') on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) select 1, c, '1', 'LPT1', 36 "
    "from unnest(array[18, 19, 20, 21]) c on conflict do nothing",
    "insert into topnf (topnfcod, topnfdes) values ('DC', 'DEVOLUCAO DE CLIENTE') on conflict do "
    "nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) select "
    "9950 + c, 'VENDA FORMULARIO ' || c, 'S', 'VE', 'C', 'A', 'NF' from unnest(array[18, 19, 20, "
    "21]) c",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9981, 'ACOMPANHAMENTO 18', 'S', 'AC', 'C', 'A', 'NF'), (9982, 'DEVOLUCAO DE CLIENTE 18', "
    "'E', 'DC', 'C', 'A', 'NF'), (9983, 'DEVOLUCAO A FORNECEDOR 18', 'S', 'DF', 'C', 'A', 'NF'), "
    "(9984, 'DEVOLUCAO A FORNECEDOR 20', 'S', 'DF', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) select 1, 9950 + c, c from "
    "unnest(array[18, 19, 20, 21]) c",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9981, 18), (1, 9982, 18), "
    "(1, 9983, 18), (1, 9984, 20)",
    "delete from eol where eolempparcod = 1 and eolopnfcod = 214",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 214, 20)",
    "update pv set pvdlanc = '2026-12-09 10:30' where pvempparcod = 1 and pvcod in (8601, 8602, "
    "8603)",
    // form 23 on its own operation
    "insert into lay (laycod, laydes) values (23, 'FORMULARIO 23') on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 23, '1', 'LPT1', "
    "36) on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9973, 'VENDA FORMULARIO 23', 'S', 'VE', 'C', 'A', 'NF'), (9985, 'ENTRADA FORMULARIO 23', "
    "'E', 'DC', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9973, 23), (1, 9985, 23)",
    // form 28: a sale, an incoming "DC" and a "DF"
    "insert into lay (laycod, laydes) values (28, 'FORMULARIO 28') on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 28, '1', 'LPT1', "
    "36) on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9978, 'VENDA FORMULARIO 28', 'S', 'VE', 'C', 'A', 'NF'), (9986, 'ENTRADA FORMULARIO 28', "
    "'E', 'DC', 'C', 'A', 'NF'), (9987, 'DEVOLUCAO FORMULARIO 28', 'S', 'DF', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9978, 28), (1, 9986, 28), "
    "(1, 9987, 28)",
    // form 30
    "insert into lay (laycod, laydes) values (30, 'FORMULARIO 30') on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 30, '1', 'LPT1', "
    "36) on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9980, 'VENDA FORMULARIO 30', 'S', 'VE', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9980, 30)",
    // form 29: a sale and an incoming "DC"
    "insert into lay (laycod, laydes) values (29, 'FORMULARIO 29') on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 29, '1', 'LPT1', "
    "36) on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9979, 'VENDA FORMULARIO 29', 'S', 'VE', 'C', 'A', 'NF'), (9988, 'ENTRADA FORMULARIO 29', "
    "'E', 'DC', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9979, 29), (1, 9988, 29)",
    // forms 22, 27, 32, 33 and 38: a sale, an incoming "DC" and a "DF" each
    "insert into lay (laycod, laydes) select c, 'FORMULARIO ' || c from unnest(array[22, 27, 32, "
    "33, 38]) c on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) select 1, c, '1', 'LPT1', 36 "
    "from unnest(array[22, 27, 32, 33, 38]) c on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) select "
    "o.cod, o.des || c, o.nat, o.tipo, 'C', 'A', 'NF' from unnest(array[22, 27, 32, 33, 38]) c "
    "cross join lateral (values (9700 + c, 'VENDA FORMULARIO ', 'S', 'VE'), (9740 + c, 'ENTRADA "
    "FORMULARIO ', 'E', 'DC'), (9760 + c, 'DEVOLUCAO FORMULARIO ', 'S', 'DF')) o(cod, des, nat, "
    "tipo)",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) select 1, o, c from unnest(array[22, "
    "27, 32, 33, 38]) c cross join lateral unnest(array[9700 + c, 9740 + c, 9760 + c]) o",
    // forms 34 to 37, 31, 40 and 43 (15's routine): a sale, an incoming "DC" and a "DF" each
    "insert into lay (laycod, laydes) select c, 'FORMULARIO ' || c from unnest(array[31, 34, 35, "
    "36, 37, 40, 43]) c on conflict do nothing",
    "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) select 1, c, '1', 'LPT1', 36 "
    "from unnest(array[31, 34, 35, 36, 37, 40, 43]) c on conflict do nothing",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) select "
    "o.cod, o.des || c, o.nat, o.tipo, 'C', 'A', 'NF' from unnest(array[31, 34, 35, 36, 37, 40, "
    "43]) c cross join lateral (values (9700 + c, 'VENDA FORMULARIO ', 'S', 'VE'), (9740 + c, "
    "'ENTRADA FORMULARIO ', 'E', 'DC'), (9760 + c, 'DEVOLUCAO FORMULARIO ', 'S', 'DF')) o(cod, "
    "des, nat, tipo)",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) select 1, o, c from unnest(array[31, "
    "34, 35, 36, 37, 40, 43]) c cross join lateral unnest(array[9700 + c, 9740 + c, 9760 + c]) o",
    // cheques, for the "CH/DH" payment form
    "insert into tc (tccod, tcdes, tctdoc, tccom) values (9990, 'CHEQUE', 'CH', 'S')",
};

// One item line, usually written positionally as product, quantity and total, so a new field
// belongs at the end or existing lists change meaning. The defaults for `Cfop` and `Grupo` go
// together: tax group 9901 is stored with 5102, and a substitution item would take 5405 with 9902.
struct TItemTeste
{
    int Produto;
    double Quantidade;
    // The value of the whole line, stored in `nfivl`, not a unit price. The invoice header does
    // not add these up: its totals are constants in `CriaNota`.
    double Total;
    double Vendido = 0;
    int Cfop = 5102;
    // Kept as text so that the leading zeros survive; a number would turn "000" into 0.
    const char *Cst = "000";
    int Grupo = 9901;
};

// One invoice of layout 16 as a case needs it.
struct TNotaTeste
{
    // Used as `nfnum` and, through `CodigoNota`, as the source of the invoice's key. Two
    // descriptions with the same number therefore stand for the same stored invoice, even when
    // their operations differ.
    int Numero;
    QList<TItemTeste> Itens;
    int Operacao = Venda;
    int Cliente = 30;
    // 0 means no loading and is stored as null in `nfcarcod`.
    int Carregamento = ComTransportadora;
    // 0 is stored as null in the header's `nfpvcod`, while the items receive the number as it
    // stands in `nfippcod`.
    int Pedido = 0;
    // With 0 the invoice gets no receivable title at all, rather than a title without instalments.
    int Parcelas = 0;
    QString Observacao = QString();
    // Goes to `nfvldesc` alone. The invoice total stays at 1255 whatever the discount, so a case
    // must not expect the two to agree.
    double Desconto = 0;
    // the items carry the tax message the observation prints
    bool MensagemFiscal = true;
};

// Invoice 7 gets the key 160007. The same key also serves as the code of the receivable title, and
// `Garante`, `Status` and `Desmarca` find the invoice by it, so the offset has to stay in this one
// place.
inline int CodigoNota(int numero)
{
    return 160000 + numero;
}

// Inserts the invoice, its items (the first packaging of each product), its receivable title
// with `Parcelas` bank-slip instalments (the tenth and later ones in cash).
inline void CriaNota(const TNotaTeste &n)
{
    // The title and its instalments reuse this value as `cprcod`, which keeps every row of one
    // invoice traceable from its number.
    const int cod = CodigoNota(n.Numero);
    // Values that a case cannot choose are constants here, and they fit together: 1234.5 of
    // products + 15 freight + 2.5 insurance + 3 other expenses = 1255, with IPI at 0. The status
    // starts as 'FT', the same one `Desmarca` restores. Both dates lie before the suite's fixed
    // clock of 15 December 2026.
    ExecutaSQL(
        QStringLiteral(
            "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, "
            "nfsta, nfcarcod, nfpvcod, nfdtemi, nfdtsai, nfvlpro, nfvlfrete, nfvlseguro, "
            "nfvloutrasdesp, nfvlipi, nfvl, nfpesobruto, nfpesoliq, nftipofrete, nfobs, "
            "nfvldesc) values (:0, 1, :1, '1', :2, :3, 'FT', :4, :5, '2026-12-10', "
            "'2026-12-11', 1234.5, 15, 2.5, 3, 0, 1255, 120.5, 110.25, 'C', :6, :7)"),
        VarArrayOf({cod, n.Numero, n.Cliente, n.Operacao,
                    n.Carregamento ? Variant(n.Carregamento) : Variant::Null(),
                    n.Pedido ? Variant(n.Pedido) : Variant::Null(), n.Observacao, n.Desconto}));
    // Incremented before use, so the items are numbered from 1 in the order of the list.
    int seq = 0;
    // Parameter `:4`, the product, is used twice: as the item's product and to look up the lowest
    // `uvecod` among its packagings. A product without a row in `uve_base` would get a null
    // packaging, since `min` over no rows is null.
    for (const TItemTeste &i : n.Itens)
        ExecutaSQL(QStringLiteral(
                       "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, "
                       "nfinfserie, nfiprocod, nfiuvecod, nfipuveun, nfiqtde, nfivl, "
                       "nfi_val_vendido, nficfopcod, nficstcod, nfigtcod, nfialiqicms, nfippcod, "
                       "nfigtmens) select :0, :1, 1, :2, :3, '1', :4, (select min(uvecod) from "
                       "uve_base where uveprocod = :4), 'UN', :5, :6, :7, :8, :9, :10, 18, :11, "
                       "case when :12 then 'ICMS RECOLHIDO POR SUBSTITUICAO TRIBUTARIA' else "
                       "'' end"),
                   VarArrayOf({cod, ++seq, n.Cliente, n.Numero, i.Produto, i.Quantidade, i.Total,
                               i.Vendido, i.Cfop, QString::fromLatin1(i.Cst), i.Grupo, n.Pedido,
                               n.MensagemFiscal}));
    // The items are already stored at this point; only the title and the instalments are skipped.
    if (n.Parcelas == 0)
        return;
    // The title must exist before the instalments below, which refer to it by company and code. It
    // carries the invoice's number and series as its document.
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprdocserie) values (1, :0, 'CRC', :1, :2, '1')"),
               VarArrayOf({cod, n.Cliente, n.Numero}));
    // Due dates and values both grow with the instalment number: g = 1 falls due on 2027-02-08
    // with 250.75, and g = 5 on 2027-06-08 with 1253.75. Distinct values make a swapped or missing
    // instalment visible in the output. They do not add up to the invoice total. From g = 10 on
    // `cprpgtccod` changes from 2 to 1, so at least ten instalments are needed to get both payment
    // forms on one invoice.
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) select 1, :0, g, date "
                              "'2027-01-09' + 30 * g, 250.75 * g, case when g >= 10 then 1 else "
                              "2 end, 'A' from generate_series(1, :1) g"),
               VarArrayOf({cod, n.Parcelas}));
}

// The fixture invoice every layout prints: three items of which two are grouped, five
// instalments in bank slips, a loading with its carrier, an order with its observation.
inline TNotaTeste NotaFixture(int numero, int operacao = Venda)
{
    // Products 9104 and 9105 are the grouped pair: the suite's data puts both in grouping 9, while
    // it assigns none to 9101. The customer, the loading and the tax message keep their defaults.
    TNotaTeste n{numero, {{9101, 2, 21.8}, {9104, 1, 10}, {9105, 3, 36}}};
    n.Operacao = operacao;
    n.Pedido = Pedido;
    n.Parcelas = 5;
    return n;
}

// An invoice of a pre-printed form: the order 8601, `parcelas` instalments, no tax message.
inline TNotaTeste NotaFormulario(int numero, QList<TItemTeste> itens, int operacao, int parcelas)
{
    // The list is taken by value and moved in, so callers can pass a temporary without a second
    // copy.
    TNotaTeste n{numero, std::move(itens)};
    n.Operacao = operacao;
    n.Pedido = Pedido;
    n.Parcelas = parcelas;
    // Must be switched off explicitly, because the default of `TNotaTeste` is true and would store
    // the substitution text on each item.
    n.MensagemFiscal = false;
    return n;
}

// Makes `quantos` lines that can be told apart by quantity and total, each at 10 a unit. For 3 it
// gives product 9102 with 1 and 10, 9101 with 2 and 20, then 9102 with 3 and 30. The suite's data
// puts neither product in a grouping, so the list suits cases that count lines, such as filling a
// form past its capacity. Zero gives an empty list.
inline QList<TItemTeste> ItensSimples(int quantos)
{
    QList<TItemTeste> itens;
    for (int i = 0; i < quantos; ++i)
        itens.append({i % 2 ? 9101 : 9102, double(i + 1), 10.0 * (i + 1)});
    return itens;
}

// Selects by invoice number, not by key: {7, 8} becomes "nfnum in (7,8)". The list must not be
// empty, since "in ()" is not valid in PostgreSQL. `natureza` takes the letters of `opnfnat`, so
// invoices of an incoming operation need "E" instead of the default. `codigo` must be the layout
// that is going to print, and matters most where one routine serves two layouts.
inline TSQLNotasLayout SelecaoDe(QList<int> numeros, const QString &natureza = QStringLiteral("S"),
                                 int codigo = 16)
{
    QStringList lista;
    for (int n : numeros)
        lista << QString::number(n);
    return {
        MontaSQLNotasLayout(
            MontaSelecaoNotas(EmpresaDemo,
                              QStringLiteral("nfnum in (") + lista.join(u',') + QStringLiteral(")"),
                              QString(), QString(), QString(), natureza, QString(), QString()),
            codigo),
        Variant()};
}

// A layout of the table of all layouts: its code, its entry and the file of "<Arquivo>".
struct TLayoutTeste
{
    int Codigo;
    TImprimeLayoutNota Imprime;
    // Must be the name the routine itself writes in the work area, because `ImprimeLayout` deletes
    // and reads exactly this file.
    QString Arquivo;
};

// Codes 15 and 43 share one routine, as do 35 and 36; there only the code given to the selection
// tells the layouts apart. The file name does not follow from the kind of layout: order layout 7
// is listed with "Nota.txt", forms 27 and 38 with "Pedido.txt", and 19 and 30 with "Notas.txt". A
// new layout has to be added here before `ImprimeLayout` can print it.
inline QList<TLayoutTeste> TodosOsLayouts()
{
    const QString pedido = QStringLiteral("Pedido.txt"), nota = QStringLiteral("Nota.txt");
    return {{2, ImprimeNFLayout2, pedido},    {3, ImprimeNFLayout3, pedido},
            {4, ImprimeNFLayout4, pedido},    {5, ImprimeNFLayout5, pedido},
            {7, ImprimeNFLayout7, nota},      {13, ImprimeNFLayout13, nota},
            {15, ImprimeNFLayout15e43, nota}, {16, ImprimeNFLayout16, nota},
            {18, ImprimeNFLayout18, nota},    {19, ImprimeNFLayout19, QStringLiteral("Notas.txt")},
            {20, ImprimeNFLayout20, nota},    {21, ImprimeNFLayout21, nota},
            {23, ImprimeNFLayout23, nota},    {28, ImprimeNFLayout28, nota},
            {29, ImprimeNFLayout29, nota},    {30, ImprimeNFLayout30, QStringLiteral("Notas.txt")},
            {25, ImprimeNFLayout25, nota},    {26, ImprimeNFLayout26, nota},
            {22, ImprimeNFLayout22, nota},    {27, ImprimeNFLayout27, pedido},
            {38, ImprimeNFLayout38, pedido},  {32, ImprimeNFLayout32, nota},
            {33, ImprimeNFLayout33, nota},    {34, ImprimeNFLayout34, nota},
            {35, ImprimeNFLayout35e36, nota}, {36, ImprimeNFLayout35e36, nota},
            {37, ImprimeNFLayout37, nota},    {31, ImprimeNFLayout31, nota},
            {40, ImprimeNFLayout40, nota},    {43, ImprimeNFLayout15e43, nota}};
}

inline TLayoutTeste LayoutDoCodigo(int codigo)
{
    for (const TLayoutTeste &l : TodosOsLayouts())
        if (l.Codigo == codigo)
            return l;
    // An unknown code yields an entry with code 0, no routine and no file name. Callers do not
    // check for it, so they must pass a code from the table.
    return {};
}

// Base of the layout tests. GoogleTest builds a new object for each test, so the clock, the work
// area and the port directory start fresh, while the data loaded for the suite is shared. Tests
// should put back the invoices they mark, with `Desmarca`, if they print them again.
class LayoutNota16Test : public FormsTest
{
protected:
    // Runs once, before the first test of the suite. The query looks for layout 16, a row that
    // `DadosLayoutNota16` itself inserts, so it finds something as soon as the data is in place.
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from lay where laycod = 16", DadosLayoutNota16);
    }

    // The base class goes first, and the session's company and user are set after it so that they
    // are the ones in force during the test.
    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        Sessao.CodigoUsuario = 2;
        // A fatal assertion on purpose: without the directory the port below would map to a
        // useless path, and GoogleTest does not run the test body after a fatal failure here.
        ASSERT_TRUE(portas_.isValid());
        // LPT1, the port of every `el` row in the suite's data, ends in a file the test can read.
        // LPT9 leads into a directory that is not expected to exist, which gives tests a port that
        // cannot be opened.
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()},
                                 {QStringLiteral("LPT9"), QStringLiteral("/sem/porta/lpt9.prn")}});
        // Puts back the form capacity of layout 16, so a test may change it to force another page
        // break without affecting the next one. The other layouts are not reset here.
        ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 16"));
        ExecutaSQL(QStringLiteral("update conf set confmensnf = '' where confempparcod = 1"));
    }
    // The port map is static and outlives the test object, whose temporary directory is deleted
    // with it. Clearing the map keeps later tests from printing to a path that is gone.
    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        FormsTest::TearDown();
    }

    // Where the output for LPT1 lands; the map in `SetUp` and the reading methods must agree on
    // it.
    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }

    // Creates the invoices once (a number already there is kept).
    static void Garante(const QList<TNotaTeste> &notas)
    {
        // The check looks at the key alone. If a number is already stored with other items or
        // another operation, the old invoice stays and the new description is ignored, so a
        // changed case needs a new number or a fresh database.
        for (const TNotaTeste &n : notas)
            if (!ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = :0"),
                                   CodigoNota(n.Numero)))
                CriaNota(n);
    }

    // The bytes of layout 16 printing `numeros` to the printer or to the text file.
    QByteArray Imprime(const QList<int> &numeros, bool impressora,
                       const QString &motivo = QString(),
                       const QString &natureza = QStringLiteral("S"))
    {
        // Both possible outputs are deleted first, so that bytes of an earlier print in the same
        // test cannot pass for the result of this one.
        QFile::remove(Porta());
        QFile::remove(area_.Arquivo(QStringLiteral("Nota.txt")));
        ImprimeNFLayout16(SelecaoDe(numeros, natureza), motivo,
                          impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo,
                          false);
        QFile f(impressora ? Porta() : area_.Arquivo(QStringLiteral("Nota.txt")));
        // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a function
        // that returns a value. When nothing was printed the file is missing, the test is marked
        // as failed and the result is an empty array.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }

    // The bytes of layout `codigo` printing `numeros` (of its operation) to the printer or to its
    // text file.
    QByteArray ImprimeLayout(int codigo, const QList<int> &numeros, bool impressora,
                             const QString &motivo = QString(), bool avisar = false)
    {
        const TLayoutTeste layout = LayoutDoCodigo(codigo);
        QFile::remove(Porta());
        QFile::remove(area_.Arquivo(layout.Arquivo));
        // The nature is fixed at "S", so this helper is for outgoing operations. An incoming "DC"
        // invoice has to be printed by calling the routine with a selection made for "E". The code
        // goes into the selection as well, which is what separates 35 from 36.
        layout.Imprime(SelecaoDe(numeros, QStringLiteral("S"), codigo), motivo,
                       impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo,
                       avisar);
        QFile f(impressora ? Porta() : area_.Arquivo(layout.Arquivo));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }

    // Counts the 'IM' rows by invoice number, so printing twice can be told from printing once.
    // `nfs` is searched by `nfsnfnum`, unlike `Status`, which uses the key.
    static int Marcas(int numero)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from nfs where nfsnfnum = :0 and "
                                              "nfsnfsta = 'IM'"),
                               numero)
            .AsInteger();
    }
    static QString Status(int numero)
    {
        return RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"),
                               CodigoNota(numero))
            .AsString();
    }
    // Undoes the traces of a print so that a stored invoice can serve again: `Garante` would keep
    // it with its marks. All `nfs` rows of the number go, not just the 'IM' ones, and the status
    // returns to the 'FT' that `CriaNota` gave it.
    static void Desmarca(const QList<int> &numeros)
    {
        for (int n : numeros) {
            ExecutaSQL(QStringLiteral("delete from nfs where nfsnfnum = :0"), n);
            ExecutaSQL(QStringLiteral("update nf set nfsta = 'FT' where nfcod = :0"),
                       CodigoNota(n));
        }
    }

    // Holds the time at 08:15:42 on 15 December 2026, so that a printed date or hour can be
    // compared byte for byte.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 12, 15), QTime(8, 15, 42))};
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    // Deleted with the test object, including the port file, so no printed output passes from one
    // test to another.
    QTemporaryDir portas_;
};

} // namespace layout_nota_teste
