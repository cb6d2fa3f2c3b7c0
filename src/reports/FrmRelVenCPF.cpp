/*
 * Sets the ICMS of each sold item against that of its product's latest entry and prints the
 * balance per invoice and for the whole run. The print button reopens QSaida through
 * SelecionaSaidas, then starts a print job whose callback runs one TRelVenCPF over those rows. The
 * run finds a new invoice by comparing each row with the one before, so the order by must keep an
 * invoice's items together. Item adds to the invoice sums, Subtotal moves them to the grand sums
 * and clears them, and TotalGeral prints last.
 */
#include "reports/FrmRelVenCPF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "reports/DesenhoRave.h"

#include <QGridLayout>

#include <QHash>

#include <cmath>

// FormDestroy empties this pointer only when it refers to the form being destroyed, so closing
// another instance leaves it alone.
QPointer<TFrmRelVenCPF> FrmRelVenCPF;

// Entry invoices of purchase kind ('E', 'NF', status 'GC'), not adjustments nor returns, no work
// copy; the most recently issued first (an invoice without an issue date last). The product is
// matched on nfiprocod, the indexed twin of nfipprocod.
const QString TFrmRelVenCPF::SQLEntradaProduto = QStringLiteral(
    "select nfinfnum,nfinfempparcod,nfinfparcod,nfipprocod,nfiqtde,nfinfserie,nfdlan,nfhlan,"
    "nfialiqicms,nfivt,nfivbcicms from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'E' and "
    "opnfesp = 'NF' and nfsta <> 'AJ' and opnftopnfcod <> 'DV' and opnfsta = 'GC' and nfcod > 0 "
    "join nfi on nfiprocod = :0 and nfinfcod = nfcod order by nfdemi desc nulls last, nfcod "
    "desc limit 1");

namespace {

const QString MoedaVenCPF = QStringLiteral("#,##0.00");
const QString FormatoAliquota = QStringLiteral("#,##0%");
// Bound for d_.Y in the page-break tests, less the room the next piece needs. An invoice block or
// an item asks for 4 and starts only while Y is below 18; the grand total asks for 3 and may start
// below 19.
constexpr double LimiteVenCPF = 22;

// The invoice an item belongs to, with what its block prints.
struct TNotaVenCPF
{
    int Numero = 0;
    QString Serie;
    int Empresa = 0, Parte = 0;
    QString Carregamento;
    double Total = 0, BaseICMS = 0, ValorICMS = 0;

    // The number alone does not identify an invoice, since it may repeat under another Serie,
    // Empresa or Parte. The amounts are left out because they only serve printing.
    bool MesmaChave(const TNotaVenCPF &o) const
    {
        return Numero == o.Numero && Serie == o.Serie && Empresa == o.Empresa && Parte == o.Parte;
    }
};

// The latest entry of a product: its number 0 when there is none.
struct TEntradaVenCPF
{
    int Numero = 0;
    QString Serie;
    double Qtde = 0;        // unrounded
    double QtdeInteira = 0; // rounded, halves to even
    double Total = 0, Aliquota = 0, Base = 0;
};

// The indexes follow the column order of SQLEntradaProduto: 0 number, 4 quantity, 5 series, 8
// rate, 9 total and 10 ICMS base. A column moved or inserted there shifts what is read here.
TEntradaVenCPF LeEntrada(int produto)
{
    const Variant v = RetornaValorSQL(TFrmRelVenCPF::SQLEntradaProduto, produto);
    TEntradaVenCPF e;
    e.Numero = v[0].AsInteger();
    e.Serie = v[5].AsString();
    e.Qtde = v[4].AsFloat();
    e.QtdeInteira = double(Round(e.Qtde));
    e.Aliquota = v[8].AsFloat();
    e.Total = v[9].AsFloat();
    e.Base = v[10].AsFloat();
    return e;
}

// A quotient that is 0 when the divisor is: a quantity of 0 gives the line no unit value and
// no debit or credit, instead of stopping the report.
double Divide(double a, double b)
{
    return b == 0 ? 0 : a / b;
}

// One run of the report over the screen's rows.
class TRelVenCPF
{
public:
    TRelVenCPF(TFrmRelVenCPF &tela, TReportCanvas &canvas)
        : t_(tela), d_(canvas, LimiteVenCPF, 28), analitico_(tela.RadioGroup1->ItemIndex() == 0)
    {
        d_.Cabecalho = [this] { Cabecalho(); };
    }

