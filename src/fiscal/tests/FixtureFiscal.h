#pragma once

// The company and the month every fiscal-file test starts from (written through bound parameters
// on dbvux(); tests add their own rows on top). Every code is fixed, so tests name them.
//
// Companies: Empresa in Campinas (SP), its CNPJ stored with punctuation; EmpresaDF in Brasília
// (DF). Parties: an in-state client (SP), an out-of-state client (RJ), a client without a
// delivery municipality (its own in MG), a person (CPF, no registration), a foreign supplier
// (no document, no municipality), the supplier "AÇÚCAR & CAFÉ LTDA" (PR, registration "ISENTO")
// and a supplier whose name holds a character outside Windows-1252 (SC).
//
// The month, March 2024, of Empresa (operations of species "NF", CST "000"):
//   entries  1234567 from the "ISENTO" supplier: two items under CFOP 2102 at 12 % and 18 %,
//                    the second with IPI (4 March)
//            88      an import from the foreign supplier, freight and insurance (6 March)
//            501     a return of the in-state client, CFOP 1202 (11 March)
//            9001    an adjustment (type "AJ", never in a file) (12 March)
//            4321    from the supplier outside Windows-1252 with substitution tax (15 March)
//            1300    at 23:59 on the last day; 1301 at 00:00 on 1 April (outside)
//   exits    1001    to the in-state client, two items of CFOP 5102 at 18 % (freight,
//                    apportioned expenses, a discount), written seq 2 before seq 1 (5 March)
//            1002    to the RJ client with substitution tax, CFOP 6403 (7 March)
//            1003    to the client without a delivery municipality, CFOP 6102, IPI (8 March)
//            1004    to the person, an amount of 20.005 (13 March)
//            1005    cancelled ("EX") to the in-state client (14 March)
//   a work copy of user UsuarioCopia (nfcod −7301, number 0, 18 March), which no writer lists;
//   EmpresaDF: exit 1 to the in-state client (9 March).
#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

struct TItemFixtureFiscal
{
    int Produto = 0;
    int Cfop = 0;
    double Quantidade = 1;
    double Valor = 0; // nfivl
    double Aliquota = 0;
    double Base = 0;
    double ICMS = 0;
    double IPI = 0;
    double Frete = 0;
    double Seguro = 0;
    double Desconto = 0;
    double DespesasRateadas = 0;
    double BaseST = 0;
    double ICMSST = 0;
    double Isento = 0;
    double Outros = 0;
    QString CST = QStringLiteral("000");
    int Sequencia = 0;       // 0: its place in the note
    int Embalagem = 0;       // nfiuvecod; 0: the product's own packaging
    double AliquotaTARE = 0; // nfialiqtare
};

struct TNotaFixtureFiscal
{
    int Empresa = 0; // 0: TFixtureFiscal::Empresa
    int Parceiro = 0;
    int Operacao = 0;
    int Numero = 0;
    QString Serie = QStringLiteral("1");
    QDateTime Cadastro; // nfcadhorario; also the issue and exit dates
    QString Status = QStringLiteral("FT");
    int Codigo = 0;      // 0: from the sequence; negative: a user's work copy
    int PedidoVenda = 0; // nfpvcod; 0: none
    std::vector<TItemFixtureFiscal> Itens;
};

class TFixtureFiscal
{
public:
    static constexpr int Empresa = 7001;
    static constexpr int EmpresaDF = 7002;
    static constexpr int ClienteSP = 7101;
    static constexpr int ClienteRJ = 7102;
    static constexpr int ClienteSemEntrega = 7103;
    static constexpr int ClienteCPF = 7104;
    static constexpr int Estrangeiro = 7105;
    static constexpr int FornecedorIsento = 7106;
    static constexpr int FornecedorForaTabela = 7107;
    static constexpr int UsuarioCopia = 7301;
    static constexpr int OperacaoVenda = 7501;      // S, "VE"
    static constexpr int OperacaoCompra = 7502;     // E, "CO"
    static constexpr int OperacaoDevolucao = 7503;  // E, "DC" (a client's return)
    static constexpr int OperacaoImportacao = 7504; // E, "CO", foreign origin
    static constexpr int OperacaoAjuste = 7505;     // E, "AJ"
    static constexpr int ProdutoArroz = 7801;
    static constexpr int ProdutoAcucar = 7802;
    static constexpr int ProdutoRefrigerante = 7803;
    static constexpr int ProdutoDetergente = 7804;

