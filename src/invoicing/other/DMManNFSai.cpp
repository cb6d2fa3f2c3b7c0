/*
 * Loads what an outgoing invoice needs besides its header, items and NF-e row, and holds the
 * checks that a changed invoice must pass. The base drives it: loading reaches CarregaNota, which
 * fills the totals and opens the other expenses; going into edit asks PodeAlterar; posting the
 * header runs QueryNFBeforePost; the save calls ConfereSobTrava once the invoice's row is locked.
 * A failed check shows its text and throws, so the header stays unposted and the steps after it do
 * not run. Totals and expenses are compared on the rows held by the queries, so values typed but
 * not yet written count too.
 */
#include "invoicing/other/DMManNFSai.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "sales_queries/ValidacoesNFe.h"

namespace {

// Sums of doubles carry tails, as in 0.1 + 0.2 = 0.30000000000000004, so both sides of a money
// comparison pass through here first and are compared as 0.3 and 0.3.
double Centavos(double valor)
{
    return RoundTo(valor, -2);
}

QString Valor(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

} // namespace

// The order by nfiseq fixes which item comes last, and in RateiaFrete that item absorbs the
// rounding remainder of the freight.
TDMManNFSai::TDMManNFSai(QObject *parent)
    : TDMManNF(QStringLiteral("select * from nfi where nfinfcod = :0 order by nfiseq"), parent)
{
    // These header fields are declared before the query opens so that they carry a Portuguese
    // label and the required flag. Emission is the date-time among them, the other two are
    // integers.
    for (const auto &[nome, rotulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"nfopnfcod", "Operação"}, {"nfdtemi", "Emissão"}, {"nfnum", "Número"}})
        QueryNF
            ->AddField(QString::fromLatin1(nome),
                       QLatin1String(nome) == QLatin1String("nfdtemi") ? ftDateTime : ftInteger)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetRequired(true);
    // Neither calculated field is a column of nfi; QueryNFICalcFields fills both from the product
    // tables.
    QueryNFI->AddCalcField(QStringLiteral("ProDes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryNFI->AddCalcField(QStringLiteral("ProRef"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Referência"));

    QueryNFOD = new TQuery(&dbvux(), this);
    QueryNFOD->setObjectName(QStringLiteral("QueryNFOD"));
    // Expenses are tied to the invoice by number, series, partner and company, not by nfcod.
    // CarregaNota sets the four parameters by position, so a change of their order here must be
    // repeated there.
    QueryNFOD->SQL().SetText(
        QStringLiteral("select * from nfod where nfodnfnum = :0 and nfodnfserie = :1 and "
                       "nfodnfparcod = :2 and nfodnfempparcod = :3"));
    QueryNFOD->SetCachedUpdates(true);
    DsNFOD = new TDataSource(this);
    DsNFOD->setObjectName(QStringLiteral("DsNFOD"));
    DsNFOD->SetDataSet(QueryNFOD);
    DsNFOD->SetAutoEdit(false);

    // Money as the screens show it, on the fields each open makes.
    QueryNF->AfterOpen = [](TDataSet &d) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            TField &f = d.Fields(i);
            if (f.FieldName().startsWith(QLatin1String("nfvl")) ||
                f.FieldName().startsWith(QLatin1String("nfbc")))
                f.SetDisplayFormat(QStringLiteral("#,##0.00"));
        }
    };
    QueryNF->BeforePost = {this, &TDMManNFSai::QueryNFBeforePost};
    QueryNFI->AfterOpen = {this, &TDMManNFSai::QueryNFIAfterOpen};
    QueryNFI->OnCalcFields = {this, &TDMManNFSai::QueryNFICalcFields};
}

TDMManNFSai::~TDMManNFSai() = default;

// PossuiNota is tested first, so the header field is read only with an invoice loaded. The answer
// also decides, through CriaNFeAoAlterar, whether a missing NF-e row is created for the edit.
bool TDMManNFSai::EmissaoTerceiros() const
{
    return PossuiNota() &&
           QueryNF->FieldByName(QStringLiteral("nftipoemissao")).AsString() == QLatin1String("T");
}

// The base has the header open by the time this runs, as the expense keys are read from it. For
// invoice 0 the keys are replaced by fixed values and the query is opened all the same, so that
// code walking QueryNFOD finds an open dataset.
void TDMManNFSai::CarregaNota(int nfcod)
{
    CarregaTotais(nfcod);
    QueryNFOD->Close();
    const auto chave = [this, nfcod](const char *c) {
        return nfcod > 0 ? QueryNF->FieldByName(QString::fromLatin1(c)).Value() : Variant(0);
    };
    QueryNFOD->Params()[0].SetValue(chave("nfnum"));
    // The series is a text column, so its substitute for "no invoice" is a text and not the 0 that
    // the helper gives for the numeric keys.
    QueryNFOD->Params()[1].SetValue(nfcod > 0 ? chave("nfserie") : Variant(QString()));
    QueryNFOD->Params()[2].SetValue(chave("nfparcod"));
    QueryNFOD->Params()[3].SetValue(chave("nfempparcod"));
    QueryNFOD->Open();
}