    // Each row either opens an invoice or continues the one in atual_. The first row meets an
    // empty atual_, whose Subtotal returns at once; the last invoice has no following row to close
    // it, hence the call after the loop. Without rows the grand totals are still printed, as 0.
    void Executa()
    {
        TQuery &q = *t_.QSaida;
        d_.Inicia();
        for (q.First(); !q.Eof(); q.Next()) {
            const TNotaVenCPF nota = Nota(q);
            if (!nota.MesmaChave(atual_)) {
                // the subtotal of the invoice before, on its own page when it must break
                Subtotal();
                // Replaced only after Subtotal, which may break the page and then reprints the
                // block of the invoice being closed from atual_.
                atual_ = nota;
                if (d_.Y + 4 >= LimiteVenCPF)
                    d_.QuebraPagina();
                Bloco();
            } else if (d_.Y + 4 >= LimiteVenCPF) {
                // The same invoice goes on: its block is repeated so that the items on the new
                // page still show where they belong, and the running sums stay as they are.
                d_.QuebraPagina();
                Bloco();
            }
            Item(q);
        }
        Subtotal();
        TotalGeral();
    }

private:
    static TNotaVenCPF Nota(TQuery &q)
    {
        TNotaVenCPF n;
        n.Numero = q.FieldByName(QStringLiteral("nfnum")).AsInteger();
        n.Serie = q.FieldByName(QStringLiteral("nfserie")).AsString();
        n.Empresa = q.FieldByName(QStringLiteral("nfempparcod")).AsInteger();
        n.Parte = q.FieldByName(QStringLiteral("nfparcod")).AsInteger();
        n.Carregamento = q.FieldByName(QStringLiteral("nfpvcarcod")).AsString();
        n.Total = q.FieldByName(QStringLiteral("nfvc")).AsFloat();
        n.BaseICMS = q.FieldByName(QStringLiteral("nfbcicms")).AsFloat();
        n.ValorICMS = q.FieldByName(QStringLiteral("nfvicms")).AsFloat();
        return n;
    }

    // The period is read from the controls with the same CheckQqData test as SelecionaSaidas, so
    // heading and rows agree while the controls keep their values. The summary puts its column
    // titles here, once per page; the detailed mode gets them from Bloco for each invoice.
    void Cabecalho()
    {
        const QChar e = QLatin1Char('e'), dir = QLatin1Char('d');
        d_.Separador();
        d_.Texto(QStringLiteral("Relatório Venda para CPF"), 0.3, e, 10, true, false, 32);
        d_.Texto(DataExtensoEmpresaRave(), 28.2, dir, 10, false, true, 40);
        d_.Texto(d_.TextoPagina(), 28.0, dir, 10, false, true, 15);
        d_.Linha();
        if (t_.CheckQqData->Checked())
            d_.Texto(QStringLiteral("Periodo : Qualquer Data"), 0.3, e, 10, true);
        else
            d_.Texto(QStringLiteral("Periodo: ") +
                         FormatDateTime(QStringLiteral("dd/mm/yyyy"), t_.DtmI->Date()) +
                         QStringLiteral(" até ") +
                         FormatDateTime(QStringLiteral("dd/mm/yyyy"), t_.DtmF->Date()),
                     0.3, e, 10, true, false, 50, true);
        d_.Linha();
        d_.Separador(true);
        if (!analitico_) {
            TitulosNota(false);
            d_.Texto(QStringLiteral("Debito"), 16.5, dir, 8, true);
            d_.Texto(QStringLiteral("Credito"), 19.5, dir, 8, true);
            d_.Texto(QStringLiteral("Apuração"), 22.5, dir, 8, true, true);
        }
    }