    // The month: 1 March 2024 00:00 to 31 March 2024 23:59:59.999.
    static QDate InicioMes() { return QDate(2024, 3, 1); }
    static QDate FimMes() { return QDate(2024, 3, 31); }
    static QDateTime InicioPeriodo(const QDate &dia) { return QDateTime(dia, QTime(0, 0)); }
    static QDateTime FimPeriodo(const QDate &dia) { return QDateTime(dia, QTime(23, 59, 59, 999)); }

    // The Federal District company's month (MontaLivroDF), for the electronic fiscal book.
    static constexpr int FornecedorDF = 7108;        // CEP "70.000-000"
    static constexpr int PadariaDF = 7109;           // a "|" and a line break in its name, no CEP
    static constexpr int EmbalagemArrozFardo = 7811; // a second packaging of ProdutoArroz

    // Writes the companies, parties, operations, products and the month above.
    static void Monta();

    // On top of Monta: the DF company's accountant and address, stock rows, brands and item
    // classes, two DF parties, a second packaging of rice, and its month of March 2024:
    //   entries 2102 from the "ISENTO" supplier (4 March); 1102 from the DF supplier (6 March);
    //           3102 from the foreign supplier, without municipality (7 March);
    //           an adjustment "AJ" (12 March); 1102 at 23:59 on the last day (in);
    //           1102 at 00:00:30 on 1 April (out)
    //   exits   5102 to the in-state client (9 March, from Monta); 5405 (detergent) and
    //           three 5102 to the bakery, the rice in 4 bales of 6, CIF (10 March); 6403 with
    //           substitution tax to the RJ client (13 March); three 5102 to the person (CPF
    //           stored punctuated), one with a discount (14 March); cancelled 5102 to the
    //           supplier outside Windows-1252 (15 March); 6403 with substitution tax to the SP
    //           client, without a sales order (20 March);
    //   a work copy to the client without delivery municipality (−7302, 18 March).
    // Every exit item carries a TARE rate. Exits 11 to 14 come from sales orders, the RJ
    // client's paid at once (term 0). The company's regime has rules by NCM whose origin is
    // their destination for rice (two: DF and SP), sugar and soft drink; none for detergent.
    // The stock rows name the TARE groups (rice's with a base reduction of 33,33 %).
    static void MontaLivroDF();

    // On top of Monta, the company's fiscal printers and freight bills of March 2024:
    //   printers  PrinterA ("BE0101", stored in the rows with trailing blanks) and PrinterB of
    //             Empresa, PrinterDF of EmpresaDF, all three with a day on 5 March (A also on
    //             6 March): A's 5 March has a 60A at 18 %, one excluded and exempt, one exempt,
    //             a 60D of rice and 60I items of rice (one cancelled); B's a 60A at 12 % and a 60I
    //             of "07803"; the month's 75 rows of A's import: "7801" and "07803";
    //   freight   bill 123 of an out-of-state carrier (the "ISENTO" supplier, CFOP 2353) on
    //             8 March, bill 77 of the in-state client as carrier (CFOP 1353) on 12 March,
    //             bill 9 on an exit CFOP 5353 on 20 March, bill 5 of EmpresaDF, and bill 300 on
    //             1 April (outside);
    //   a tax rule of rice's NCM in SP for the company's regime: 18 %, base reduced 33.33 %.
    static void MontaSintegra();

    // On top of Monta, for the ROI file: the company's stock rows (item classes 3, 1, 2, 4),
    // brands, price list 1 (detergent not available), a second packaging of rice ("FD" of 6),
    // tax groups (soft drink's under substitution, CST "060", 18 %), and more of March 2024:
    //   exits   2 to the in-state client, 5102 at 18 %, item class 9 on the item (2 March);
    //           4, series "2", to the RJ client, 6102 at 12 % (3 March);
    //           6 to the "ISENTO" supplier, 6403 at 12 % with substitution tax, CST "60"
    //           (4 March); 7 to the person (not an ICMS taxpayer): 5102 at 7 %, 5102 at 12 %,
    //           6102 at 12 % (5 March)
    //   returns 502 from the "ISENTO" supplier of invoice 6, two items of 1202 at 12 %
    //           (15 March); 501 (from Monta) names an invoice 9999 that does not exist.
    static void MontaROI();

    // One note with its items; its nfcod.
    static int Nota(const TNotaFixtureFiscal &nota);
};
