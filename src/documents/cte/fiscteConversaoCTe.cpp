/*
 * Turns the CT-e enumerations into layout codes, version numbers, schemas and service names, and
 * back where a reverse exists. Macros first build one code list per enumeration, then expand into
 * the public writer and reader functions that search those lists. Three small enumerations use the
 * fixed tables directly, and their readers raise on an unknown code instead of reporting through
 * ok. Versions, services and modals are mapped by comparisons and switches. The lists are built on
 * first use and stay constant; the event reader reaches the shared event conversion only once
 * RegistrarDocumentosCTe has run.
 */
#include "documents/cte/fiscteConversaoCTe.h"

#include "documents/cte/CTeTabelas.h"

using namespace fis_tabelas;
using namespace fiscte_tabelas;

namespace {

// The pairs of a table without its empty codes: a member without a code is written empty and
// never read.
template <std::size_t N> TListaPares ListaSemVazios(const std::array<const char *, N> &tabela)
{
    // Codes and values grow together, so an entry's position is the same in both lists. The value
    // stored is the index in the full table, not the position in the shortened list: a table "A",
    // "", "B" gives codes "A", "B" with values 0 and 2. The table must therefore keep the order of
    // its enumeration.
    TListaPares l;
    for (std::size_t i = 0; i < N; ++i) {
        // Only the first character is read, so a table entry may be empty but must not be null.
        if (*tabela[i] == '\0')
            continue;
        l.codigos << QString::fromLatin1(tabela[i]);
        l.valores << static_cast<int>(i);
    }
    return l;
}

// One list conversion pair per enumeration over its code table; the tables with an empty code
// (tpFretamento, CRT) list it, so the empty text reads as their first member.
#define ORV_CTE_LISTA(Nome, Enum, tabela)                                                          \
    const TListaPares &Lista##Nome()                                                               \
    {                                                                                              \
        static const TListaPares l = ListaDaTabela(tabela);                                        \
        return l;                                                                                  \
    }
// Each line defines a function ListaNome that the conversion macros further down find by pasting
// the same name, so a new enumeration needs a line here and one there. CInfManu has two lists
// because it is written as "1" but read as "01"; ModeloCTe has its reading list written by hand.
ORV_CTE_LISTA(ForPag, TforPag, kForPag)
ORV_CTE_LISTA(TpCTe, TtpCTe, kTpCTe)
ORV_CTE_LISTA(TpServ, TtpServ, kTpServ)
ORV_CTE_LISTA(Retira, Tretira, kRetira)
ORV_CTE_LISTA(Toma, Ttoma, kToma)
ORV_CTE_LISTA(Lota, Tlota, kLota)
ORV_CTE_LISTA(Direc, Tdirec, kDirec)
ORV_CTE_LISTA(TpTraf, TtpTraf, kTpTraf)
ORV_CTE_LISTA(TpPer, TtpPer, kTpPer)
ORV_CTE_LISTA(TpHor, TtpHor, kTpHor)
ORV_CTE_LISTA(TpDocOutros, TtpDocOutros, kTpDocOutros)
ORV_CTE_LISTA(TpDocAnterior, TtpDocAnterior, kTpDocAnterior)
ORV_CTE_LISTA(TpPropVeiculo, TtpPropVeiculo, kTpPropVeiculo)
ORV_CTE_LISTA(Ferrovia, TFerrovia, kFerrovia)
ORV_CTE_LISTA(IndNegociavel, TindNegociavel, kIndNegociavel)
ORV_CTE_LISTA(TpVeic, TtpVeic, kTpVeic)
ORV_CTE_LISTA(TpEspecie, TtpEspecie, kTpEspecie)
ORV_CTE_LISTA(RespSeg, TrespSeg, kRespSeg)
ORV_CTE_LISTA(CInfManuEscrita, TcInfManu, kCInfManuEscrita)
ORV_CTE_LISTA(CInfManuLeitura, TcInfManu, kCInfManuLeitura)
ORV_CTE_LISTA(UniAP, TuniAP, kUniAP)
ORV_CTE_LISTA(TpFretamento, TtpFretamento, kTpFretamento)
ORV_CTE_LISTA(TpCompGTVe, TtpCompGTVe, kTpCompGTVe)
ORV_CTE_LISTA(TpNumerario, TtpNumerario, kTpNumerario)
ORV_CTE_LISTA(CRTCTe, TCRTCTe, kCRTCTe)
ORV_CTE_LISTA(TpPrest, TtpPrest, kTpPrest)
ORV_CTE_LISTA(VersaoCTe, TVersaoCTe, kVersaoCTe)
ORV_CTE_LISTA(ModeloCTeEscrita, TModeloCTe, kModeloCTe)
#undef ORV_CTE_LISTA

const TListaPares &ListaModeloCTeLeitura()
{
    // "57" is listed once, for moCTe: the simplified CT-e is told apart by tpCTe.
    static const TListaPares l = ListaDePares<TModeloCTe>(
        {{"57", TModeloCTe::moCTe}, {"64", TModeloCTe::moGTVe}, {"67", TModeloCTe::moCTeOS}});
    return l;
}

// The URL members have no service name. Leaving them out makes an empty name an unknown one, with
// ok false, instead of a match for one of them.
const TListaPares &ListaServicoWebCTe()
{
    static const TListaPares l = ListaSemVazios(kServicoWebCTe);
    return l;
}

// The seventeen event types of the CT-e, by their codes in the shared event table.
const TListaPares &ListaTipoEventoCTe()
{
    // The order matters at the head: an unknown code falls back to the first value of the list, so
    // tevNaoMapeado must stay first or unknown events would read as a real one.
    static const TListaPares l = [] {
        TListaPares r;
        for (TTipoEventoDFe t :
             {TTipoEventoDFe::tevNaoMapeado, TTipoEventoDFe::tevCCe,
              TTipoEventoDFe::tevCancelamento, TTipoEventoDFe::tevEPEC,
              TTipoEventoDFe::tevMultiModal, TTipoEventoDFe::tevGTV,
              TTipoEventoDFe::tevComprEntrega, TTipoEventoDFe::tevCancComprEntrega,
              TTipoEventoDFe::tevPrestDesacordo, TTipoEventoDFe::tevMDFeAutorizado2,
              TTipoEventoDFe::tevMDFeCancelado2, TTipoEventoDFe::tevCancPrestDesacordo,
              TTipoEventoDFe::tevInsucessoEntregaCTe, TTipoEventoDFe::tevCancInsucessoEntregaCTe,
              TTipoEventoDFe::tevRegistroPassagemMDFe, TTipoEventoDFe::tevVinculoPagamento,
              TTipoEventoDFe::tevCancVinculoPgto}) {
            // The code comes from the shared conversion, so this list adds no second copy of the
            // event codes that could drift from it.
            r.codigos << ConverteTipoEventoParaCodigo(t);
            r.valores << static_cast<int>(t);
        }
        return r;
    }();
    return l;
}

} // namespace

