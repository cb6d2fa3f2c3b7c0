/*
 * Loads an incoming invoice for maintenance and decides whether its edited header may be posted.
 * The constructor ties the rules to dataset events: opening the items locks some columns, each
 * calculated row gets its PIS and COFINS values, and posting the header runs the chain in
 * QueryNFBeforePost. That chain rewrites the totals from the items before comparing the two, so
 * its order matters, and a failed check throws and stops the post. The helpers for the screen
 * return a text or a sum, or fill a field, instead of throwing.
 */
#include "receiving/imports/DMManNFEnt.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "invoicing/nfe/RotinasNFe.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The header totals compared with the items' sums, with the header field's display name.
struct TParTotal
{
    const char *cabecalho;
    const char *item;
    const char *rotulo;
};
// Compared in this order, and the first difference ends the post, so the order decides which field
// the user is told about. The invoice total nfvl has no pair because RecalculaTotaisNota rewrites
// it from the items.
const TParTotal ParesTotais[] = {
    {"nfvlpro", "nfivl", "Vl Prod."},           {"nfbcicms", "nfibcicms", "BC. ICMS"},
    {"nfvlicms", "nfivlicms", "Vl ICMS"},       {"nfbcicmsst", "nfibcicmsst", "BC ICMSST"},
    {"nfvlicmsst", "nfivlicmsst", "Vl ICMSST"}, {"nfvlfrete", "nfivlfrete", "Vl Frete"},
    {"nfvlseguro", "nfivlseguro", "Vl Seguro"}, {"nfvldesc", "nfivldesc", nullptr},
    {"nfvlipi", "nfivlipi", nullptr},           {"nfvlisento", "nfivlisento", "Vl Isento"},
};

} // namespace