    // proxima tells whether the last title ends the line. The detailed block passes true because
    // the values go on the next line; the summary passes false and adds its three balance titles
    // to the same line.
    void TitulosNota(bool proxima)
    {
        const QChar e = QLatin1Char('e');
        d_.Texto(QStringLiteral("Nota Fiscal"), 0.3, e, 8, true, false, 15, true);
        d_.Texto(QStringLiteral("Carregamento"), 3.0, e, 8, true, false, 20, true);
        d_.Texto(QStringLiteral("Valor Total"), 6.0, e, 8, true, false, 15, true);
        d_.Texto(QStringLiteral("B.Calc.ICMS"), 9.0, e, 8, true, false, 15, true);
        d_.Texto(QStringLiteral("Valor ICMS"), 12.0, e, 8, true, proxima, 15, true);
    }

    // The block of the current invoice: its line (open for the subtotal in the summary).
    void Bloco()
    {
        const QChar e = QLatin1Char('e'), dir = QLatin1Char('d');
        if (analitico_)
            TitulosNota(true);
        d_.Texto(QString::number(atual_.Numero), 0.3, e, 8, false, false, 15, true);
        d_.Texto(atual_.Carregamento, 3.0, e, 8, false, false, 20, true);
        d_.Texto(FormatFloat(MoedaVenCPF, atual_.Total), 6.0, e, 8, false, false, 15, true);
        d_.Texto(FormatFloat(MoedaVenCPF, atual_.BaseICMS), 9.0, e, 8, false, false, 15, true);
        // The line ends here only in the detailed mode. In the summary it stays open until
        // Subtotal completes it with the sums at 16.5, 19.5 and 22.5.
        d_.Texto(FormatFloat(MoedaVenCPF, atual_.ValorICMS), 12.0, e, 8, false, analitico_, 15,
                 true);
        if (!analitico_)
            return;
        // Item prints at these same positions, so a column moved here has to move there too.
        d_.Texto(QStringLiteral("Produto"), 3.0, e, 8, true);
        d_.Texto(QStringLiteral("Descrição"), 5.0, e, 8, true);
        d_.Texto(QStringLiteral("Qtde"), 16.0, dir, 8, true);
        d_.Texto(QStringLiteral("Valor Unit."), 18.0, dir, 8, true);
        d_.Texto(QStringLiteral("Valor Total"), 20.5, dir, 8, true);
        d_.Texto(QStringLiteral("Aliq ICMS"), 23.0, dir, 8, true);
        d_.Texto(QStringLiteral("Base Calc."), 25.0, dir, 8, true);
        d_.Texto(QStringLiteral("Apuração"), 27.0, dir, 8, true, true);
        d_.Linha();
    }

