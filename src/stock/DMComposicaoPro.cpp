/*
 * Keeps a product's composition: its finished quantity, its raw materials and its other cost
 * items, in three cached queries that share the product in produto_. Abre loads them, the Registra
 * methods add or replace rows in memory, Totais sums what is in memory, and Gravar or Cancela ends
 * the editing. Gravar writes the three caches in one transaction and then creates missing sale
 * prices from the raw materials just stored. The remaining functions answer questions about
 * products outside the open composition: whether one has an open order, and the SQL texts for the
 * search screens.
 */
#include "stock/DMComposicaoPro.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <cmath>

namespace {

// Creates a named data source on the given dataset, with dono as its parent.
TDataSource *FonteComposicao(QObject *dono, const char *nome, TDataSet *dados)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(dados);
    return f;
}

// A running sum kept as a whole number of ten-thousandths.
double SomaDecimilesimos(double soma, double parcela)
{
    // Rounds at every step, not once at the end, so the result can differ from a plain sum:
    // 1.23456 twice gives 1.2346 and then 2.4692, while rounding only the total would give 2.4691.
    // A part below 0.00005 added to an already rounded sum disappears.
    return std::round((soma + parcela) * 10000.0) / 10000.0;
}

} // namespace

TDMComposicaoPro::TDMComposicaoPro(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMComposicaoPro"));

    QProAcab = new TQuery(&dbvux(), this);
    QProAcab->setObjectName(QStringLiteral("QProAcab"));
    QProAcab->SQL().SetText(QStringLiteral(
        "select proacabprocod, proacabqtde from proacabado where proacabprocod = :0"));
    QProAcab->AddField(QStringLiteral("proacabprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"))
        .SetRequired(true);
    QProAcab->AddField(QStringLiteral("proacabqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Quantidade"))
        .SetRequired(true);
    QProAcab->SetCachedUpdates(true);
    UsProAcab = new TUpdateSQL(this);
    UsProAcab->setObjectName(QStringLiteral("UsProAcab"));
    UsProAcab->InsertSQL().SetText(QStringLiteral(
        "insert into proacabado (proacabprocod, proacabqtde) values (:proacabprocod, "
        ":proacabqtde)"));
    // The row is found by the OLD_ product, so the update still matches if the code itself was
    // changed.
    UsProAcab->ModifySQL().SetText(QStringLiteral(
        "update proacabado set proacabprocod = :proacabprocod, proacabqtde = :proacabqtde where "
        "proacabprocod = :OLD_proacabprocod"));
    UsProAcab->DeleteSQL().SetText(
        QStringLiteral("delete from proacabado where proacabprocod = :OLD_proacabprocod"));
    QProAcab->SetUpdateObject(UsProAcab);
    DsProAcab = FonteComposicao(this, "DsProAcab", QProAcab);
    QProAcab->OnNewRecord = {this, &TDMComposicaoPro::QProAcabNewRecord};
    QProAcab->BeforePost = {this, &TDMComposicaoPro::QProAcabBeforePost};

    QProMP = new TQuery(&dbvux(), this);
    QProMP->setObjectName(QStringLiteral("QProMP"));
    // Parameter 0 is the company and 1 the product, unlike the other two queries, which take only
    // the product. The left joins keep a raw material that has no 'P' packaging or no stock row in
    // this company; its weight or cost is then null and counts as 0.
    QProMP->SQL().SetText(QStringLiteral(
        "select m.prompprocod, m.prompmpcod, m.prompmpqtde, p.prodes, u.uvedes, p.proref, "
        "e.estcustoreal as custo, u.uvepesobruto from promp m join pro p on p.procod = "
        "m.prompmpcod left join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' left join "
        "est e on e.estprocod = p.procod and e.estempparcod = :0 where m.prompprocod = :1 order "
        "by m.prompmpcod"));
    QProMP->AddField(QStringLiteral("prompprocod"), ftInteger);
    QProMP->AddField(QStringLiteral("prompmpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QProMP->AddField(QStringLiteral("prompmpqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"))
        .SetDisplayFormat(QStringLiteral("#,##0.000000"));
    QProMP->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QProMP->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QProMP->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QProMP->AddField(QStringLiteral("custo"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Custo Cont."))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QProMP->AddField(QStringLiteral("uvepesobruto"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Peso"))
        .SetDisplayFormat(QStringLiteral("#,##0.000"));
    // Not in the select: QProMPCalcFields works it out, and Totais adds it up.
    QProMP->AddCalcField(QStringLiteral("custototal"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Custo Total"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QProMP->SetCachedUpdates(true);
    UsProMP = new TUpdateSQL(this);
    UsProMP->setObjectName(QStringLiteral("UsProMP"));
    // Only the three columns of promp are written. Description, packaging, reference, cost and
    // weight come from the joins and serve for display and totals.
    UsProMP->InsertSQL().SetText(
        QStringLiteral("insert into promp (prompprocod, prompmpcod, prompmpqtde) values "
                       "(:prompprocod, :prompmpcod, :prompmpqtde)"));
    UsProMP->ModifySQL().SetText(QStringLiteral(
        "update promp set prompprocod = :prompprocod, prompmpcod = :prompmpcod, prompmpqtde = "
        ":prompmpqtde where prompprocod = :OLD_prompprocod and prompmpcod = :OLD_prompmpcod"));
    UsProMP->DeleteSQL().SetText(
        QStringLiteral("delete from promp where prompprocod = :OLD_prompprocod and prompmpcod = "
                       ":OLD_prompmpcod"));
    QProMP->SetUpdateObject(UsProMP);
    DsProMP = FonteComposicao(this, "DsProMP", QProMP);
    QProMP->OnCalcFields = {this, &TDMComposicaoPro::QProMPCalcFields};
    // A row added while no product is open gets 0 here; Gravar replaces it.
    QProMP->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("prompprocod")).SetAsInteger(produto_);
    };

    QProICP = new TQuery(&dbvux(), this);
    QProICP->setObjectName(QStringLiteral("QProICP"));
    // The inner join leaves out a cost item whose code is no longer in icp.
    QProICP->SQL().SetText(
        QStringLiteral("select c.proicpprocod, c.proicpicpcod, i.icpdes, c.proicpv from proicp c "
                       "join icp i on i.icpcod = c.proicpicpcod where c.proicpprocod = :0 order "
                       "by c.proicpicpcod"));
    QProICP->AddField(QStringLiteral("proicpprocod"), ftInteger);
    QProICP->AddField(QStringLiteral("proicpicpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Ítem"));
    QProICP->AddField(QStringLiteral("icpdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QProICP->AddField(QStringLiteral("proicpv"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QProICP->SetCachedUpdates(true);
    UsProICP = new TUpdateSQL(this);
    UsProICP->setObjectName(QStringLiteral("UsProICP"));
    // As with the raw materials, the joined description is not written back.
    UsProICP->InsertSQL().SetText(
        QStringLiteral("insert into proicp (proicpprocod, proicpicpcod, proicpv) values "
                       "(:proicpprocod, :proicpicpcod, :proicpv)"));
    UsProICP->ModifySQL().SetText(QStringLiteral(
        "update proicp set proicpprocod = :proicpprocod, proicpicpcod = :proicpicpcod, proicpv = "
        ":proicpv where proicpprocod = :OLD_proicpprocod and proicpicpcod = :OLD_proicpicpcod"));
    UsProICP->DeleteSQL().SetText(QStringLiteral(
        "delete from proicp where proicpprocod = :OLD_proicpprocod and proicpicpcod = "
        ":OLD_proicpicpcod"));
    QProICP->SetUpdateObject(UsProICP);
    DsProICP = FonteComposicao(this, "DsProICP", QProICP);
    QProICP->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("proicpprocod")).SetAsInteger(produto_);
    };
}

TDMComposicaoPro::~TDMComposicaoPro() = default;

void TDMComposicaoPro::Abre(int produto)
{
    // Set before the queries open, since the new-record handlers take the product from it.
    produto_ = produto;
    // Closes all three before reopening any, so that no query still shows the former product
    // beside the new one.
    for (TQuery *q : {QProAcab, QProMP, QProICP}) {
        q->Close();
        q->Params()[0].SetAsInteger(produto);
    }
    // The raw materials' statement names the company first.
    QProMP->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QProMP->Params()[1].SetAsInteger(produto);
    for (TQuery *q : {QProAcab, QProMP, QProICP})
        q->Open();
}

void TDMComposicaoPro::Fecha()
{
    for (TQuery *q : {QProAcab, QProMP, QProICP})
        q->Close();
    // From here on new rows carry 0 until a product is set again.
    produto_ = 0;
}

void TDMComposicaoPro::QProAcabNewRecord(TDataSet &d)
{
    // A composition starts out as making 1 unit; the user changes it when the listed materials
    // yield more.
    d.FieldByName(QStringLiteral("proacabqtde")).SetAsFloat(1);
    d.FieldByName(QStringLiteral("proacabprocod")).SetAsInteger(produto_);
}

// Runs on each Post of the finished quantity, including the one inside Gravar, where a refusal
// stops the save before anything is written.
void TDMComposicaoPro::QProAcabBeforePost(TDataSet &d)
{
    TField &qtde = d.FieldByName(QStringLiteral("proacabqtde"));
    Validar::CampoPreenchido(qtde);
    Validar::CampoMaiorQueZero(qtde);
}

// Unit cost times quantity: a cost of 2.50 and a quantity of 0.12 give 0.30. A null cost reads as
// 0, so the row adds nothing to the total.
void TDMComposicaoPro::QProMPCalcFields(TDataSet &d)
{
    d.FieldByName(QStringLiteral("custototal"))
        .SetAsFloat(d.FieldByName(QStringLiteral("custo")).AsFloat() *
                    d.FieldByName(QStringLiteral("prompmpqtde")).AsFloat());
}

// Adds the raw material or, if its code is already listed, overwrites that row, so a code appears
// once. The quantity is replaced and not added: registering 2 and then 3 leaves 3. The cursor ends
// on the row written.
void TDMComposicaoPro::RegistraMateriaPrima(int codigo, double quantidade, const QString &descricao,
                                            const QString &embalagem, const QString &referencia,
                                            double peso, double custo)
{
    if (QProMP->Locate(QStringLiteral("prompmpcod"), codigo))
        QProMP->Edit();
    else
        QProMP->Append();
    QProMP->FieldByName(QStringLiteral("prompprocod")).SetAsInteger(produto_);
    QProMP->FieldByName(QStringLiteral("prompmpcod")).SetAsInteger(codigo);
    // The joined columns are filled by hand because a cached row does not go through the select
    // again; without them the grid and Totais would lack description, weight and cost until the
    // next Abre.
    QProMP->FieldByName(QStringLiteral("prodes")).SetAsString(descricao);
    QProMP->FieldByName(QStringLiteral("uvedes")).SetAsString(embalagem);
    QProMP->FieldByName(QStringLiteral("proref")).SetAsString(referencia);
    QProMP->FieldByName(QStringLiteral("uvepesobruto")).SetAsFloat(peso);
    QProMP->FieldByName(QStringLiteral("custo")).SetAsFloat(custo);
    QProMP->FieldByName(QStringLiteral("prompmpqtde")).SetAsFloat(quantidade);
    QProMP->Post();
}

// Same rule as RegistraMateriaPrima: one row per cost item, and a second call with the same code
// replaces its value.
void TDMComposicaoPro::RegistraItemCusto(int codigo, const QString &descricao, double valor)
{
    if (QProICP->Locate(QStringLiteral("proicpicpcod"), codigo))
        QProICP->Edit();
    else
        QProICP->Append();
    QProICP->FieldByName(QStringLiteral("proicpprocod")).SetAsInteger(produto_);
    QProICP->FieldByName(QStringLiteral("proicpicpcod")).SetAsInteger(codigo);
    QProICP->FieldByName(QStringLiteral("icpdes")).SetAsString(descricao);
    QProICP->FieldByName(QStringLiteral("proicpv")).SetAsFloat(valor);
    QProICP->Post();
}

// Works on the rows in memory, so changes not saved yet count. Materials of 10.00 x 2 and 1.50 x 4
// give a material cost of 26.00; a cost item of 3.25 brings the production cost to 29.25. A closed
// query contributes 0.
TTotaisComposicao TDMComposicaoPro::Totais() const
{
    TTotaisComposicao t;
    double somaIcp = 0;
    if (QProMP->Active()) {
        // The walk moves the query's own cursor, although the method is const. The position is
        // kept and the controls are off meanwhile, so the user's selected row does not jump.
        const int linha = QProMP->RecNo();
        QProMP->DisableControls();
        for (QProMP->First(); !QProMP->Eof(); QProMP->Next()) {
            const double qtde = QProMP->FieldByName(QStringLiteral("prompmpqtde")).AsFloat();
            t.CustoMateriaPrima = SomaDecimilesimos(
                t.CustoMateriaPrima, QProMP->FieldByName(QStringLiteral("custototal")).AsFloat());
            // The weight is summed without rounding, unlike the costs.
            t.Peso += QProMP->FieldByName(QStringLiteral("uvepesobruto")).AsFloat() * qtde;
            // Counts raw materials only; the cost items below are not included.
            ++t.Itens;
        }
        // An empty query has no row to go back to.
        if (linha > 0)
            QProMP->SetRecNo(linha);
        QProMP->EnableControls();
    }
    if (QProICP->Active()) {
        const int linha = QProICP->RecNo();
        QProICP->DisableControls();
        for (QProICP->First(); !QProICP->Eof(); QProICP->Next())
            somaIcp = SomaDecimilesimos(somaIcp,
                                        QProICP->FieldByName(QStringLiteral("proicpv")).AsFloat());
        if (linha > 0)
            QProICP->SetRecNo(linha);
        QProICP->EnableControls();
    }
    // The cost items are summed apart first, so the material cost stays available as a figure of
    // its own.
    t.CustoProducao = SomaDecimilesimos(t.CustoMateriaPrima, somaIcp);
    return t;
}

void TDMComposicaoPro::Gravar()
{
    // Rows added before the product was known take it.
    for (TQuery *q : {QProMP, QProICP}) {
        const QString campo =
            q == QProMP ? QStringLiteral("prompprocod") : QStringLiteral("proicpprocod");
        // Ends an edit still open in the grid before the walk, so the row being typed is in the
        // cache too.
        q->CheckBrowseMode();
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(campo).AsInteger() < 1) {
                // Only rows with a code below 1 are touched; the others keep their product and are
                // not marked as changed for nothing.
                q->Edit();
                q->FieldByName(campo).SetAsInteger(produto_);
                q->Post();
            }
    }
    TEscopoTransacao transacao(this);
    // The finished quantity was not covered by the loop above, so a row still being edited is
    // posted here. Its BeforePost handler may refuse it, which leaves the method before anything
    // is confirmed.
    if (QProAcab->State() == dsEdit || QProAcab->State() == dsInsert)
        QProAcab->Post();
    // Sends the pending changes to the server, but the caches keep them as pending until
    // CommitUpdates.
    for (TQuery *q : {QProAcab, QProMP, QProICP})
        if (q->UpdatesPending())
            q->ApplyUpdates();
    // Must follow the ApplyUpdates calls: its statement reads promp in the database and would
    // otherwise price the former list of raw materials.
    GravaPrecosNovos();
    transacao.Confirmar();
    // Comes after Confirmar, so an exception on the way leaves the changes pending and the save
    // can be tried again.
    for (TQuery *q : {QProAcab, QProMP, QProICP})
        q->CommitUpdates();
}

// Throws away what was not saved. Cancel drops the row being edited, then CancelUpdates drops the
// changes already posted to the cache. The queries stay open on the same product.
void TDMComposicaoPro::Cancela()
{
    for (TQuery *q : {QProAcab, QProMP, QProICP}) {
        if (!q->Active())
            continue;
        q->Cancel();
        q->CancelUpdates();
    }
}

// A kit or basket gets a price in every price book that has none for it: the sums of its raw
// materials' sale values in that book times their quantities, and the availability, commission,
// margin, discount and increase of the last raw material (in code order) priced there. Books
// that already price the product are left alone. Inside the save's transaction.
void TDMComposicaoPro::GravaPrecosNovos()
{
    const QString tipo =
        RetornaValorSQL(QStringLiteral("select protipo from pro where procod = :0"), produto_)
            .AsString();
    // Products of other types get no price from their raw materials.
    if (tipo != QLatin1String("CB") && tipo != QLatin1String("KT"))
        return;
    // With material A at 10.00 x 2 and B at 5.00 x 3 in a book, the product enters it at 35.00. A
    // material without a price in that book is simply missing from the sum. The left joins keep a
    // book that prices none of them, and coalesce then gives it a row with zeros. Since a book
    // with a row for the product is skipped, saving again does not refresh a price created
    // earlier.
    ExecutaSQL(
        QStringLiteral(
            "insert into preco (precocadusuparcod, precocadhorario, acao, precolpcod, "
            "precoprocod, precodisp, precoperccom, precomargideal, precovlvendafuturo, "
            "precovlvendaatual, precodesc, precoaum) "
            "select :0, now(), 'INSERÇÃO', l.lpcod, :1, coalesce(u.precodisp, ''), "
            "coalesce(u.precoperccom, 0), coalesce(u.precomargideal, 0), coalesce(s.futuro, 0), "
            "coalesce(s.atual, 0), coalesce(u.precodesc, 0), coalesce(u.precoaum, 0) "
            "from lp l "
            "left join lateral (select sum(p.precovlvendafuturo * m.prompmpqtde) as futuro, "
            "sum(p.precovlvendaatual * m.prompmpqtde) as atual from promp m join preco p on "
            "p.precolpcod = l.lpcod and p.precoprocod = m.prompmpcod where m.prompprocod = :1) s "
            "on true "
            "left join lateral (select p.precodisp, p.precoperccom, p.precomargideal, "
            "p.precodesc, p.precoaum from promp m join preco p on p.precolpcod = l.lpcod and "
            "p.precoprocod = m.prompmpcod where m.prompprocod = :1 order by m.prompmpcod desc "
            "limit 1) u on true "
            "where not exists (select 1 from preco x where x.precolpcod = l.lpcod and "
            "x.precoprocod = :1) order by l.lpcod"),
        VarArrayOf({Sessao.CodigoUsuario, produto_}));
}

// Looks for the product among the items (opi) of orders with status 'AA' in the session's company.
// It takes the product as a parameter and does not depend on the composition being open. A count
// returns a row even with no match, so the result is then 0 and not null.
bool TDMComposicaoPro::TemOrdemAberta(int produto)
{
    return RetornaValorSQL(QStringLiteral("select count(*) from op join opi on opiopcod = opcod "
                                          "where opempparcod = :0 and opsta = 'AA' and "
                                          "opiprocod = :1"),
                           VarArrayOf({Sessao.CodigoEmpresa, produto}))
               .AsInteger() > 0;
}

// Builds the product search; the caller binds :0 with the description pattern, including its own %
// signs. With comComposicao false, "not" applies to the whole parenthesis, so the list holds
// products with neither raw materials nor cost items.
QString TDMComposicaoPro::SQLProdutosComposicao(bool comComposicao)
{
    // The inner joins also filter: a product needs a 'P' packaging, a brand, a stock row in this
    // company and an application other than 'MATERIA PRIMA' to be listed. The company goes in as
    // text, so the statement must be built again if the session's company changes.
    return QStringLiteral(
               "select p.procod as \"Código\", substr(p.proref, 1, 20) as \"Referencia\", "
               "p.prodes as \"Descrição\", u.uvedes as \"Embalagem\", p.protipo as \"Tipo\", "
               "e.estcustoreal as \"Custo\" from pro p join uve u on u.uveprocod = p.procod and "
               "u.uvetipo = 'P' join marcas on marcascod = p.promarcascod join est e on "
               "e.estprocod = p.procod and e.estempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" join app a on a.appcod = e.estappcod and a.appdes <> 'MATERIA "
                          "PRIMA' where p.prodes like :0 and ") +
           (comComposicao ? QStringLiteral("") : QStringLiteral("not ")) +
           QStringLiteral("(exists (select 1 from promp where prompprocod = p.procod) or exists "
                          "(select 1 from proicp where proicpprocod = p.procod)) order by "
                          "p.prodes");
}

// Builds the raw-material search. With tipo 1, :0 is an exact code; with another value it is a
// description pattern and the result is ordered by description.
QString TDMComposicaoPro::SQLMateriaPrima(int tipo, const QString &tipoProduto)
{
    const QString campos =
        QStringLiteral("p.prodes, p.proref, u.uvedes, u.uvepesobruto, e.estcustoreal");
    // The cost condition sits in an inner join, so a material with no cost above 0 in this company
    // is not found at all, by code or by description.
    const QString origem =
        QStringLiteral(
            " from pro p join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' join marcas on "
            "marcascod = p.promarcascod join est e on e.estprocod = p.procod and e.estempparcod "
            "= ") +
        QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" and e.estcustoreal > 0");
    // For type "PR" the join adds no column; it only drops materials whose stock row points to no
    // application.
    const QString aplicacao = tipoProduto == QLatin1String("PR")
                                  ? QStringLiteral(" join app a on a.appcod = e.estappcod")
                                  : QString();
    // The code is already known here, so it is not selected and the columns start at the
    // description. The other form puts the code first, which moves each later column by one: a
    // caller reading by position finds the description at 0 here and at 1 there.
    if (tipo == 1)
        return QStringLiteral("select ") + campos + origem + aplicacao +
               QStringLiteral(" where p.procod = :0");
    return QStringLiteral("select p.procod, ") + campos + origem + aplicacao +
           QStringLiteral(" where p.prodes like :0 order by p.prodes");
}
