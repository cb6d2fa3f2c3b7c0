/*
 * Reads the invoices of the loadings a formula selects and draws them as a delivery manifest,
 * landscape A4. The formula is normalised and validated, then `Ler` fetches instalments and
 * invoices in two queries, joins them in memory by invoice key and groups them by loading.
 * `Desenhar` walks that result through one TDesenho, which keeps the vertical position and the
 * totals as it prints. Amounts add up from instalment to locality to loading, each level being
 * cleared once printed. Nothing is printed when the formula is refused or selects no invoice.
 */
#include "transport/loadings/RelatorioFechamentoCarga.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"

#include <QHash>
#include <QLocale>

#include <memory>

namespace {

// The invoices of the selection (the condition on nfpvcarcod appended).
QString SqlNotas(const QString &condicao)
{
    // The lateral join takes the payment plan of one order, the first by item sequence that can be
    // joined, so an invoice of several orders stays one row; "on true" keeps invoices with no
    // plan. Ordering by loading first is what lets `Ler` group consecutive rows. The delivery
    // order comes before the locality, so a locality can head more than one block in a loading.
    return QStringLiteral(
               "select n.nfpvcarcod, coalesce(c.cliloccod, 0), coalesce(l.locdes, ''), "
               "n.nfparcod, coalesce(p.pardes, ''), coalesce(p.parfone, ''), n.nfnum, "
               "coalesce(n.nfserie, ''), coalesce(pl.ppdes, ''), coalesce(n.nfrcaparcod, 0), "
               "coalesce(r.parfan, ''), coalesce(r.parcel, ''), coalesce(m.pardes, '') from nf n "
               "join cli c on c.cliparcod = n.nfparcod join par p on p.parcod = n.nfparcod left "
               "join loc l on l.loccod = c.cliloccod left join par r on r.parcod = "
               "n.nfrcaparcod left join par m on m.parcod = n.nfmotcod left join lateral (select "
               "pp.ppdes from nfi join pv on pv.pvcod = nfi.nfippcod and pv.pvempparcod = "
               "n.nfempparcod join pp on pp.ppcod = pv.pvppcod where nfi.nfinfcod = n.nfcod "
               "order by nfi.nfiseq limit 1) pl on true where n.nfempparcod = :0 and "
               "coalesce(n.nfsta, '') <> 'EX' and ") +
           condicao +
           QStringLiteral("order by n.nfpvcarcod, n.nf_car_ordenacao, c.cliloccod, n.nfparcod, "
                          "n.nfnum, n.nfserie");
}

// The instalments of those invoices' receivable titles, by invoice key.
QString SqlParcelas(const QString &condicao)
{
    // The subquery repeats the invoice selection under the same alias `n`, since `condicao` names
    // `n.nfpvcarcod`. Ordering by due date puts each invoice's instalments in the order they are
    // printed.
    return QStringLiteral(
               "select cprparcod, cprdocnum, cprdocserie, coalesce(tctdoc, ''), cprpgdvenc, "
               "coalesce(cprpgv, 0) from cpr join cprpg on cprpgcprempparcod = cprempparcod and "
               "cprpgcprcod = cprcod left join tc on tccod = cprpgtccod where cprempparcod = :0 "
               "and (cprparcod, cprdocnum, cprdocserie) in (select n.nfparcod, n.nfnum, "
               "cast(n.nfserie as varchar(10)) from nf n where n.nfempparcod = :0 and "
               "coalesce(n.nfsta, '') <> 'EX' and ") +
           condicao + QStringLiteral(") order by cprpgdvenc, cprpgcod");
}

QString ChaveNota(int cliente, int numero, const QString &serie)
{
    // The bars keep neighbouring numbers apart, and trimming lets a padded series match an
    // unpadded one. Client 15, invoice 1234, series "1 " gives "15|1234|1".
    return QString::number(cliente) + QLatin1Char('|') + QString::number(numero) +
           QLatin1Char('|') + serie.trimmed();
}

QString Valor(double v)
{
    // Fixed to Brazilian format whatever the system's locale: 1234.5 prints as "1.234,50".
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', 2);
}

// Vertical positions run from Topo to Limite, where Espaco changes the page; the horizontal rules
// run from RegraInicio to RegraFim. All are in the canvas's units.
constexpr double Limite = 20;
constexpr double Topo = 1;
constexpr double RegraInicio = 0.3;
constexpr double RegraFim = 31;

// The manifest's layout: one running y per page, the totals of the current locality and
// loading.
class TDesenho
{
public:
    explicit TDesenho(TReportCanvas &c) : c_(c) {}