    // Adds the item's debit and credit to the invoice sums in both modes but draws only in the
    // detailed one. The sums must come before the early return, or the summary would print zeros.
    void Item(TQuery &q)
    {
        const QChar e = QLatin1Char('e'), dir = QLatin1Char('d');
        const int produto = q.FieldByName(QStringLiteral("nfipprocod")).AsInteger();
        const double qtde = q.FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        const double total = q.FieldByName(QStringLiteral("nfivt")).AsFloat();
        const double aliq = q.FieldByName(QStringLiteral("nfialiqicms")).AsFloat();
        const double base = q.FieldByName(QStringLiteral("nfivbcicms")).AsFloat();
        // a product's latest entry is read once per run
        auto achada = entradas_.constFind(produto);
        // A product without an entry is stored too, with Numero 0, so its later items do not query
        // again.
        if (achada == entradas_.constEnd())
            achada = entradas_.insert(produto, LeEntrada(produto));
        const TEntradaVenCPF ent = *achada;
        // The entry's ICMS base per unit, times the quantity sold and the entry's rate. An entry
        // of 50 units with base 500 and rate 12 credits a sale of 10 with 10 * 10 * 12 / 100 =
        // 12.00. Without an entry the credit is 0 and the whole debit remains.
        const double credito =
            ent.Numero > 0
                ? RoundTo(qtde * Divide(ent.Base, ent.QtdeInteira) * ent.Aliquota / 100, -2)
                : 0;
        // Dividing by the quantity and multiplying by it again leaves base times rate: 10 units
        // with base 200 and rate 18 give 10 * (20 * 18 / 100) = 36.00. Debit and credit are
        // rounded to cents per item, so the sums add up the figures printed on the lines.
        const double debito = RoundTo(qtde * (Divide(base, qtde) * aliq / 100), -2);
        debito_ += debito;
        credito_ += credito;
        if (!analitico_)
            return;
        d_.Texto(QString::number(produto), 3.0, e, 10, false);
        d_.Texto(q.FieldByName(QStringLiteral("prodes")).AsString(), 5.0, e, 10, false);
        d_.Texto(FloatToStr(qtde), 16.0, dir, 8, false);
        d_.Texto(FormatFloat(MoedaVenCPF, Divide(total, qtde)), 18.0, dir, 8, false);
        d_.Texto(FormatFloat(MoedaVenCPF, total), 20.5, dir, 8, false);
        d_.Texto(FormatFloat(FormatoAliquota, aliq), 23.0, dir, 8, false);
        d_.Texto(FormatFloat(MoedaVenCPF, base), 25.0, dir, 8, false);
        d_.Texto(FormatFloat(MoedaVenCPF, debito), 27.0, dir, 8, false, true);
        if (ent.Numero > 0) {
            d_.Texto(QStringLiteral("Nota de entrada: ") +
                         FormatFloat(QStringLiteral("000000"), ent.Numero) +
                         QStringLiteral("  serie: ") + ent.Serie,
                     5.0, e, 10, false);
            d_.Texto(FloatToStr(ent.QtdeInteira), 16.0, dir, 8, false);
            d_.Texto(FormatFloat(MoedaVenCPF, Divide(ent.Total, ent.Qtde)), 18.0, dir, 8, false);
            d_.Texto(FormatFloat(MoedaVenCPF, ent.Total), 20.5, dir, 8, false);
            d_.Texto(FormatFloat(FormatoAliquota, ent.Aliquota), 23.0, dir, 8, false);
            d_.Texto(FormatFloat(MoedaVenCPF, ent.Base), 25.0, dir, 8, false);
            d_.Texto(FormatFloat(MoedaVenCPF, credito), 27.0, dir, 8, false, true);
            d_.Linha();
        } else {
            d_.Texto(QStringLiteral("Não existem entradas para esse produto. "), 5.0, e, 10, false,
                     false, 40, true);
            d_.Linha();
        }
    }

    // The balance's line: the side that is larger, or the equal one, with its difference.
    static QString Apuracao(double debito, double credito, const QString &deDebito,
                            const QString &deCredito, const QString &igual)
    {
        // Rounding first keeps a floating-point residue below half a cent from naming a side. Sums
        // of 36 and 12 give the debit text with 24.00, the reverse gives the credit text with
        // 24.00, and equal sums give the neutral text with 0.00.
        const double diferenca = RoundTo(debito - credito, -2);
        if (diferenca > 0)
            return deDebito + FormatFloat(MoedaVenCPF, debito - credito);
        if (diferenca < 0)
            return deCredito + FormatFloat(MoedaVenCPF, credito - debito);
        return igual + FormatFloat(MoedaVenCPF, 0);
    }

    // Closes the invoice in atual_. A Numero of 0 means that none has been opened yet. The sums
    // are added to the grand ones before they are cleared for the next invoice.
    void Subtotal()
    {
        if (atual_.Numero == 0)
            return;
        const QChar e = QLatin1Char('e'), dir = QLatin1Char('d');
        if (analitico_) {
            if (d_.Y + 4 >= LimiteVenCPF) {
                // the subtotal goes with its own invoice to the next page
                d_.QuebraPagina();
                Bloco();
            }
            d_.Texto(QStringLiteral("Débito: ") + FormatFloat(MoedaVenCPF, debito_), 0.3, e, 8,
                     true, false, 25, true);
            d_.Texto(QStringLiteral("Crédito: ") + FormatFloat(MoedaVenCPF, credito_), 5.0, e, 8,
                     true, false, 25, true);
            d_.Texto(Apuracao(debito_, credito_, QStringLiteral("SubTotal de Débito: "),
                              QStringLiteral("SubTotal de Crédito: "),
                              QStringLiteral("Apuração: ")),
                     10.0, e, 8, true, true, 25, true);
            d_.Separador();
        } else {
            d_.Texto(FormatFloat(MoedaVenCPF, debito_), 16.5, dir, 8, false);
            d_.Texto(FormatFloat(MoedaVenCPF, credito_), 19.5, dir, 8, false);
            d_.Texto(FormatFloat(MoedaVenCPF, std::abs(debito_ - credito_)), 22.5, dir, 8, false,
                     true);
        }
        debitoGeral_ += debito_;
        creditoGeral_ += credito_;
        debito_ = credito_ = 0;
    }