// The join with pro drops an item whose product row is missing, while the left joins keep items
// without packaging or stock row. The stock row is the one of the item's own company
// (nfinfempparcod).
TDMManNFEnt::TDMManNFEnt(QObject *parent)
    : TDMManNF(QStringLiteral("select nfi.*,prodes,proref,estaprovcredicms from nfi join pro on "
                              "procod = nfiprocod left join uve on uveprocod = nfiprocod and "
                              "uvecod = nfiuvecod left join est on estprocod = nfiprocod and "
                              "estempparcod = nfinfempparcod where nfinfcod = :0 order by nfiseq"),
               parent)
{
    // The label set here is the name ComparaCabecalhoItens shows through DisplayName; a null one
    // falls back to the column name.
    for (const auto &[campo, rotulo] :
         std::initializer_list<std::pair<const char *, const char *>>{{"nfvlpro", "Vl Prod."},
                                                                      {"nfbcicms", "BC. ICMS"},
                                                                      {"nfvlicms", "Vl ICMS"},
                                                                      {"nfbcicmsst", "BC ICMSST"},
                                                                      {"nfvlicmsst", "Vl ICMSST"},
                                                                      {"nfvlfrete", "Vl Frete"},
                                                                      {"nfvlseguro", "Vl Seguro"},
                                                                      {"nfvlisento", "Vl Isento"},
                                                                      {"nfvloutros", "Vl Outros"},
                                                                      {"nfvl", "Valor"},
                                                                      {"nfvldesc", nullptr},
                                                                      {"nfvlipi", nullptr}})
        QueryNF->AddField(QString::fromLatin1(campo), ftFloat)
            .SetDisplayLabel(rotulo ? QString::fromUtf8(rotulo) : QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Filled by QueryNFICalcFields for display; neither is a column of the select.
    QueryNFI->AddCalcField(QStringLiteral("vlpis"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryNFI->AddCalcField(QStringLiteral("vlcofins"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryNF->BeforePost = {this, &TDMManNFEnt::QueryNFBeforePost};
    // Typing into the header starts the edit: the NF-e row follows it.
    QueryNF->AfterEdit = [this](TDataSet &) { EditaNFe(); };
    QueryNFI->OnCalcFields = {this, &TDMManNFEnt::QueryNFICalcFields};
    // Runs at each open, when the columns of the select can be looked up by name.
    QueryNFI->AfterOpen = [](TDataSet &d) {
        // Neither product nor quantity changes here.
        for (const char *c : {"nfiprocod", "nfiuvecod", "nfiqtde", "nfiuvemult"})
            d.FieldByName(QString::fromLatin1(c)).SetReadOnly(true);
        // Only "S" or "N" for the invoice's ICMS credit.
        if (TField *credito = d.FindField(QStringLiteral("nfiaprovcredicms")))
            credito->OnValidate = [](TField &f) {
                // The test is exact, so a lower case "s" or an empty value is refused too. EAbort
                // shows no text of its own, hence the message first.
                const QString v = f.AsString();
                if (v != QLatin1String("S") && v != QLatin1String("N")) {
                    MostraMensagem(QStringLiteral("Valor inválido para o campo. Informe \"S\" ou "
                                                  "\"N\"!"),
                                   MENS_ADVERTENCIA);
                    throw EAbort();
                }
            };
    };
}

TDMManNFEnt::~TDMManNFEnt() = default;

// Keeps the type of the loaded invoice's operation for ConfereSaida, so QueryNF must already stand
// on that invoice. A code of 0 or less clears it, and the type of the invoice before does not
// linger.
void TDMManNFEnt::CarregaNota(int nfcod)
{
    tipoOperacao_ =
        nfcod > 0 ? RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where "
                                                   "opnfcod=:0"),
                                    QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger())
                        .AsString()
                        .trimmed()
                  : QString();
}

void TDMManNFEnt::ConfereSobTrava(int nfcod)
{
    // Read from the table and not from QueryNF, whose row may date from before another user's
    // cancellation.
    if (RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod)
            .AsString() == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
}

void TDMManNFEnt::QueryNFICalcFields(TDataSet &d)
{
    // The rate applies to the value base; with no positive base, the quantity base times the unit
    // amount counts. A base of 200 at 1.65 gives 3.30; a base of 0 with quantity 10 at 0.50 gives
    // 5.00.
    const auto calcula = [&d](const char *aliq, const char *base, const char *baseQtde,
                              const char *pauta) {
        const double bc = Campo(d, base);
        return bc > 0 ? Campo(d, aliq) / 100 * bc : Campo(d, baseQtde) * Campo(d, pauta);
    };
    d.FieldByName(QStringLiteral("vlpis"))
        .SetAsFloat(calcula("nfialiqpis", "nfibcpis", "nfibcqtpis", "nfivlpautapis"));
    d.FieldByName(QStringLiteral("vlcofins"))
        .SetAsFloat(calcula("nfialiqcofins", "nfibccofins", "nfibcqtcofins", "nfivlpautacofins"));
}

TDMManNFEnt::TTotaisItens TDMManNFEnt::TotaisItens() const
{
    TTotaisItens t;
    if (!QueryNFI->Active())
        return t;
    // The method is const, yet the walk moves the shared cursor of QueryNFI, which is why the
    // position is saved and put back.
    TQuery &i = *QueryNFI;
    // The walk keeps the current item current.
    const int atual = i.RecNo();
    for (i.First(); !i.Eof(); i.Next()) {
        t.BaseICMS += Campo(i, "nfibcicms");
        t.ValorICMS += Campo(i, "nfivlicms");
        t.BaseICMSST += Campo(i, "nfibcicmsst");
        t.ValorICMSST += Campo(i, "nfivlicmsst");
        t.ValorProduto += Campo(i, "nfivl");
        t.ValorIPI += Campo(i, "nfivlipi");
    }
    // With no current record there is no position to return to.
    if (atual > 0)
        i.SetRecNo(atual);
    return t;
}

// Returns the warning and leaves the reaction to the caller. The dates are compared by day: an
// exit at 08:00 on the day of a 15:00 emission is in order. A missing registration time skips the
// second rule.
QString ConfereDataSaida(TDataSet &nf, const QString &textoPosterior, bool posteriorPermitida)
{
    if (!nf.Active() || nf.IsEmpty())
        return QString();
    TField &emissao = nf.FieldByName(QStringLiteral("nfdtemi"));
    TField &saida = nf.FieldByName(QStringLiteral("nfdtsai"));
    if (emissao.IsNull() || saida.IsNull())
        return QString();
    if (saida.AsDateTime().date() < emissao.AsDateTime().date())
        return QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    TField &cadastro = nf.FieldByName(QStringLiteral("nfcadhorario"));
    if (!posteriorPermitida && !cadastro.IsNull() &&
        saida.AsDateTime().date() > cadastro.AsDateTime().date())
        return textoPosterior;
    return QString();
}

// Relies on the type CarregaNota stored; an empty type does not count as "EF", so the registration
// limit applies.
QString TDMManNFEnt::ConfereSaida() const
{
    return ConfereDataSaida(
        *QueryNF, QStringLiteral("A data de saída não pode ser posterior à data de cadastro."),
        tipoOperacao_ == QLatin1String("EF"));
}

void TDMManNFEnt::CompletaOutros()
{
    if (!Editando())
        return;
    TField &outros = QueryNF->FieldByName(QStringLiteral("nfvloutros"));
    // A typed 0 is not null and stays as it is.
    if (!outros.IsNull())
        return;
    // Products 100, base 80 and discount 5 give 15; with a base of 100 the result would be -5 and
    // 0 is stored.
    const double v =
        Campo(*QueryNF, "nfvlpro") - Campo(*QueryNF, "nfbcicms") - Campo(*QueryNF, "nfvldesc");
    outros.SetAsFloat(v < 0 ? 0 : v);
}

// Follows Opnf, the operation's data in the base class, and not tipoOperacao_. A tipo other than 1
// or 2 gets an empty statement.
QString TDMManNFEnt::SQLParceiro(int tipo) const
{
    // A customer return's party is a client; every other entry's a supplier.
    const bool cliente = Opnf.TipoOperacao == QLatin1String("DC");
    if (tipo == 1)
        return cliente ? QStringLiteral("select pardes from cli join par on cliparcod= :0 and "
                                        "cliparcod=parcod")
                       : QStringLiteral("select pardes from forn join par on forparcod= :0 and "
                                        "forparcod=parcod");
    // The search is a "like" without wildcards of its own, so the caller's parameter has to bring
    // them.
    if (tipo == 2)
        return cliente ? QStringLiteral("select cliparcod as Código, pardes as Descrição from cli "
                                        "join par on cliparcod=parcod where pardes like :0 order "
                                        "by pardes")
                       : QStringLiteral("select forparcod as Código, pardes as Descrição from "
                                        "forn join par on forparcod=parcod where pardes like :0 "
                                        "order by pardes");
    return QString();
}

void TDMManNFEnt::ConfereChave(TDataSet &nf)
{
    // An empty NF-e dataset is still checked while a row is being inserted, since the typed key is
    // then only in the edit buffer.
    if (Opnf.Status == QLatin1String("G") || Modelo.left(2) != QLatin1String("55") ||
        (QueryNFe->IsEmpty() && QueryNFe->State() != dsInsert))
        return;
    TField &chave = QueryNFe->FieldByName(QStringLiteral("nfechave"));
    if (chave.AsString().trimmed().isEmpty())
        return;
    Validar::TamanhoCampoEntre(chave, QStringLiteral("Informe a chave da nota fiscal."), 1, 55);
    // The key may be typed with spaces or punctuation; the field is rewritten only when stripping
    // them changed something.
    const QString digitos = ExtraiDigitos(chave.AsString()).trimmed();
    if (chave.AsString() != digitos)
        chave.SetAsString(digitos);
    // Comes before the slices below, which count on the fixed layout of an NF-e key.
    if (!ValidaChaveNFe(digitos))
        throw Exception(QStringLiteral("Chave Inválida."));
    // Counted from 0, the nine digits from position 25 are the number; toInt drops the leading
    // zeros, so "000001234" is compared as 1234.
    const int numero = digitos.mid(25, 9).toInt();
    const int informado = nf.FieldByName(QStringLiteral("nfnum")).AsInteger();
    if (numero != informado)
        throw Exception(
            QStringLiteral("Número de Nota na chave diferente do número de nota informado.\r\n"
                           "Número da Nota na chave  :") +
            QString::number(numero) + QStringLiteral("\r\nNúmero da Nota informado :") +
            QString::number(informado));
    // The three digits from position 22 are the series. It passes through a number, so "001"
    // becomes "1", and the header's series is compared with that text.
    const QString serie = QString::number(digitos.mid(22, 3).toInt());
    const QString serieInformada = nf.FieldByName(QStringLiteral("nfserie")).AsString();
    if (serie != serieInformada)
        throw Exception(
            QStringLiteral("Série da Nota na chave diferente da série informada.\r\nSérie na "
                           "chave  :") +
            serie + QStringLiteral("\r\nSérie informada :") + serieInformada);
}

// Hard errors come first and the questions last, so the user is not asked about dates that would
// be refused anyway.
void TDMManNFEnt::ConfereDatas(TDataSet &nf)
{
    const QDateTime emissao = nf.FieldByName(QStringLiteral("nfdtemi")).AsDateTime();
    const QDateTime saida = nf.FieldByName(QStringLiteral("nfdtsai")).AsDateTime();
    const bool temSaida = !nf.FieldByName(QStringLiteral("nfdtsai")).IsNull();
    const QDateTime agora = DataHoraServidor();
    if (temSaida && saida.date() < emissao.date())
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    // Here the time counts, unlike in the day comparison above: an emission at 15:00 is refused
    // while the server's clock says 14:00.
    if (emissao > agora)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (temSaida && saida > agora)
        throw Exception(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    if (!temSaida)
        return;
    // Up to 7 days pass silently, 8 to 10 bring the first question and 11 or more the second. From
    // the 1st to the 9th is 8 days, to the 12th is 11. A "no" aborts the post without a further
    // message.
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias > 7 && dias < 11 &&
        !Confirma(QStringLiteral("A data de saída pode estar errada. Ela supera em 7(sete) dias a "
                                 "data de emissão. Deseja continuar?")))
        throw EAbort();
    if (dias >= 11 && !Confirma(QStringLiteral("A data de saída não pode exceder em mais de "
                                               "10(dez) dias a data de emissão! Deseja lançar "
                                               "mesmo assim?")))
        throw EAbort();
}

// Replaces whatever the header held. An item of 100 with freight 10, IPI 5 and discount 3 adds 100
// to the products and 112 to the invoice total. The cursor ends on the first item.
void TDMManNFEnt::RecalculaTotaisNota(TDataSet &nf)
{
    double produtos = 0, total = 0;
    TQuery &i = *QueryNFI;
    for (i.First(); !i.Eof(); i.Next()) {
        produtos += Campo(i, "nfivl");
        total += Campo(i, "nfivl") + Campo(i, "nfivlfrete") + Campo(i, "nfivlseguro") +
                 Campo(i, "nfivlicmsst") + Campo(i, "nfivlipi") + Campo(i, "nfivloutrasdesp") -
                 Campo(i, "nfivldesc");
    }
    i.First();
    nf.FieldByName(QStringLiteral("nfvlpro")).SetAsFloat(produtos);
    nf.FieldByName(QStringLiteral("nfvl")).SetAsFloat(total);
}

// Compares the formatted texts, so binary residue or a difference that disappears in two decimals
// does not block the post: 10.001 and 10.004 both show 10.00. The items are walked once for each
// pair.
void TDMManNFEnt::ComparaCabecalhoItens(TDataSet &nf)
{
    TQuery &i = *QueryNFI;
    for (const TParTotal &par : ParesTotais) {
        double soma = 0;
        for (i.First(); !i.Eof(); i.Next())
            soma += Campo(i, par.item);
        const QString cabecalho = FormataValor(Campo(nf, par.cabecalho));
        const QString itens = FormataValor(soma);
        if (cabecalho != itens) {
            // Leaves the items on the first row, not past the last one, when the post is refused.
            i.First();
            throw Exception(QStringLiteral("Campo :") +
                            nf.FieldByName(QString::fromLatin1(par.cabecalho)).DisplayName() +
                            QStringLiteral(". Valor do cabeçalho difere do somatório dos ítens."
                                           "\r\nVl. Cab. :") +
                            cabecalho + QStringLiteral("\r\nVl. Itens:") + itens +
                            QStringLiteral("\r\n"));
        }
    }
    i.First();
}

void TDMManNFEnt::QueryNFBeforePost(TDataSet &nf)
{
    // Settles an item still being edited, so that the sums below include what was typed in it.
    QueryNFI->CheckBrowseMode();
    // 1
    Validar::CampoPreenchidoMaiorQueZero(nf.FieldByName(QStringLiteral("nfopnfcod")),
                                         QStringLiteral("Informe a operação da nota fiscal."));
    // 2
    nf.FieldByName(QStringLiteral("nfmodelo")).SetAsString(Modelo.left(2));
    // 3 to 7
    ConfereChave(nf);
    // May ask the user to confirm, which is done before the totals are touched.
    ConfereDatas(nf);
    // Has to precede the comparison, which would otherwise judge the old product total.
    RecalculaTotaisNota(nf);
    ComparaCabecalhoItens(nf);
    // 8
    PostaNFe();
    // Stamped once the checks have passed and before the last step, so that step finds the new
    // user and time in the row.
    nf.FieldByName(QStringLiteral("nfaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    nf.FieldByName(QStringLiteral("nfalthorario")).SetAsDateTime(DataHoraServidor());
    // 9
    MontaSQLGravacao(DsNF, QStringLiteral("nf"), QStringLiteral("nfcod"));
}