    // Prints one loading, starting a new page unless it is the first. `car` must hold at least one
    // invoice: the first one sets `localidade_`, which the headers and any page break read. The
    // pointers kept refer into `car`, so it has to outlive the drawing.
    void Carregamento(const TCarregamentoRomaneio &car, bool primeiro)
    {
        car_ = &car;
        if (!primeiro)
            FechaPagina();
        y_ = Topo;
        for (int i = 0; i < car.Notas.size(); ++i) {
            const TNotaRomaneio &n = car.Notas[i];
            if (i == 0) {
                localidade_ = &n;
                CabecalhoPagina();
            } else if (n.Localidade != localidade_->Localidade) {
                // The total goes out before `localidade_` moves on, because a page break inside it
                // prints the header of the locality being closed.
                TotalLocalidade();
                localidade_ = &n;
                CabecalhoLocalidade();
            }
            Nota(n);
        }
        TotalLocalidade();
        TotalCarregamento();
    }

    void Fim() { c_.Line(RegraInicio, y_, RegraFim, y_); }

private:
    void Fonte(bool negrito) { c_.SetFont(QStringLiteral("Arial"), 8, negrito); }
    void Texto(double x, const QString &t) { c_.PrintLeft(x, y_, t); }
    // The step depends on the canvas's line height, so the font is set before the lines are
    // advanced.
    void Linha() { y_ += c_.LineHeight() + 0.1; }

    void FechaPagina()
    {
        // The closing rule needs the old `y_`, so it is drawn before the page changes and the
        // position returns to the top.
        Fim();
        c_.NewPage();
        y_ = Topo;
    }

    void CabecalhoPagina()
    {
        Fonte(true);
        Texto(1, QStringLiteral("Romaneio de entrega"));
        Linha();
        // Padded with zeros to seven digits: 123 prints as 0000123.
        Texto(1, QStringLiteral("Carregamento: ") +
                     QStringLiteral("%1").arg(car_->Codigo, 7, 10, QLatin1Char('0')));
        Texto(10, QStringLiteral("Data:   ") +
                      car_->Data.date().toString(QStringLiteral("dd/MM/yyyy")));
        Linha();
        Texto(1, QStringLiteral("Motorista: ") + car_->Motorista);
        Texto(10, QStringLiteral("Veículo:"));
        Linha();
        c_.Line(RegraInicio, y_, RegraFim, y_);
        Linha();
        Linha();
        CabecalhoLocalidade();
    }

    void CabecalhoLocalidade()
    {
        Fonte(true);
        Texto(1, QString::number(localidade_->Localidade) + QStringLiteral(" - ") +
                     localidade_->NomeLocalidade);
        Linha();
        // These x positions are the ones Nota, Parcela and the totals print at; moving a column
        // means changing both places.
        const QList<std::pair<double, QString>> titulos = {
            {1, QStringLiteral("CLIENTE")}, {13, QStringLiteral("NF")},
            {15, QStringLiteral("COB.")},   {16, QStringLiteral("Dt. Venc.")},
            {19, QStringLiteral("Valor")},  {21, QStringLiteral("Plano pagto.")},
            {24, QStringLiteral("R.C.A.")}};
        for (const auto &[x, t] : titulos)
            Texto(x, t);
        Linha();
    }

    // Room for `altura` more below y, else the page is closed and the header printed again.
    void Espaco(double altura)
    {
        // Reaching the limit already counts as full: with 2 asked for, y 18 breaks the page and y
        // 17.9 does not.
        if (y_ + altura >= Limite) {
            FechaPagina();
            CabecalhoPagina();
        }
    }