// Lista is a function name and is called inside the body, so the list is built at the first
// conversion, not at program start.
#define ORV_CTE_PARA_STR(Funcao, Enum, Lista)                                                      \
    QString Funcao(Enum v)                                                                         \
    {                                                                                              \
        return Escrever(v, Lista());                                                               \
    }
// The enumeration is passed to Ler explicitly because the list holds plain integers and does not
// know their type.
#define ORV_CTE_DE_STR(Funcao, Enum, Lista)                                                        \
    Enum Funcao(bool &ok, const QString &s)                                                        \
    {                                                                                              \
        return Ler<Enum>(ok, s, Lista());                                                          \
    }
// Serves the enumerations whose two directions share one list. Where writing and reading differ,
// the two macros above are used directly with their own lists; so moCTeSimp writes "57" but "57"
// reads back as moCTe.
#define ORV_CTE_PAR(Nome, Enum)                                                                    \
    ORV_CTE_PARA_STR(Converte##Nome##ParaStr, Enum, Lista##Nome)                                   \
    ORV_CTE_DE_STR(ConverteStrPara##Nome, Enum, Lista##Nome)

ORV_CTE_PAR(ForPag, TforPag)
ORV_CTE_PAR(TpCTe, TtpCTe)
ORV_CTE_PAR(TpServ, TtpServ)
ORV_CTE_PAR(Retira, Tretira)
ORV_CTE_PAR(Toma, Ttoma)
ORV_CTE_PAR(Lota, Tlota)
ORV_CTE_PAR(Direc, Tdirec)
ORV_CTE_PAR(TpTraf, TtpTraf)
ORV_CTE_PAR(TpPer, TtpPer)
ORV_CTE_PAR(TpHor, TtpHor)
ORV_CTE_PAR(TpDocOutros, TtpDocOutros)
ORV_CTE_PAR(TpDocAnterior, TtpDocAnterior)
ORV_CTE_PAR(TpPropVeiculo, TtpPropVeiculo)
ORV_CTE_PAR(Ferrovia, TFerrovia)
ORV_CTE_PAR(IndNegociavel, TindNegociavel)
ORV_CTE_PAR(TpVeic, TtpVeic)
ORV_CTE_PAR(TpEspecie, TtpEspecie)
ORV_CTE_PAR(RespSeg, TrespSeg)
ORV_CTE_PARA_STR(ConverteCInfManuParaStr, TcInfManu, ListaCInfManuEscrita)
ORV_CTE_DE_STR(ConverteStrParaCInfManu, TcInfManu, ListaCInfManuLeitura)
ORV_CTE_PAR(UniAP, TuniAP)
ORV_CTE_PAR(TpFretamento, TtpFretamento)
ORV_CTE_PAR(TpCompGTVe, TtpCompGTVe)
ORV_CTE_PAR(TpNumerario, TtpNumerario)
ORV_CTE_PAR(CRTCTe, TCRTCTe)
ORV_CTE_PAR(TpPrest, TtpPrest)
ORV_CTE_PAR(VersaoCTe, TVersaoCTe)
ORV_CTE_PARA_STR(ConverteModeloCTeParaStr, TModeloCTe, ListaModeloCTeEscrita)
ORV_CTE_DE_STR(ConverteStrParaModeloCTe, TModeloCTe, ListaModeloCTeLeitura)
ORV_CTE_PARA_STR(ConverteServicoCTeParaNome, TServicoWebCTe, ListaServicoWebCTe)
ORV_CTE_DE_STR(ConverteNomeParaServicoCTe, TServicoWebCTe, ListaServicoWebCTe)
ORV_CTE_DE_STR(ConverteStrParaTipoEventoCTe, TTipoEventoDFe, ListaTipoEventoCTe)
#undef ORV_CTE_PAR
#undef ORV_CTE_DE_STR
#undef ORV_CTE_PARA_STR

QString ModeloNFToStr(TfiscteModeloNF v)
{
    return Codigo(kModeloNF, v);
}
TfiscteModeloNF StrToModeloNF(const QString &s)
{
    // The last argument is the enumeration's name as it appears in the exception text; it has no
    // part in the comparison.
    return Converte<TfiscteModeloNF>(kModeloNF, s, "TfiscteModeloNF");
}
QString ClassDutoToStr(TclassDuto v)
{
    return Codigo(kClassDuto, v);
}
TclassDuto StrToClassDuto(const QString &s)
{
    return Converte<TclassDuto>(kClassDuto, s, "TclassDuto");
}
QString TpContratacaoToStr(TtpContratacao v)
{
    return Codigo(kTpContratacao, v);
}
TtpContratacao StrToTpContratacao(const QString &s)
{
    return Converte<TtpContratacao>(kTpContratacao, s, "TtpContratacao");
}

TVersaoCTe ConverteNumeroParaVersaoCTe(bool &ok, double numero)
{
    // Exact comparison of doubles works here because 2, 3 and 4 have exact representations. A
    // number such as 3.1 matches none and ends in the failure result, ve200, which is also a valid
    // version, so callers must test ok.
    ok = true;
    if (numero == 2)
        return TVersaoCTe::ve200;
    if (numero == 3)
        return TVersaoCTe::ve300;
    if (numero == 4)
        return TVersaoCTe::ve400;
    ok = false;
    return TVersaoCTe::ve200;
}

double ConverteVersaoCTeParaNumero(TVersaoCTe v)
{
    switch (v) {
    case TVersaoCTe::ve200:
        return 2;
    case TVersaoCTe::ve300:
        return 3;
    case TVersaoCTe::ve400:
        return 4;
    }
    // Reached only by a value cast from outside the enumeration. ConverteNumeroParaVersaoCTe
    // rejects 0, so such a value does not come back as a version.
    return 0;
}

TSchemaCTe ConverteServicoCTeParaSchema(TServicoWebCTe v)
{
    // The choice depends on the service alone: both reception services share the CT-e schema, and
    // both event services get the general event schema. The schemas of single modals and of single
    // event types are never returned here.
    switch (v) {
    case TServicoWebCTe::swRecepcao:
    case TServicoWebCTe::swRecepcaoSinc:
        return TSchemaCTe::schCTe;
    case TServicoWebCTe::swRetRecepcao:
        return TSchemaCTe::schconsReciCTe;
    case TServicoWebCTe::swCancelamento:
        return TSchemaCTe::schcancCTe;
    case TServicoWebCTe::swInutilizacao:
        return TSchemaCTe::schInutCTe;
    case TServicoWebCTe::swConsultaProtocolo:
        return TSchemaCTe::schconsSitCTe;
    case TServicoWebCTe::swStatusServico:
        return TSchemaCTe::schconsStatServCTe;
    case TServicoWebCTe::swConsultaCadastro:
        return TSchemaCTe::schconsCad;
    case TServicoWebCTe::swRecepcaoEvento:
    case TServicoWebCTe::swRecepcaoEventoAN:
        return TSchemaCTe::schEventoCTe;
    case TServicoWebCTe::swDistribuicaoDFe:
        return TSchemaCTe::schdistDFeInt;
    case TServicoWebCTe::swRecepcaoOS:
        return TSchemaCTe::schCTeOS;
    case TServicoWebCTe::swRecepcaoGTVe:
        return TSchemaCTe::schGTVe;
    case TServicoWebCTe::swRecepcaoSimp:
        return TSchemaCTe::schCTeSimp;
    // Listed by name instead of under a default, so that a compiler with switch warnings can point
    // out a new service left without a schema.
    case TServicoWebCTe::swURLQRCode:
    case TServicoWebCTe::swURLConsulta:
        break;
    }
    return TSchemaCTe::schErro;
}

QString ConverteSchemaCTeParaStr(TSchemaCTe v)
{
    return Codigo(kSchemaCTe, v);
}

QString NamespaceCTe()
{
    return QStringLiteral("http://www.portalfiscal.inf.br/cte");
}

QString ConverteModeloCTeParaPrefixo(TModeloCTe v)
{
    // A model without a prefix takes the table's first entry, so the name is not left blank in a
    // file or section.
    const QString prefixo = Codigo(kPrefixoModeloCTe, v);
    return prefixo.isEmpty() ? QString::fromLatin1(kPrefixoModeloCTe[0]) : prefixo;
}

QString ObterVersaoModal(TVersaoCTe versao, TModal modal)
{
    // This test relies on mdMultimodal being the last accepted modal in TModal's order. The modal
    // only decides between empty and filled; the text depends on the layout version, so every
    // accepted modal under ve300 gives "3.00".
    if (Indice(modal) > Indice(TModal::mdMultimodal))
        return {};
    switch (versao) {
    case TVersaoCTe::ve300:
        return QStringLiteral("3.00");
    case TVersaoCTe::ve400:
        return QStringLiteral("4.00");
    // Covers ve200 and also any value outside the enumeration.
    default:
        return QStringLiteral("2.00");
    }
}

void RegistrarDocumentosCTe()
{
    // Hands over a function pointer, so the shared event code can read CT-e events without
    // depending on this module. It has to run before the first event code is looked up under
    // "CTe".
    RegistrarConversorTpEventoDFe(&ConverteStrParaTipoEventoCTe, QStringLiteral("CTe"));
}