    void TotalGeral()
    {
        const QChar e = QLatin1Char('e');
        if (d_.Y + 3 >= LimiteVenCPF)
            d_.QuebraPagina();
        // Many added doubles can drift from whole cents, so both sums are rounded before they are
        // compared and printed.
        debitoGeral_ = RoundTo(debitoGeral_, -2);
        creditoGeral_ = RoundTo(creditoGeral_, -2);
        if (!analitico_)
            d_.Separador();
        d_.Texto(QStringLiteral("Total Débito: ") + FormatFloat(MoedaVenCPF, debitoGeral_), 0.3, e,
                 10, true);
        d_.Texto(QStringLiteral("Total Crédito: ") + FormatFloat(MoedaVenCPF, creditoGeral_), 6.0,
                 e, 10, true);
        d_.Texto(Apuracao(debitoGeral_, creditoGeral_, QStringLiteral("Total de Débito: "),
                          QStringLiteral("Total de Crédito: "), QStringLiteral("Apuração Total: ")),
                 21.0, e, 10, true, true, 25, true);
        d_.Separador();
    }

    TFrmRelVenCPF &t_;
    TDesenhoRave d_;
    const bool analitico_;
    TNotaVenCPF atual_;
    QHash<int, TEntradaVenCPF> entradas_;
    // The first two belong to the current invoice, the other two to the whole run.
    double debito_ = 0, credito_ = 0, debitoGeral_ = 0, creditoGeral_ = 0;
};

} // namespace