    // Prints on the current line without advancing, so the first instalment shares the invoice's
    // line. The locality's value grows here, from instalments and not from the invoice's own
    // amount.
    void Parcela(const TParcelaRomaneio &p)
    {
        Texto(15, p.Documento);
        Texto(16, p.Vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        Texto(19, Valor(p.Valor));
        valorLocalidade_ += p.Valor;
    }

    void Nota(const TNotaRomaneio &n)
    {
        Espaco(2);
        // Set after Espaco, since a page break leaves the header's bold font selected.
        Fonte(false);
        Texto(1, QString::number(n.Cliente));
        Texto(2, n.NomeCliente);
        Texto(10, n.Telefone);
        Texto(13, QString::number(n.Numero));
        // An invoice without instalments still prints and counts as a note, but adds nothing to
        // the value.
        if (!n.Parcelas.isEmpty())
            Parcela(n.Parcelas.first());
        Texto(21, n.Plano);
        Texto(24, QString::number(n.Representante));
        Texto(25, n.FantasiaRepresentante);
        Texto(27, n.CelularRepresentante);
        Linha();
        for (int i = 1; i < n.Parcelas.size(); ++i) {
            // Asks for no extra room, so instalments may run down to the limit itself. After a
            // break they continue under a repeated header, without the client's data.
            Espaco(0);
            Fonte(false);
            Parcela(n.Parcelas[i]);
            Linha();
        }
        ++notasLocalidade_;
    }

    void TotalLocalidade()
    {
        // Reserves room for the total, its rule and the gaps together, so that they are not split
        // between pages.
        Espaco(3);
        Fonte(true);
        y_ += 0.4;
        Texto(1, QStringLiteral("Total da Localidade :"));
        Texto(13, QString::number(notasLocalidade_) + QStringLiteral(" nota(s)"));
        Texto(19, Valor(valorLocalidade_));
        Linha();
        y_ += 0.2;
        c_.Line(RegraInicio, y_, RegraFim, y_);
        Linha();
        y_ += 0.4;
        // Carried into the loading's totals before being cleared; the reverse order would lose the
        // locality.
        notasCarregamento_ += notasLocalidade_;
        valorCarregamento_ += valorLocalidade_;
        notasLocalidade_ = 0;
        valorLocalidade_ = 0;
    }

    void TotalCarregamento()
    {
        Espaco(3);
        Fonte(true);
        Texto(1, QStringLiteral("Total do Carregamento"));
        Texto(13, QString::number(notasCarregamento_));
        Texto(19, Valor(valorCarregamento_));
        // A whole line, so that the page's closing rule below does not cross the total.
        Linha();
        // Cleared for the next loading, as the same TDesenho draws them all.
        notasCarregamento_ = 0;
        valorCarregamento_ = 0;
    }

    TReportCanvas &c_;
    const TCarregamentoRomaneio *car_ = nullptr;
    // First invoice of the current locality block, borrowed from the loading's list; it supplies
    // the code and name for repeated headers.
    const TNotaRomaneio *localidade_ = nullptr;
    double y_ = Topo;
    int notasLocalidade_ = 0;
    double valorLocalidade_ = 0;
    int notasCarregamento_ = 0;
    double valorCarregamento_ = 0;
};

} // namespace

QList<TCarregamentoRomaneio> TRelatorioFechamentoCarga::Ler(int empresa, const QStringList &itens)
{
    // One condition serves both queries, so the instalments belong to the same invoices that are
    // listed.
    const QString condicao = MontaCondicaoFaixas(QStringLiteral("n.nfpvcarcod"), itens);
    QHash<QString, QList<TParcelaRomaneio>> parcelas;
    {
        auto q = AbreConsultaSQL(SqlParcelas(condicao), Variant(empresa));
        // Appending in row order preserves the due date order within each invoice.
        for (; !q->Eof(); q->Next())
            parcelas[ChaveNota(q->Fields(0).AsInteger(), q->Fields(1).AsInteger(),
                               q->Fields(2).AsString())]
                .append({q->Fields(3).AsString(), q->Fields(4).AsDateTime().date(),
                         q->Fields(5).AsFloat()});
    }
    QList<TCarregamentoRomaneio> r;
    auto q = AbreConsultaSQL(SqlNotas(condicao), Variant(empresa));
    for (; !q->Eof(); q->Next()) {
        // Columns are read by position, 0 to 12, so a change to the select list of SqlNotas must
        // be matched here.
        TNotaRomaneio n;
        n.Carregamento = q->Fields(0).AsInteger();
        n.Localidade = q->Fields(1).AsInteger();
        n.NomeLocalidade = q->Fields(2).AsString();
        n.Cliente = q->Fields(3).AsInteger();
        n.NomeCliente = q->Fields(4).AsString();
        n.Telefone = q->Fields(5).AsString();
        n.Numero = q->Fields(6).AsInteger();
        n.Serie = q->Fields(7).AsString();
        n.Plano = q->Fields(8).AsString();
        n.Representante = q->Fields(9).AsInteger();
        n.FantasiaRepresentante = q->Fields(10).AsString();
        n.CelularRepresentante = q->Fields(11).AsString();
        // An invoice with no title gets an empty list, since value() returns a default for a
        // missing key.
        n.Parcelas = parcelas.value(ChaveNota(n.Cliente, n.Numero, n.Serie));
        // A change of code opens a new loading, which relies on the rows arriving sorted by
        // loading. The driver's name comes from that loading's first invoice.
        if (r.isEmpty() || r.last().Codigo != n.Carregamento) {
            TCarregamentoRomaneio car;
            car.Codigo = n.Carregamento;
            car.Motorista = q->Fields(12).AsString();
            r.append(car);
        }
        r.last().Notas.append(n);
    }
    // The manifest's date is the loading's earliest FT history row, read with one query per
    // loading.
    for (TCarregamentoRomaneio &car : r)
        car.Data = RetornaValorSQL(QStringLiteral("select min(carsdhi) from cars where "
                                                  "carscarcod = :0 and carscarempparcod = :1 "
                                                  "and carscarsta = 'FT'"),
                                   VarArrayOf({Variant(car.Codigo), Variant(empresa)}))
                       .AsDateTime();
    return r;
}

void TRelatorioFechamentoCarga::Desenhar(TReportCanvas &canvas,
                                         const QList<TCarregamentoRomaneio> &carregamentos)
{
    // Each call starts with a fresh TDesenho, so position and totals carry nothing over from an
    // earlier drawing.
    TDesenho d(canvas);
    bool primeiro = true;
    for (const TCarregamentoRomaneio &car : carregamentos) {
        // A skipped loading leaves `primeiro` true, so no blank page comes before the first one
        // drawn, and the closing rule is left out when nothing was drawn.
        if (car.Notas.isEmpty())
            continue;
        d.Carregamento(car, primeiro);
        primeiro = false;
    }
    if (!primeiro)
        d.Fim();
}

bool TRelatorioFechamentoCarga::Imprimir(int empresa, QString &formula)
{
    // Written back to the caller's variable, so the normalised text is returned even when the
    // validation then fails.
    formula = NormalizaFormula(formula);
    QStringList itens;
    if (!ValidaFormula(formula, itens))
        return false;
    QList<TCarregamentoRomaneio> carregamentos;
    {
        // The block ends the life of `aguarde` with the reading, before any message or printout
        // appears.
        TAguardeEscopo aguarde(1);
        carregamentos = Ler(empresa, itens);
    }
    if (carregamentos.isEmpty()) {
        MostraMensagem(TextoNadaImpresso, MENS_INFORMACAO);
        return false;
    }
    auto impressao = std::make_unique<TDMImpressao>();
    // The lambda holds the list by reference and so relies on being run before this function
    // returns.
    impressao->ExecutarRvSystemA4(
        QPageLayout::Landscape, [&carregamentos](TReportCanvas &c) { Desenhar(c, carregamentos); });
    return true;
}
