/*
 * Prepares and draws the printed order. ParametrosPedidoApoio reads from the database the texts
 * that go along as parameters, and RegistrarProjetoPedidoApoio hands the print module a callback
 * that draws the pages from those parameters and from the named datasets. The two halves meet only
 * through names: a text stored as "RefEnt" is found again by "RefEnt", so a rename must be made on
 * both sides. The local helpers turn a closed or empty dataset into empty text or zero, which lets
 * a missing part print as blank.
 */
#include "crm/apoio/ImpressaoPedidoApoio.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/validation/Documentos.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file only.
const QString ProjetoPedidoApoio = QStringLiteral("Pedido.RAV");

namespace {

// Reads the current row. A null, closed or empty dataset and an unknown column all give empty
// text, so the drawing code needs no checks of its own.
QString Campo(TDataSet *d, const char *nome)
{
    if (!d || !d->Active() || d->IsEmpty())
        return {};
    TField *f = d->FindField(QString::fromLatin1(nome));
    return f ? f->AsString().trimmed() : QString();
}

// Follows the same rules as Campo, with 0 for a null value too, so that the amounts can be added
// up directly.
double Numero(TDataSet *d, const char *nome)
{
    if (!d || !d->Active() || d->IsEmpty())
        return 0;
    TField *f = d->FindField(QString::fromLatin1(nome));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString Documento(const QString &documento)
{
    // An absent document stays blank and never reaches the formatter.
    return documento.isEmpty() ? QString() : FormataCPFCNPJ(documento);
}

QString Dinheiro(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// Every row of a dataset as one line of its fields, joined by " - ".
QStringList Linhas(TDataSet *d, std::initializer_list<const char *> campos)
{
    QStringList linhas;
    if (!d || !d->Active())
        return linhas;
    // This moves the dataset's own cursor and leaves it on the first row at the end. Empty fields
    // are left out together with their separator: "x", "" and "z" give "x - z". A row with every
    // field empty still adds an empty line.
    for (d->First(); !d->Eof(); d->Next()) {
        QStringList partes;
        for (const char *c : campos) {
            const QString v = Campo(d, c);
            if (!v.isEmpty())
                partes << v;
        }
        linhas << partes.join(QStringLiteral(" - "));
    }
    d->First();
    return linhas;
}

// A caption and its text (several lines) at `y`, `y` moved below them.
void Bloco(TReportCanvas &c, double &y, const QString &rotulo, const QString &texto)
{
    // Splitting an empty text still gives one empty line, so a block without content prints its
    // caption and takes 0.4. The caption shares the height of the first line; a text of three
    // lines moves y by 1.2.
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    c.SetFont(QStringLiteral("Arial"), 8, true);
    c.PrintLeft(1, y, rotulo);
    c.SetFont(QStringLiteral("Arial"), 8);
    for (const QString &l : linhas) {
        c.PrintLeft(4.5, y, l.trimmed());
        y += 0.4;
    }
}

} // namespace

QString SQLItensPedidoApoio()
{
    // The items come from the statement of the client history panel, so a change made there also
    // changes this printout.
    return TPainelHistoricoCliente::SQLItensPedido();
}

TParametrosPedidoApoio ParametrosPedidoApoio(int pedido, int empresa, const QString &beneficio)
{
    TParametrosPedidoApoio p;
    // Each call adds to both lists, which keeps a name and its value at the same index; Valor
    // depends on that.
    auto poe = [&p](const char *nome, const QString &valor) {
        p.Nomes << QString::fromLatin1(nome);
        p.Valores << valor;
    };
    poe("Data", DataExtensoEmpresaRave());
    // The client's party is required, while his cli record, the municipalities and the activity
    // are left joins, so an order lacking them still returns its row with those values null. Table
    // mun is joined three times: m for the party, me for delivery and mc for billing.
    auto pv = AbreConsultaSQL(
        QStringLiteral(
            "select (select pardes from par where parcod=pvparcod) as vendedor,"
            "(select ppdes from pp where ppcod=pvppcod) as formapag,"
            "(select tcdes from tc where tccod=pvtccod) as tipocob,pvopnfcod,"
            "(select opnfdes from opnf where opnfcod=pvopnfcod) as opnfdes,"
            "m.mundes as municipio,m.munufsigla as uf,me.mundes as municipioent,"
            "me.munufsigla as ufent,mc.mundes as municipiocob,mc.munufsigla as ufcob,"
            "clirefent,clirefcob,cliobs,pvobs,pvobspv,pvobsmap,pvdadoscob,rades\n"
            "from pv join par p on p.parcod=pvcliparcod left join cli on cliparcod=pvcliparcod\n"
            "left join mun m on m.muncod=p.parmuncod left join mun me on me.muncod=climuncodent\n"
            "left join mun mc on mc.muncod=climuncodcob left join ra on racod=cliracod\n"
            "where pvcod=:0 and pvempparcod=:1"),
        VarArrayOf({pedido, empresa}));
    // Reads from the single order row; if the query found none, each value is empty, but the names
    // are still added.
    auto c = [&pv](const char *nome) { return Campo(pv.get(), nome); };
    poe("Vendedor", c("vendedor"));
    poe("FormaPag", c("formapag"));
    poe("TipoCob", c("tipocob"));
    const Variant emp = RetornaValorSQL(
        QStringLiteral("select pardes,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,parcep,"
                       "parfone,parfax from par join mun on parcod=:0 and parmuncod=muncod"),
        empresa);
    // The index follows the select list above, from 0 for pardes to 9 for parfax. With no company
    // row each part is empty and only the fixed words remain: "Daravovo4" becomes " Fone: , Fax:
    // ".
    auto e = [&emp](int i) { return emp.IsArray() ? emp[i].AsString().trimmed() : QString(); };
    poe("Daravovo1", e(0));
    poe("Daravovo2",
        QStringLiteral("CNPJ:") + FormataCPFCNPJ(e(1)) + QStringLiteral("  Inscr.Est.:") + e(2));
    poe("Daravovo3", e(3) + QStringLiteral(", ") + e(4) + QStringLiteral(", ") + e(5) +
                         QStringLiteral("-") + e(6));
    poe("Daravovo4", e(7) + QStringLiteral(" Fone: ") + e(8) + QStringLiteral(", Fax: ") + e(9));
    poe("municipio", c("municipio"));
    poe("UF", c("uf"));
    poe("municipioent", c("municipioent"));
    poe("UFent", c("ufent"));
    poe("RefEnt", c("clirefent"));
    poe("municipiocob", c("municipiocob"));
    poe("UFcob", c("ufcob"));
    poe("RefCob", c("clirefcob"));
    // Code 213 with the description "VENDA" gives "213-VENDA"; an order without an operation gives
    // empty text instead of a lone hyphen.
    poe("Operacao",
        c("pvopnfcod").isEmpty() ? QString() : c("pvopnfcod") + QStringLiteral("-") + c("opnfdes"));
    poe("ObsCli", c("cliobs"));
    poe("ObsPed", c("pvobs"));
    poe("ObsPedCom", c("pvobspv"));
    poe("ObsPedMap", c("pvobsmap"));
    poe("ObsCob", c("pvdadoscob"));
    poe("RamoAtividade", c("rades"));
    poe("Beneficio", beneficio);
    return p;
}

void RegistrarProjetoPedidoApoio()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoPedidoApoio, [](TReportCanvas &canvas,
                                                              const TParametrosRave &p) {
        TDataSet *pv = p.DataSet(QStringLiteral("RvQPV"));
        TDataSet *itens = p.DataSet(QStringLiteral("RvQPVI"));
        TDataSet *cli = p.DataSet(QStringLiteral("RvQCli"));
        TDataSet *par = p.DataSet(QStringLiteral("RvQPar"));
        // The references are read into lists before any drawing, because SummaryHeight below needs
        // to know how many lines they take.
        const QStringList referencias =
            Linhas(p.DataSet(QStringLiteral("RvQCliR")), {"clircontato", "clirfone", "cliremail"});
        const QStringList bancarias =
            Linhas(p.DataSet(QStringLiteral("RvQCliBan")),
                   {"clibanbancod", "clibanag", "clibancc", "clibancontato"});
        auto param = [&p](const char *n) { return p.Parametro(QString::fromLatin1(n)); };

        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        relatorio.HeadingSpacing = 0.15;
        relatorio.Columns = {{QStringLiteral("Código"), 1, 1.8},
                             {QStringLiteral("Produto"), 3, 8.4},
                             {QStringLiteral("Qtde"), 11.5, 2, TTextAlign::Right},
                             {QStringLiteral("Valor Unit."), 13.7, 2.8, TTextAlign::Right},
                             {QStringLiteral("Valor Total"), 16.7, 3.3, TTextAlign::Right}};
        // The values with two decimals, each item one line.
        if (itens && itens->Active())
            for (const char *valor : {"pvivvate", "valor_total"})
                if (TField *f = itens->FindField(QString::fromLatin1(valor)))
                    f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // The fields are listed in the order of the columns above, pviprocod under "Código"
        // through valor_total under "Valor Total"; a column added or moved must be changed in both
        // lists.
        relatorio.NextRow = LinhasDataSetRave(
            itens, {QStringLiteral("pviprocod"), QStringLiteral("des"), QStringLiteral("pviqtde"),
                    QStringLiteral("pvivvate"), QStringLiteral("valor_total")});
        // The band functions capture local variables by reference, which is valid because Execute
        // runs before this callback returns. Each one moves y past what it drew. This header takes
        // 5.2 in all: 0.5 for the company name, 1.2 for its three lines, 0.2 of space, 0.7 for the
        // title, 2.4 for six lines of data and 0.2 at the end.
        relatorio.PageHeader = [&](TReportCanvas &c, double &y) {
            c.SetFont(QStringLiteral("Arial"), 11, true);
            c.PrintLeft(1, y, param("Daravovo1"));
            c.SetFont(QStringLiteral("Arial"), 8);
            c.PrintRight(20, y, param("Data"));
            y += 0.5;
            for (const char *linha : {"Daravovo2", "Daravovo3", "Daravovo4"}) {
                c.PrintLeft(1, y, param(linha));
                y += 0.4;
            }
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 12, true);
            c.PrintCenter(10.5, y, QStringLiteral("PEDIDO ") + Campo(pv, "pvcod"));
            y += 0.7;
            c.SetFont(QStringLiteral("Arial"), 8);
            // Prints one line in two halves, from 1 and from 12, and moves down 0.4.
            const auto linha = [&c, &y](const QString &esquerda, const QString &direita) {
                c.PrintLeft(1, y, esquerda);
                c.PrintLeft(12, y, direita);
                y += 0.4;
            };
            linha(QStringLiteral("Cliente: ") + Campo(par, "parcod") + QStringLiteral(" - ") +
                      Campo(par, "pardes"),
                  QStringLiteral("CNPJ/CPF: ") + Documento(Campo(par, "parcnpjcpf")) +
                      QStringLiteral("  I.E.: ") + Campo(par, "parierg"));
            linha(QStringLiteral("Endereço: ") + Campo(par, "parrua") + QStringLiteral(", ") +
                      Campo(par, "parbai"),
                  param("municipio") + QStringLiteral("-") + param("UF") +
                      QStringLiteral("  Fone: ") + Campo(par, "parfone"));
            linha(QStringLiteral("Entrega: ") + Campo(cli, "cliruaent") + QStringLiteral(", ") +
                      Campo(cli, "clibaient"),
                  param("municipioent") + QStringLiteral("-") + param("UFent") +
                      QStringLiteral("  Ref.: ") + param("RefEnt"));
            linha(QStringLiteral("Cobrança: ") + Campo(cli, "cliruacob") + QStringLiteral(", ") +
                      Campo(cli, "clibaicob"),
                  param("municipiocob") + QStringLiteral("-") + param("UFcob") +
                      QStringLiteral("  Ref.: ") + param("RefCob"));
            linha(QStringLiteral("Vendedor: ") + param("Vendedor"),
                  QStringLiteral("Plano: ") + param("FormaPag"));
            linha(QStringLiteral("Tipo de Cobrança: ") + param("TipoCob"),
                  QStringLiteral("Operação: ") + param("Operacao"));
            y += 0.2;
        };
        // The height is fixed before the report runs and grows by 0.4 for each reference. Two
        // client references and one bank reference give 5.5 + 0.4 * 3 = 6.7. The fixed part covers
        // the rule, the totals and the nine blocks, which take 4.6 when each has a single line.
        relatorio.SummaryHeight = 5.5 + 0.4 * (referencias.size() + bancarias.size());
        relatorio.Summary = [&](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 8, true);
            // The total is added up here and not read from a field: products of 100.00, freight of
            // 10.00 and insurance of 5.00 print 115.00. A null amount counts as 0.
            const double valor = Numero(pv, "pvvt"), frete = Numero(pv, "pvfrete"),
                         seguro = Numero(pv, "pv_seguro");
            c.PrintRight(20, y,
                         QStringLiteral("Produtos: ") + Dinheiro(valor) +
                             QStringLiteral("   Frete: ") + Dinheiro(frete) +
                             QStringLiteral("   Seguro: ") + Dinheiro(seguro) +
                             QStringLiteral("   Total: ") + Dinheiro(valor + frete + seguro));
            y += 0.6;
            Bloco(c, y, QStringLiteral("Obs. do Cliente:"), param("ObsCli"));
            Bloco(c, y, QStringLiteral("Obs. da Nota:"), param("ObsPed"));
            Bloco(c, y, QStringLiteral("Comentário:"), param("ObsPedCom"));
            Bloco(c, y, QStringLiteral("Obs. do Mapa:"), param("ObsPedMap"));
            Bloco(c, y, QStringLiteral("Dados de Cobrança:"), param("ObsCob"));
            Bloco(c, y, QStringLiteral("Ramo de Atividade:"), param("RamoAtividade"));
            Bloco(c, y, QStringLiteral("Benefício Fiscal:"), param("Beneficio"));
            // The line breaks put in by the join are what Bloco splits on, so each reference gets
            // a line of its own.
            Bloco(c, y, QStringLiteral("Referências:"), referencias.join(QLatin1Char('\n')));
            Bloco(c, y, QStringLiteral("Ref. Bancárias:"), bancarias.join(QLatin1Char('\n')));
        };
        relatorio.FooterHeight = 0.6;
        // Here y comes by value, so the footer cannot move the position; its text has to fit in
        // FooterHeight.
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        // Runs last, once the columns, the row source and all the bands are in place.
        relatorio.Execute();
    });
}