TFrmRelVenCPF::TFrmRelVenCPF(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmRelVenCPF"), QStringLiteral("Vendas X CNPJ/CPF"),
                    false, QList<TBotaoPlano>{})
{
    resize(640, 260);
    // key preview off: the keys act while the form itself has the focus
    OnKeyPress = {this, &TFormRelPlano::FormKeyPress};
    OnKeyDown = {this, &TFormRelPlano::FormKeyDown};
    GroupBox1->SetCaption(QStringLiteral("Filtros"));
    QGridLayout *g = Grade();

    g->addWidget(PeriodoPlano(GroupBox1, DtmI, DtmF), 0, 0, 1, 3);
    CheckQqData = new TCheckBox(GroupBox1);
    CheckQqData->setObjectName(QStringLiteral("CheckQqData"));
    CheckQqData->SetCaption(QStringLiteral("Qualquer Data"));
    g->addWidget(CheckQqData, 0, 3);

    auto *rotulo = new TLabel(GroupBox1);
    rotulo->setObjectName(QStringLiteral("Label2"));
    rotulo->SetCaption(QStringLiteral("CPF"));
    g->addWidget(rotulo, 1, 0);
    EditCPF = new TEdit(GroupBox1);
    EditCPF->setObjectName(QStringLiteral("EditCPF"));
    g->addWidget(EditCPF, 1, 1);
    bbCPF = new TSpeedButton(GroupBox1);
    bbCPF->setObjectName(QStringLiteral("bbCPF"));
    g->addWidget(bbCPF, 1, 2);
    EditCPRDes = new TEdit(GroupBox1);
    EditCPRDes->setObjectName(QStringLiteral("EditCPRDes"));
    EditCPRDes->SetReadOnly(true);
    g->addWidget(EditCPRDes, 1, 3);

    RadioGroup1 = new TRadioGroup(GroupBox1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetCaption(QStringLiteral("Impressão"));
    RadioGroup1->SetColumns(2);
    RadioGroup1->Items().Add(QStringLiteral("Analítico"));
    RadioGroup1->Items().Add(QStringLiteral("Sintético"));
    g->addWidget(RadioGroup1, 2, 0, 1, 3);
    BitBtn2 = new TBitBtn(QStringLiteral("Imprimir"), GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    g->addWidget(BitBtn2, 2, 3);

    QSaida = new TQuery(&dbvux(), this);
    QSaida->setObjectName(QStringLiteral("QSaida"));
    DsSaida = new TDataSource(this);
    DsSaida->setObjectName(QStringLiteral("DsSaida"));
    DsSaida->SetDataSet(QSaida);

    lookupCPF_ =
        TCriadorLookup::Create(EditCPF, {EditCPRDes}, bbCPF,
                               [](QObject *, int tipo, QString &sql) { sql = SQLCPF(tipo); });
    BitBtn2->OnClick = {this, &TFrmRelVenCPF::BitBtn2Click};
    OnShow = {this, &TFrmRelVenCPF::FormShow};
    OnDestroy = {this, &TFrmRelVenCPF::FormDestroy};
}

// Type 1 matches the typed CNPJ/CPF exactly and returns the name; the other types list by a like
// pattern on the name. Each statement binds one value as :0.
QString TFrmRelVenCPF::SQLCPF(int tipo)
{
    return tipo == 1 ? QStringLiteral("select pardes as Cliente from cli join par on parcnpjcpf "
                                      "=:0 and cliparcod=parcod")
                     : QStringLiteral("select parcnpjcpf as CNPJCPF,pardes as Cliente from cli "
                                      "join par on  pardes like :0 and cliparcod=parcod order by "
                                      "Cliente");
}

void TFrmRelVenCPF::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFrmRelVenCPF::FormDestroy(QObject *)
{
    if (FrmRelVenCPF == this)
        FrmRelVenCPF = nullptr;
}

// The order of the pieces matters: the CPF condition belongs to the join with par and must be
// added before the next join, while the dates extend the where. Each value is registered in f
// under a name and bound at the end, so typed text never becomes part of the SQL.
void TFrmRelVenCPF::SelecionaSaidas()
{
    TSQLParametrizado f;
    f.Add(QStringLiteral(
        "select nfnum,nfserie,nfempparcod,nfparcod,nfipprocod,nfiqtde,nfpvcarcod,nfvc,nfbcicms,"
        "nfvicms,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,nfivt,"
        "nfialiqicms,nfivbcicms from nf join par on nfparcod = parcod and "
        "length(parcnpjcpf)<=11"));
    if (!EditCPF->Text().isEmpty())
        f.Add(QStringLiteral("and parcnpjcpf = ") +
              f.Parametro(QStringLiteral("cpf"), EditCPF->Text()));
    f.Add(QStringLiteral("join nfi on nfinfcod = nfcod join pro on procod = nfiprocod join seg "
                         "on prosegcod=segcod join marcas on promarcascod=marcascod join sseg "
                         "on prossegcod=ssegcod where nfcod > 0"));
    // nfdlan is cut to its date, so rows with any time on the last day count, and both ends are
    // included. A start after the end gives no rows.
    if (!CheckQqData->Checked())
        f.Add(QStringLiteral("and cast(nfdlan as date) between ") +
              f.Parametro(QStringLiteral("di"), DtmI->Date()) + QStringLiteral(" and ") +
              f.Parametro(QStringLiteral("df"), DtmF->Date()));
    // The invoice columns come before nfiseq so that the items of an invoice are neighbours;
    // otherwise TRelVenCPF would print the same invoice in several blocks with partial subtotals.
    f.Add(QStringLiteral("order by nfpvcarcod,nfnum,nfserie,nfparcod,nfempparcod,nfiseq"));
    QSaida->Close();
    QSaida->SQL().SetText(f.Texto());
    f.AtribuiParametros(*QSaida);
    AbreTabela(*QSaida);
}

void TFrmRelVenCPF::RvSystem1Print(TReportCanvas &canvas)
{
    TRelVenCPF(*this, canvas).Executa();
}

// The rows are selected before the print job starts, because its callback only draws what QSaida
// holds. Each click runs the query again, so changed filters take effect.
void TFrmRelVenCPF::BitBtn2Click(QObject *)
{
    SelecionaSaidas();
    TDMImpressao impressao;
    impressao.ExecutarRvSystemA4(QPageLayout::Landscape,
                                 [this](TReportCanvas &canvas) { RvSystem1Print(canvas); });
}