// The totals are reset before anything else, so an invoice without figures cannot show those of
// the previous one. Rounding comes before the sum: two items of 1.006 count as 1.01 each and give
// 2.02, while rounding the sum 2.012 would give 2.01.
void TDMManNFSai::CarregaTotais(int nfcod)
{
    Totais = TTotais();
    if (nfcod <= 0)
        return;
    const Variant v = RetornaValorSQL(
        QStringLiteral("select sum(round(coalesce(nfibcicms,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlicms,0)::numeric,2)), "
                       "sum(round(coalesce(nfibcicmsst,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlicmsst,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlfrete,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlseguro,0)::numeric,2)), "
                       "sum(round(coalesce(nfivloutrasdesp,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlipi,0)::numeric,2)), "
                       "sum(round(coalesce(nfivldesc,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlisento,0)::numeric,2)), "
                       "sum(round(coalesce(nfivloutros,0)::numeric,2)) from nfi where "
                       "nfinfcod = :0"),
        nfcod);
    if (!v.IsArray())
        return;
    // The pointers stand in the order of the sums in the select. A new sum needs its pointer at
    // the same position and the loop's bound raised with it.
    double *alvos[] = {&Totais.BcIcms, &Totais.VlIcms, &Totais.BcIcmsSt,   &Totais.VlIcmsSt,
                       &Totais.Frete,  &Totais.Seguro, &Totais.OutrasDesp, &Totais.Ipi,
                       &Totais.Desc,   &Totais.Isento, &Totais.Outros};
    for (int i = 0; i < 11; ++i)
        *alvos[i] = v[i].AsFloat();
}

// Formats and the rate's handler belong to field objects that each open makes, so they are set
// here again after every open and not once in the constructor.
void TDMManNFSai::QueryNFIAfterOpen(TDataSet &dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField &f = dataSet.Fields(i);
        if (f.FieldName().startsWith(QLatin1String("nfivl")) ||
            f.FieldName().startsWith(QLatin1String("nfibc")))
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    // The ICMS value follows the rate typed (the base alone recomputes nothing).
    if (TField *aliq = dataSet.FindField(QStringLiteral("nfialiqicms")))
        aliq->OnChange = [](TField &f) {
            TDataSet &d = *f.DataSet();
            d.FieldByName(QStringLiteral("nfivlicms"))
                .SetAsFloat(Campo(d, "nfibcicms") * f.AsFloat() / 100);
        };
}

// Runs one query for each row calculated. The join demands that the uve record belongs to the
// item's product; when no such pair exists, both descriptions are left empty.
void TDMManNFSai::QueryNFICalcFields(TDataSet &dataSet)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select prodes, proref from pro join uve on uveprocod = procod where "
                       "procod = :0 and uvecod = :1"),
        VarArrayOf({dataSet.FieldByName(QStringLiteral("nfiprocod")).AsInteger(),
                    dataSet.FieldByName(QStringLiteral("nfiuvecod")).AsInteger()}));
    dataSet.FieldByName(QStringLiteral("ProDes"))
        .SetAsString(v.IsArray() ? v[0].AsString() : QString());
    dataSet.FieldByName(QStringLiteral("ProRef"))
        .SetAsString(v.IsArray() ? v[1].AsString() : QString());
}

// Asked before the edit starts. ConfereSobTrava asks again during the save, because the state of
// the NF-e can change while the user is typing.
bool TDMManNFSai::PodeAlterar()
{
    return ValidaAlteracaoNFe(CodigoNota());
}

void TDMManNFSai::ConfereSobTrava(int nfcod)
{
    // An NF-e sent since the edit began is not changed.
    const QString recusa = RecusaAlteracaoNFe(nfcod);
    // An empty text means no objection. Throwing, rather than showing a message, makes the save
    // leave its transaction before anything of the invoice is written.
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

// Works on the queries in edit and writes nothing to the database itself; the new shares are saved
// with the rest of the invoice. The header total is set first, then the items are walked in nfiseq
// order.
void TDMManNFSai::RateiaFrete()
{
    if (!Editando())
        return;
    const double frete = Campo(*QueryNF, "nfvlfrete");
    if (frete <= 0)
        return;
    const double produtos = Campo(*QueryNF, "nfvlpro");
    QueryNF->FieldByName(QStringLiteral("nfvl"))
        .SetAsFloat(frete + produtos + Totais.VlIcmsSt + Totais.Seguro + Totais.Ipi);
    // An item still being edited is settled first, so the row count and the values read below
    // include what was just typed.
    QueryNFI->CheckBrowseMode();
    const int linhas = QueryNFI->RecordCount();
    double distribuido = 0;
    int linha = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        ++linha;
        double parte = 0;
        // Freight 10.00 over three items of 100.00 (products 300.00) gives 3.33 and 3.33, and the
        // last takes 10.00 - 6.66 = 3.34. The parts already rounded are what is summed in
        // distribuido; summing unrounded ones would lose the remainder. The test also keeps the
        // division from meeting a zero total.
        if (produtos != 0)
            parte = linha == linhas ? Centavos(frete - distribuido)
                                    : Centavos(Campo(*QueryNFI, "nfivl") / produtos * frete);
        distribuido += parte;
        QueryNFI->Edit();
        QueryNFI->FieldByName(QStringLiteral("nfivlfrete")).SetAsFloat(parte);
        QueryNFI->Post();
    }
    QueryNFI->First();
}

// Outright refusals come before the questions, so the user is not asked to confirm dates that
// would be refused anyway. An invoice without exit date needs only an emission that is not in the
// future.
void TDMManNFSai::ConfereDatas(TDataSet &nf)
{
    const QDateTime emissao = nf.FieldByName(QStringLiteral("nfdtemi")).AsDateTime();
    const QDateTime saida = nf.FieldByName(QStringLiteral("nfdtsai")).AsDateTime();
    // The database server's clock is used, so a station with a wrong clock does not change the
    // outcome.
    const QDateTime agora = DataHoraServidor();
    const bool temSaida = !nf.FieldByName(QStringLiteral("nfdtsai")).IsNull();
    // Only the days are compared here: an exit at 08:00 on the day of an emission at 10:00 passes.
    // The comparisons with the current moment do include the time.
    if (temSaida && saida.date() < emissao.date())
        Recusa(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao > agora)
        Recusa(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (!temSaida)
        return;
    if (saida > agora &&
        !Confirma(QStringLiteral("A data de saída é posterior à data atual. Deseja continuar?")))
        throw EAbort();
    // Up to 3 days pass without a question, 4 to 10 ask the first and 11 or more the second.
    // Emission on the 1st with exit on the 11th is 10 days and gets the first question; exit on
    // the 12th gets the second.
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias > 3 && dias < 11 &&
        !Confirma(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a "
                                 "data de emissão. Deseja continuar?")))
        throw EAbort();
    if (dias >= 11 && !Confirma(QStringLiteral("A data de saída não pode exceder em mais de dez "
                                               "dias a data de emissão! Deseja lançar mesmo "
                                               "assim?")))
        throw EAbort();
}

// Adds up the item rows themselves instead of using Totais, which holds the sums read from the
// database. An item of 100.00 with freight 10.00, IPI 5.00 and discount 3.00 counts 100.00 for the
// products and 112.00 for the invoice.
void TDMManNFSai::ConfereTotais(TDataSet &nf)
{
    QueryNFI->CheckBrowseMode();
    double produtos = 0, itens = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        TDataSet &i = *QueryNFI;
        produtos += Campo(i, "nfivl");
        itens += Campo(i, "nfivl") + Campo(i, "nfivlfrete") + Campo(i, "nfivlseguro") +
                 Campo(i, "nfivlicmsst") + Campo(i, "nfivlipi") + Campo(i, "nfivloutrasdesp") -
                 Campo(i, "nfivldesc");
    }
    QueryNFI->First();
    const double cabecalhoProdutos = Campo(nf, "nfvlpro");
    // A difference in the products total is refused without exception; the setting read further
    // down can relax only the invoice total.
    if (Centavos(cabecalhoProdutos) != Centavos(produtos))
        Recusa(QStringLiteral("O Valor Total do produto não confere.\r\n- Valor lançado no "
                              "cabeçalho : ") +
               Valor(cabecalhoProdutos) + QStringLiteral("\r\n- Total lançado nos itens    : ") +
               Valor(produtos));
    const double total = Campo(nf, "nfvl");
    if (Centavos(total) == Centavos(itens))
        return;
    // The setting belongs to the invoice's company and is read only once the totals differ. With
    // "S" the user may confirm the difference; with another value the post is refused.
    const bool permite =
        RetornaValorSQL(QStringLiteral("select conf_nf_permite_lancar_valor_in from conf where "
                                       "confempparcod = :0"),
                        nf.FieldByName(QStringLiteral("nfempparcod")).AsInteger())
            .AsString() == QLatin1String("S");
    const QString figuras = QStringLiteral("- Valor lançado no cabeçalho : ") + Valor(total) +
                            QStringLiteral("\r\n- Valor Total lançado nos itens    : ") +
                            Valor(itens);
    if (!permite)
        Recusa(QStringLiteral("Os Valores total da nota não conferem.") + figuras);
    if (!Confirma(QStringLiteral("Os Valores total da nota não conferem. Deseja lançar mesmo "
                                 "assim?") +
                  figuras))
        throw EAbort();
}

// The operation of an expense decides how it is checked: the "P" values must equal, to the cent,
// what the items carry in nfivldespnrat, while "G" values only require that the invoice has items.
// Expenses with another value enter neither sum.
void TDMManNFSai::ConfereDespesas()
{
    double manual = 0, automatica = 0;
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next()) {
        const QString rateio =
            RetornaValorSQL(QStringLiteral("select opnftrat from opnf where opnfcod = :0"),
                            QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString();
        const double valor = Campo(*QueryNFOD, "nfodvc");
        if (rateio == QLatin1String("P"))
            manual += valor;
        else if (rateio == QLatin1String("G"))
            automatica += valor;
    }
    double naoRateadas = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        naoRateadas += Campo(*QueryNFI, "nfivldespnrat");
    QueryNFI->First();
    if (Centavos(naoRateadas) != Centavos(manual))
        Recusa(QStringLiteral("Erro no lançamento das despesas não rateadas."));
    if (automatica > 0 && QueryNFI->IsEmpty())
        Recusa(QStringLiteral("É necessário itens para se lançar despesas rateadas!"),
               MENS_INFORMACAO);
}

// The checks come before PostaNFe, so the NF-e row is posted only when the header has passed them
// all. The fields set here are part of the same post; the model keeps the first two characters of
// the choice, "55" from "55 - NFe".
void TDMManNFSai::QueryNFBeforePost(TDataSet &nf)
{
    // 1 and 2: the configuration is read where the totals are compared.
    if (nf.FieldByName(QStringLiteral("nfopnfcod")).AsInteger() <= 0)
        Recusa(QStringLiteral("Informe a operação da nota fiscal."));
    // 3: another invoice of the partner with the new number and series (the unique index on
    // company, partner, number and series guards the write as well).
    TField &numero = nf.FieldByName(QStringLiteral("nfnum"));
    TField &serie = nf.FieldByName(QStringLiteral("nfserie"));
    // OldValue is what was loaded, so an edit that leaves number and series alone skips the query.
    // The condition nfcod <> :3 keeps the invoice from being found as its own duplicate.
    if (!(numero.Value() == numero.OldValue()) || !(serie.Value() == serie.OldValue())) {
        if (ExisteRegistroSQL(
                QStringLiteral("Select nfcod from nf where nfnum =:0       and nfserie = :1       "
                               "and nfparcod = :2       and nfcod <> :3 and nfempparcod = :4"),
                VarArrayOf({numero.AsInteger(), serie.AsString(),
                            nf.FieldByName(QStringLiteral("nfparcod")).AsInteger(), CodigoNota(),
                            nf.FieldByName(QStringLiteral("nfempparcod")).AsInteger()})))
            Recusa(QStringLiteral("Já existe uma outra nota com mesmo Parceiro, Número e Série"));
    }
    // 4
    nf.FieldByName(QStringLiteral("nfmodelo")).SetAsString(Modelo.left(2));
    // 5, 6
    ConfereDatas(nf);
    // 7, 8
    ConfereTotais(nf);
    // 9
    ConfereDespesas();
    // 10
    if (Opnf.TipoOperacao == QLatin1String("DC"))
        nf.FieldByName(QStringLiteral("nfsupparcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select rcasupparcod from rca where "
                                                     "rcaparcod = :0"),
                                      nf.FieldByName(QStringLiteral("nfrcaparcod")).AsInteger()));
    // 11
    PostaNFe();
    // User and time of the change are set once nothing can refuse the post by a check of this
    // method. MontaSQLGravacao follows the last assignment to the header, so it meets all the
    // values set here.
    nf.FieldByName(QStringLiteral("nfaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    nf.FieldByName(QStringLiteral("nfalthorario")).SetAsDateTime(DataHoraServidor());
    // 12
    MontaSQLGravacao(DsNF, QStringLiteral("nf"), QStringLiteral("nfcod"));
}
